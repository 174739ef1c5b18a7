// The guarded block on Windows: real processor faults and C++ exceptions reach the filter
// with the platform's description, and the filter's answer decides what happens.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace {

// Chosen apart from every value the activities here return (7, 5, 3), so an equal result can only
// come from a guard that ended a faulting activity.
constexpr LONG FaultResult = 77;
// The code the tests expect a C++ throw to reach the filter with; RecordingFilter reads a message
// text only when it sees this code.
constexpr DWORD CppExceptionCode = 0xE06D7363;

// Filled in by RecordingFilter and read back by the test afterwards; `answer` is what the filter
// returns, and by default it ends the guarded activity.
struct FilterRecord {
    LONG answer = EXCEPTION_EXECUTE_HANDLER;
    int calls = 0;
    DWORD code = 0;
    DWORD parameters = 0;
    // The first two information entries: for an access violation the test expects the first to be
    // 1 for a write and the second to be the faulting address.
    ULONG_PTR information[2] = {0, 0};
    bool hadMachineContext = false;
    std::string text;
    void* page = nullptr;  // made writable by the filter before it asks to resume
};

// Copies the platform's description into the record passed as context, counts each call, and
// returns the answer the test set beforehand.
LONG RecordingFilter(EXCEPTION_POINTERS* fault, void* context) {
    auto* record = static_cast<FilterRecord*>(context);
    ++record->calls;
    record->code = fault->ExceptionRecord->ExceptionCode;
    record->parameters = fault->ExceptionRecord->NumberParameters;
    record->information[0] = fault->ExceptionRecord->ExceptionInformation[0];
    record->information[1] = fault->ExceptionRecord->ExceptionInformation[1];
    record->hadMachineContext = fault->ContextRecord != nullptr;
    // For a C++ exception a nonzero first entry is read as a NUL-terminated text; for a thrown int
    // the test expects the text to stay empty.
    if (record->code == CppExceptionCode && record->information[0] != 0) {
        record->text = reinterpret_cast<const char*>(record->information[0]);
    }
    // Unlocking the page before returning EXCEPTION_CONTINUE_EXECUTION lets the retried write
    // succeed; without this the same instruction would fault again.
    if (record->page != nullptr) {
        DWORD previous = 0;
        VirtualProtect(record->page, 4096, PAGE_READWRITE, &previous);
    }
    return record->answer;
}

// The page is committed with no access, so any read or write of it faults; a failed allocation is
// recorded as a test failure, but null is still returned.
void* InaccessiblePage() {
    void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    EXPECT_NE(page, nullptr);
    return page;
}

// A global, because an activity receives only the context pointer, and the tests use that pointer
// for the filter's record.
void* faultPage = nullptr;

// The volatile accesses keep both the write and the read-back; reading 5 back shows that a resumed
// write really went through.
LONG WriteToFaultPage(void*) {
    *static_cast<volatile int*>(faultPage) = 5;
    return *static_cast<volatile int*>(faultPage);
}

