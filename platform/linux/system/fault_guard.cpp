// The guarded block: a fault escaping the activity (a signal for a bad memory access, an
// illegal instruction or an arithmetic fault, or a C++ exception) reaches the filter with
// the platform's description of it, and the filter decides what happens next.
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>

#include "platform/linux/system/process.h"
#include "platform/linux/system/system_state.h"
#include "platform/platform.h"

namespace standin {

namespace {

constexpr int GuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t GuardedSignalCount = std::size(GuardedSignals);
// Enough for the filter's own work (it reports the fault) even after a stack overflow.
constexpr std::size_t FaultStackBytes = 256 * 1024;

void OnFaultSignal(int signal, siginfo_t* info, void* machineContext);

}  // namespace

// Installs the handlers and an alternate signal stack for its lifetime, and puts back what
// was there before when it ends.
class FaultGuard {
public:
    FaultGuard(FaultFilter filter, void* context)
        : filter_(filter), context_(context), outer_(System().innermostFaultGuard) {
        stack_t current{};
        sigaltstack(nullptr, &current);
        if ((current.ss_flags & SS_DISABLE) != 0) {
            const std::size_t size = std::max<std::size_t>(FaultStackBytes, static_cast<std::size_t>(SIGSTKSZ));
            stackMemory_ = std::make_unique<char[]>(size);
            stack_t stack{};
            stack.ss_sp = stackMemory_.get();
            stack.ss_size = size;
            stack.ss_flags = 0;
            ownsStack_ = sigaltstack(&stack, &previousStack_) == 0;
        }
        struct sigaction action {};
        action.sa_sigaction = OnFaultSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < GuardedSignalCount; ++i) {
            sigaction(GuardedSignals[i], &action, &previousActions_[i]);
        }
        System().innermostFaultGuard = this;
    }

    ~FaultGuard() {
        if (!passedOn_) {
            RestoreActions();
        }
        System().innermostFaultGuard = outer_;
        if (ownsStack_) {
            sigaltstack(&previousStack_, nullptr);
        }
    }

    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;

    sigjmp_buf& jump() { return jump_; }

    LONG Filter(EXCEPTION_RECORD& record) {
        EXCEPTION_POINTERS pointers{&record, nullptr};
        return filter_(&pointers, context_);
    }

    // The fault goes on as if this guard were not there: the dispositions it replaced come
    // back at once, so that the fault, raised again, meets them.
    void PassOn() {
        RestoreActions();
        passedOn_ = true;
        System().innermostFaultGuard = outer_;
    }

private:
    void RestoreActions() {
        for (std::size_t i = 0; i < GuardedSignalCount; ++i) {
            sigaction(GuardedSignals[i], &previousActions_[i], nullptr);
        }
    }

    FaultFilter filter_;
    void* context_;
    FaultGuard* outer_;
    sigjmp_buf jump_{};
    struct sigaction previousActions_[GuardedSignalCount] {};
    stack_t previousStack_{};
    std::unique_ptr<char[]> stackMemory_;
    bool ownsStack_ = false;
    bool passedOn_ = false;
};

namespace {

DWORD FaultCodeOf(int signal, int code) {
    switch (signal) {
        case SIGSEGV:
            return EXCEPTION_ACCESS_VIOLATION;
        case SIGBUS:
            return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
        case SIGILL:
            return EXCEPTION_ILLEGAL_INSTRUCTION;
        case SIGFPE:
            switch (code) {
                case FPE_INTOVF:
                    return EXCEPTION_INT_OVERFLOW;
                case FPE_FLTDIV:
                    return EXCEPTION_FLT_DIVIDE_BY_ZERO;
                case FPE_FLTOVF:
                    return EXCEPTION_FLT_OVERFLOW;
                case FPE_FLTUND:
                    return EXCEPTION_FLT_UNDERFLOW;
                case FPE_FLTRES:
                    return EXCEPTION_FLT_INEXACT_RESULT;
                case FPE_FLTINV:
                    return EXCEPTION_FLT_INVALID_OPERATION;
                default:
                    return EXCEPTION_INT_DIVIDE_BY_ZERO;
            }
        default:
            return EXCEPTION_ACCESS_VIOLATION;
    }
}

// The instruction that faulted and, for an access violation, whether it wrote.
void AddMachineDetails(EXCEPTION_RECORD& record, void* machineContext) {
#if defined(__x86_64__)
    const auto* context = static_cast<const ucontext_t*>(machineContext);
    record.ExceptionAddress = reinterpret_cast<PVOID>(context->uc_mcontext.gregs[REG_RIP]);
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        constexpr greg_t PageFaultWriteBit = 2;
        record.ExceptionInformation[0] = (context->uc_mcontext.gregs[REG_ERR] & PageFaultWriteBit) != 0 ? 1 : 0;
    }
#elif defined(__aarch64__)
    const auto* context = static_cast<const ucontext_t*>(machineContext);
    record.ExceptionAddress = reinterpret_cast<PVOID>(context->uc_mcontext.pc);
#else
    (void)record;
    (void)machineContext;
#endif
}

EXCEPTION_RECORD RecordForSignal(int signal, const siginfo_t* info, void* machineContext) {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = FaultCodeOf(signal, info->si_code);
    record.ExceptionAddress = info->si_addr;
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) {
        record.NumberParameters = 2;
        record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
    }
    AddMachineDetails(record, machineContext);
    return record;
}

void OnFaultSignal(int signal, siginfo_t* info, void* machineContext) {
    FaultGuard* guard = System().innermostFaultGuard;
    if (guard == nullptr) {
        // Not ours any more; the default disposition ends the process when it comes again.
        ::signal(signal, SIG_DFL);
        return;
    }
    EXCEPTION_RECORD record = RecordForSignal(signal, info, machineContext);
    const LONG decision = guard->Filter(record);
    if (decision == EXCEPTION_EXECUTE_HANDLER) {
        siglongjmp(guard->jump(), 1);
    }
    if (decision == EXCEPTION_CONTINUE_EXECUTION) {
        return;  // the faulting instruction runs again
    }
    guard->PassOn();
    // A fault the hardware raised comes back by itself when the instruction runs again; a
    // signal that was sent has to be sent again (it stays blocked until this handler ends).
    if (info->si_code <= 0) {
        raise(signal);
    }
}

EXCEPTION_RECORD RecordForException(const std::exception_ptr& thrown, const char*& text) {
    text = nullptr;
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& exception) {
        text = exception.what();
    } catch (...) {
    }
    EXCEPTION_RECORD record{};
    record.ExceptionCode = CppExceptionCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.NumberParameters = 1;
    record.ExceptionInformation[0] = reinterpret_cast<ULONG_PTR>(text);
    return record;
}

}  // namespace

}  // namespace standin

LONG RunGuarded(GuardedActivity activity, FaultFilter filter, void* context, LONG faultResult) {
    standin::FaultGuard guard(filter, context);
    if (sigsetjmp(guard.jump(), 1) != 0) {
        return faultResult;
    }
    try {
        return activity(context);
    } catch (...) {
        const std::exception_ptr thrown = std::current_exception();
        const char* text = nullptr;
        EXCEPTION_RECORD record = standin::RecordForException(thrown, text);
        if (guard.Filter(record) == EXCEPTION_EXECUTE_HANDLER) {
            return faultResult;
        }
        // Passed on, or asked to resume, which a thrown exception cannot do: it leaves the
        // guard as if there were none.
        throw;
    }
}
