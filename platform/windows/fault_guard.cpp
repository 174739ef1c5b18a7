// The guarded block on Windows, for a compiler without the platform's guarded-block syntax.
// A fault that nothing inside the activity handles reaches the process's top-level filter;
// while a guard is open that filter is ours, and it hands the fault to the guard's filter at
// the place of the fault, before anything is unwound, as a guarded block's filter would see it.
// EXCEPTION_EXECUTE_HANDLER then unwinds to the guard with longjmp (which on this platform
// unwinds through the frames between, destructors included). A C++ exception escaping the
// activity is caught at the guard and described with the code the platform's own compiler
// gives C++ exceptions.
#include <setjmp.h>

#include <exception>

#include "platform/platform.h"

namespace {

constexpr DWORD CppExceptionCode = 0xE06D7363;

struct FaultGuard {
    FaultFilter filter;
    void* context;
    FaultGuard* outer;
    jmp_buf jump;
    bool filtering;
};

// The innermost open guard. The top-level filter gets no argument of ours, so this has to be
// process-wide; the saver has one thread, and guards nest, each keeping the one it replaced.
FaultGuard* innermostGuard = nullptr;
// What was the top-level filter before the outermost guard opened.
LPTOP_LEVEL_EXCEPTION_FILTER filterBeforeGuards = nullptr;

LONG PassOnUnguarded(EXCEPTION_POINTERS* fault) {
    return filterBeforeGuards != nullptr ? filterBeforeGuards(fault) : EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI GuardsTopLevelFilter(EXCEPTION_POINTERS* fault) {
    for (FaultGuard* guard = innermostGuard; guard != nullptr; guard = guard->outer) {
        // A guard's filter that asks the platform (UnhandledExceptionFilter calls the top-level
        // filter) must get the platform's own answer, not this guard again.
        if (guard->filtering) {
            return PassOnUnguarded(fault);
        }
        guard->filtering = true;
        const LONG decision = guard->filter(fault, guard->context);
        guard->filtering = false;
        if (decision == EXCEPTION_EXECUTE_HANDLER) {
            longjmp(guard->jump, 1);
        }
        if (decision == EXCEPTION_CONTINUE_EXECUTION) {
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        // Passed on: the next guard out has its say, as an enclosing guarded block would.
    }
    return PassOnUnguarded(fault);
}

}  // namespace

LONG RunGuarded(GuardedActivity activity, FaultFilter filter, void* context, LONG faultResult) {
    FaultGuard guard{filter, context, innermostGuard, {}, false};
    if (guard.outer == nullptr) {
        filterBeforeGuards = SetUnhandledExceptionFilter(GuardsTopLevelFilter);
    }
    innermostGuard = &guard;
    // Put back what the guard replaced on every way out.
    auto close = [&guard] {
        innermostGuard = guard.outer;
        if (guard.outer == nullptr) {
            SetUnhandledExceptionFilter(filterBeforeGuards);
            filterBeforeGuards = nullptr;
        }
    };
    if (setjmp(guard.jump) != 0) {
        close();
        return faultResult;
    }
    try {
        const LONG result = activity(context);
        close();
        return result;
    } catch (...) {
        const char* text = nullptr;
        try {
            throw;
        } catch (const std::exception& exception) {
            text = exception.what();
        } catch (...) {
        }
        CONTEXT machine{};
        RtlCaptureContext(&machine);
        EXCEPTION_RECORD record{};
        record.ExceptionCode = CppExceptionCode;
        record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
        record.NumberParameters = 1;
        record.ExceptionInformation[0] = reinterpret_cast<ULONG_PTR>(text);
        EXCEPTION_POINTERS pointers{&record, &machine};
        guard.filtering = true;
        const LONG decision = filter(&pointers, context);
        guard.filtering = false;
        close();
        if (decision == EXCEPTION_EXECUTE_HANDLER) {
            return faultResult;
        }
        // Passed on, or asked to resume, which a thrown exception cannot do: it leaves the
        // guard as if there were none.
        throw;
    }
}