// Volatile, so the division is not folded away when compiling and runs, and faults, at run time.
volatile int zero = 0;
LONG DivideByZero(void*) {
    return 10 / zero;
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

// With no fault the filter is never called and RunGuarded passes the activity's 7 through
// unchanged.
TEST(WindowsFaultGuard, ActivityThatReturnsIsNotFiltered) {
    FilterRecord record;
    EXPECT_EQ(RunGuarded(ReturnSeven, RecordingFilter, &record, FaultResult), 7);
    EXPECT_EQ(record.calls, 0);
}

// One fault gives exactly one filter call, carrying the write flag 1 and the page's own address as
// the faulting location.
TEST(WindowsFaultGuard, WriteToAnInaccessiblePageIsDescribedAndHandled) {
    faultPage = InaccessiblePage();
    FilterRecord record;
    EXPECT_EQ(RunGuarded(WriteToFaultPage, RecordingFilter, &record, FaultResult), FaultResult);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(record.parameters, 2u);
    EXPECT_EQ(record.information[0], 1u) << "a write";
    EXPECT_EQ(record.information[1], reinterpret_cast<ULONG_PTR>(faultPage));
    EXPECT_TRUE(record.hadMachineContext);
}

TEST(WindowsFaultGuard, IntegerDivisionByZeroIsHandled) {
    FilterRecord record;
    EXPECT_EQ(RunGuarded(DivideByZero, RecordingFilter, &record, FaultResult), FaultResult);
    EXPECT_EQ(record.code, static_cast<DWORD>(EXCEPTION_INT_DIVIDE_BY_ZERO));
}

// The result is 5 rather than FaultResult, and the filter was called only once, so the retried
// write ran and did not fault a second time.
TEST(WindowsFaultGuard, ContinueExecutionRunsTheFaultingInstructionAgain) {
    faultPage = InaccessiblePage();
    FilterRecord record;
    record.answer = EXCEPTION_CONTINUE_EXECUTION;
    record.page = faultPage;
    EXPECT_EQ(RunGuarded(WriteToFaultPage, RecordingFilter, &record, FaultResult), 5);
    EXPECT_EQ(record.calls, 1);
}

TEST(WindowsFaultGuard, CppExceptionsReachTheFilterWithTheirText) {
    struct Case {
        GuardedActivity activity;
        const char* text;
    };
    const Case cases[] = {{ThrowRuntimeError, "picture sheet vanished"}, {ThrowNumber, ""}};
    for (const Case& c : cases) {
        FilterRecord record;
        EXPECT_EQ(RunGuarded(c.activity, RecordingFilter, &record, FaultResult), FaultResult);
        EXPECT_EQ(record.code, CppExceptionCode);
        EXPECT_EQ(record.text, c.text);
        EXPECT_TRUE(record.hadMachineContext);
    }
}

// After one filter call the original std::runtime_error leaves RunGuarded unchanged, which
// EXPECT_THROW checks by its type.
TEST(WindowsFaultGuard, PassedOnExceptionLeavesTheGuard) {
    FilterRecord record;
    record.answer = EXCEPTION_CONTINUE_SEARCH;
    EXPECT_THROW(RunGuarded(ThrowRuntimeError, RecordingFilter, &record, FaultResult), std::runtime_error);
    EXPECT_EQ(record.calls, 1);
}

// An inner guard that passes a fault on leaves it to the outer one, which ends it; afterwards
// no guard is left open, so a later guard starts afresh.
struct NestedRecord {
    FilterRecord inner;
    LONG innerResult = 0;
};
// The inner guard would return 11 if it ended the fault itself; keeping its result shows whether
// RunGuarded returned here at all.
LONG GuardedFaultInside(void* context) {
    auto* nested = static_cast<NestedRecord*>(context);
    nested->innerResult = RunGuarded(WriteToFaultPage, RecordingFilter, &nested->inner, 11);
    return 3;
}

TEST(WindowsFaultGuard, PassedOnFaultReachesTheEnclosingGuard) {
    faultPage = InaccessiblePage();
    NestedRecord nested;
    nested.inner.answer = EXCEPTION_CONTINUE_SEARCH;
    auto outerFilter = [](EXCEPTION_POINTERS* fault, void* context) -> LONG {
        auto* n = static_cast<NestedRecord*>(context);
        EXPECT_EQ(n->inner.calls, 1) << "the inner filter is asked first";
        EXPECT_EQ(fault->ExceptionRecord->ExceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
        return EXCEPTION_EXECUTE_HANDLER;
    };
    EXPECT_EQ(RunGuarded(GuardedFaultInside, outerFilter, &nested, FaultResult), FaultResult);
    EXPECT_EQ(nested.innerResult, 0) << "the inner guard never returned";

    // A fresh guard after the nested one must get its own single filter call and return its own
    // result, 9.
    FilterRecord later;
    EXPECT_EQ(RunGuarded(DivideByZero, RecordingFilter, &later, 9), 9);
    EXPECT_EQ(later.calls, 1);
}

// The saver's filter asks the platform (UnhandledExceptionFilter), which in turn calls the
// process's top-level filter: that must give the platform's own answer, not run the guard's
// filter a second time.
struct AskingRecord {
    int calls = 0;
    // Starts at a value the test does not expect, so a platform call that never happened would
    // fail the check.
    LONG platformDecision = 12345;
};
// Counts entries so that a second run through the platform's top-level filter would show up as
// calls == 2.
LONG AskThePlatform(EXCEPTION_POINTERS* fault, void* context) {
    auto* record = static_cast<AskingRecord*>(context);
    ++record->calls;
    record->platformDecision = UnhandledExceptionFilter(fault);
    return EXCEPTION_EXECUTE_HANDLER;
}

TEST(WindowsFaultGuard, FilterThatAsksThePlatformIsNotEnteredAgain) {
    AskingRecord record;
    EXPECT_EQ(RunGuarded(DivideByZero, AskThePlatform, &record, FaultResult), FaultResult);
    EXPECT_EQ(record.calls, 1);
    // With no debugger registered the platform decides to end the faulting activity.
    EXPECT_EQ(record.platformDecision, EXCEPTION_EXECUTE_HANDLER);
}

}  // namespace
