/*
 * Checks RunGuarded, which runs an activity and turns a hardware fault or a C++ exception inside
 * it into an exception record for a filter. The filter receives the record and a context pointer,
 * and its answer decides what happens next. The handler answer makes RunGuarded return the fault
 * result, the continue answer resumes at the fault, and the search answer passes the fault or
 * exception outward. FilterRecord is the shared context in which the filter records what it saw.
 * Nested guards, the restoring of signal state and the one-line report of UnhandledExceptionFilter
 * are checked as well.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/linux/system/process.h"
#include "platform/platform.h"

namespace {

// Differs from the activities' own returns of 5 and 7, so a test can tell the handler path from a
// normal return.
constexpr LONG FaultResult = 77;

// What the filter saw and what it answers.
struct FilterRecord {
    LONG answer = EXCEPTION_EXECUTE_HANDLER;
    int calls = 0;
    DWORD code = 0;
    DWORD parameters = 0;
    ULONG_PTR information[2] = {0, 0};
    std::string text;
    void* page = nullptr;  // made writable by the filter before it asks to resume
};

// Copies the first two information words whatever NumberParameters says. For a C++ exception with
// a non-zero first word, that word is read as a pointer to the exception's text. When a page is
// given, it is made writable again so that resuming can redo the faulting write.
LONG RecordingFilter(EXCEPTION_POINTERS* fault, void* context) {
    auto* record = static_cast<FilterRecord*>(context);
    ++record->calls;
    record->code = fault->ExceptionRecord->ExceptionCode;
    record->parameters = fault->ExceptionRecord->NumberParameters;
    record->information[0] = fault->ExceptionRecord->ExceptionInformation[0];
    record->information[1] = fault->ExceptionRecord->ExceptionInformation[1];
    if (record->code == standin::CppExceptionCode && record->information[0] != 0) {
        record->text = reinterpret_cast<const char*>(record->information[0]);
    }
    if (record->page != nullptr) {
        mprotect(record->page, static_cast<size_t>(getpagesize()), PROT_READ | PROT_WRITE);
    }
    return record->answer;
}

// A page that faults on any access, at an address the test knows.
void* InaccessiblePage() {
    // An anonymous mapping with no access rights, so any read or write to it faults.
    void* page = mmap(nullptr, static_cast<size_t>(getpagesize()), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(page, MAP_FAILED);
    return page;
}

// Read by WriteToFaultPage, which ignores its argument; each test that faults on it sets it first.
void* faultPage = nullptr;

// The volatile accesses force a real store and reload. After a resume with the page now writable,
// the reload gives 5.
LONG WriteToFaultPage(void*) {
    *static_cast<volatile int*>(faultPage) = 5;
    return *static_cast<volatile int*>(faultPage);
}

// Volatile so that the division cannot be worked out while compiling.
volatile int zero = 0;
// The division itself is the fault under test, so the undefined-behaviour checker must let it
// reach the processor.
__attribute__((no_sanitize("undefined"))) LONG DivideByZero(void*) {
    return 10 / zero;
}
LONG IllegalInstruction(void*) {
    __builtin_trap();
}
LONG SentBusError(void*) {
    // The signal is raised directly rather than by a memory access, yet the table still expects
    // EXCEPTION_IN_PAGE_ERROR for it.
    raise(SIGBUS);
    return 0;
}
LONG ThrowRuntimeError(void*) {
    throw std::runtime_error("picture sheet vanished");
}
LONG ThrowNumber(void*) {
    throw 42;
}
LONG ReturnSeven(void*) {
    return 7;
}

// Every frame holds a volatile 1 KiB array. The depth counts up from 0 and so never equals -1,
// which means the recursion ends only when the stack runs out. The addition after the call keeps
// it from becoming a tail call.
int Recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return depth == -1 ? frame[0] : Recurse(depth + 1) + frame[0];
}
LONG OverflowTheStack(void*) {
    return Recurse(0);
}

struct SignalCase {
    const char* name;
    GuardedActivity activity;
    DWORD code;
};

// Lets gtest print each case by its name.
void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultGuardSignals : public testing::TestWithParam<SignalCase> {};

// For each case, the filter must be called exactly once with the expected code, and RunGuarded
// must return the fault result.
TEST_P(FaultGuardSignals, ReachTheFilterAndTheHandlerPath) {
    faultPage = InaccessiblePage();
    FilterRecord record;
    const LONG result = RunGuarded(GetParam().activity, RecordingFilter, &record, FaultResult);
    EXPECT_EQ(result, FaultResult);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.code, GetParam().code) << std::hex << record.code;
}

// The last argument names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Table, FaultGuardSignals,
                         testing::Values(SignalCase{"AccessViolation", WriteToFaultPage, EXCEPTION_ACCESS_VIOLATION},
                                         SignalCase{"DivideByZero", DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
                                         SignalCase{"IllegalInstruction", IllegalInstruction,
                                                    EXCEPTION_ILLEGAL_INSTRUCTION},
                                         SignalCase{"SentBusError", SentBusError, EXCEPTION_IN_PAGE_ERROR},
                                         SignalCase{"StackOverflow", OverflowTheStack, EXCEPTION_ACCESS_VIOLATION}),
                         [](const auto& info) { return std::string(info.param.name); });

// An access violation carries two parameters, the second being the faulting address. On x86-64 the
// first is 1 for this write.
TEST(FaultGuard, AccessViolationNamesTheAddressAndTheWrite) {
    faultPage = InaccessiblePage();
    FilterRecord record;
    RunGuarded(WriteToFaultPage, RecordingFilter, &record, FaultResult);
    ASSERT_EQ(record.parameters, 2u);
    EXPECT_EQ(record.information[1], reinterpret_cast<ULONG_PTR>(faultPage));
#if defined(__x86_64__)
    EXPECT_EQ(record.information[0], 1u);
#endif
}

// The filter makes the page writable and answers to continue. The write is then redone, and the
// activity returns the 5 it read back.
TEST(FaultGuard, ContinueExecutionResumesAtTheFault) {
    faultPage = InaccessiblePage();
    FilterRecord record;
    record.answer = EXCEPTION_CONTINUE_EXECUTION;
    record.page = faultPage;
    EXPECT_EQ(RunGuarded(WriteToFaultPage, RecordingFilter, &record, FaultResult), 5);
    EXPECT_EQ(record.calls, 1);
}

// The filter passes the fault on, so it goes to the SIGSEGV disposition outside the guard, reset
// here to the default. The _Exit(0) is reached only if the guard swallowed the fault, and that
// would fail the test.
TEST(FaultGuard, ContinueSearchLeavesTheFaultToTheOuterDisposition) {
    EXPECT_EXIT(
        {
            // Whatever the disposition outside the guard is, it gets the fault: here the default.
            signal(SIGSEGV, SIG_DFL);
            faultPage = InaccessiblePage();
            FilterRecord record;
            record.answer = EXCEPTION_CONTINUE_SEARCH;
            RunGuarded(WriteToFaultPage, RecordingFilter, &record, FaultResult);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
}

// A thrown exception reaches the filter as CppExceptionCode. A std::runtime_error carries its text
// through the first information word, while a thrown int leaves that word 0.
TEST(FaultGuard, ExceptionsReachTheFilterWithTheirText) {
    FilterRecord record;
    EXPECT_EQ(RunGuarded(ThrowRuntimeError, RecordingFilter, &record, FaultResult), FaultResult);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.code, standin::CppExceptionCode);
    EXPECT_EQ(record.text, "picture sheet vanished");

    FilterRecord other;
    EXPECT_EQ(RunGuarded(ThrowNumber, RecordingFilter, &other, FaultResult), FaultResult);
    EXPECT_EQ(other.code, standin::CppExceptionCode);
    EXPECT_EQ(other.information[0], 0u);
}

// When the filter passes the exception on, RunGuarded rethrows it with its original type.
TEST(FaultGuard, ExceptionPassedOnIsRethrown) {
    FilterRecord record;
    record.answer = EXCEPTION_CONTINUE_SEARCH;
    EXPECT_THROW(RunGuarded(ThrowRuntimeError, RecordingFilter, &record, FaultResult), std::runtime_error);
    EXPECT_EQ(record.calls, 1);
}

// Runs an inner guard with the second record of the array it is given as context.
LONG GuardedInner(void* context) {
    return RunGuarded(ThrowRuntimeError, RecordingFilter, static_cast<FilterRecord*>(context) + 1, FaultResult);
}

// SIGFPE is set to ignore and the alternate stack is recorded beforehand, so the checks afterwards
// show that RunGuarded restores both.
TEST(FaultGuard, NestedGuardsEachSeeTheirOwnFaultsAndRestoreWhatWasThere) {
    struct sigaction mine {};
    mine.sa_handler = SIG_IGN;
    sigaction(SIGFPE, &mine, nullptr);
    stack_t stackBefore{};
    sigaltstack(nullptr, &stackBefore);

    FilterRecord records[2];
    // The inner guard handles its fault; the outer one never hears of it.
    EXPECT_EQ(RunGuarded(GuardedInner, RecordingFilter, records, FaultResult), FaultResult);
    EXPECT_EQ(records[0].calls, 0);
    EXPECT_EQ(records[1].calls, 1);
    // A normal return passes through unchanged and never calls the filter.
    EXPECT_EQ(RunGuarded(ReturnSeven, RecordingFilter, records, FaultResult), 7);
    EXPECT_EQ(records[0].calls, 0);

    struct sigaction after {};
    sigaction(SIGFPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    stack_t stackAfter{};
    sigaltstack(nullptr, &stackAfter);
    EXPECT_EQ(stackAfter.ss_sp, stackBefore.ss_sp);
    EXPECT_EQ(stackAfter.ss_flags, stackBefore.ss_flags);
}

// Given an access-violation record, UnhandledExceptionFilter must write exactly one line to stderr
// that names the code, the kind of fault and the write. It must then ask for the handler.
TEST(FaultGuard, PlatformFilterReportsTheFaultAndAsksForTheHandler) {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = 1;
    record.ExceptionInformation[1] = 0x1234;
    EXCEPTION_POINTERS pointers{&record, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(UnhandledExceptionFilter(&pointers), EXCEPTION_EXECUTE_HANDLER);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("0xC0000005"), std::string::npos) << output;
    EXPECT_NE(output.find("access violation"), std::string::npos) << output;
    EXPECT_NE(output.find("write"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(output.back(), '\n');
}

}  // namespace
