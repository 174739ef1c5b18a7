/*
 * Drives DispatchCommandLine with command-line tails and checks what it learns and does. It covers
 * the platform family read from GLIMMERKINS_PLATFORM, the module instance, the owner of a password
 * change and the parent of a preview. It also covers how a fault escaping the chosen activity
 * becomes the dispatch result. The password changer registered for MPR.DLL records its calls in
 * file-level variables and can be told to crash or throw.
 */
#include "host/process_start.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>

#include "host/saver_host_state.h"
#include "host_test_window.h"
#include "platform/linux/system/modules.h"
#include "platform/linux/system/process.h"
#include "platform/linux/system/screen_saver_running.h"

namespace {

// Added in SetUp as a 200 by 150 foreign window, so the tails name it by its decimal handle value
// 1234.
const HWND OtherProgramWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(1234));

enum class ChangerBehaviour { Record, Crash, Throw };
// Chosen per case by the fault test; the other tests leave it at Record.
ChangerBehaviour changerBehaviour = ChangerBehaviour::Record;
int changeCalls = 0;
HWND changeOwner = nullptr;

// Counts the call and keeps the owner before acting, so the failing cases still show the changer
// was reached.
DWORD WINAPI TestChangePassword(LPCSTR, HWND owner, DWORD, LPVOID) {
    ++changeCalls;
    changeOwner = owner;
    switch (changerBehaviour) {
        case ChangerBehaviour::Crash: {
            // An address the compiler cannot see through, so the fault happens at run time.
            volatile ULONG_PTR nowhere = 8;
            return *reinterpret_cast<volatile DWORD*>(nowhere);
        }
        case ChangerBehaviour::Throw:
            throw std::runtime_error("changer failed");
        case ChangerBehaviour::Record:
            break;
    }
    return 1;
}

class DispatchTest : public testing::Test {
protected:
    void SetUp() override {
        standin::testing::UseHeadlessDisplay();
        // "95" makes the dispatcher treat the platform as the Windows 95 family; the first test
        // switches it to "nt".
        setenv("GLIMMERKINS_PLATFORM", "95", 1);
        standin::testing::AddForeignWindow(OtherProgramWindow, 200, 150);
        standin::RegisterBuiltinComponent("MPR.DLL",
                                          {{"PwdChangePasswordA", reinterpret_cast<FARPROC>(TestChangePassword)}});
        foreground = hosttest::MakeTestWindow(DefWindowProcA);
        SetForegroundWindow(foreground);
    }

    // Passes the running program's own module handle, which the first test expects to find in
    // SaverHostState.
    INT Dispatch(LPCSTR tail) { return DispatchCommandLine(GetModuleHandleA(nullptr), tail); }

    HWND foreground = nullptr;
};

TEST_F(DispatchTest, LearnsThePlatformAndTheModuleBeforeTheScan) {
    // An unknown switch returns -1, yet the family and module are already recorded. Under "nt" the
    // password change returns -1 and the changer is never called.
    EXPECT_EQ(Dispatch("/x"), -1);
    EXPECT_TRUE(SaverHostState.isWindows95Family);
    EXPECT_EQ(SaverHostState.moduleInstance, GetModuleHandleA(nullptr));
    setenv("GLIMMERKINS_PLATFORM", "nt", 1);
    EXPECT_EQ(Dispatch("/a"), -1);
    EXPECT_FALSE(SaverHostState.isWindows95Family);
    EXPECT_EQ(changeCalls, 0);
}

TEST_F(DispatchTest, PasswordChangeIsOwnedByTheNamedWindowElseTheForegroundOne) {
    const struct {
        const char* tail;
        HWND owner;
    } cases[] = {{"/a 1234", OtherProgramWindow}, {"/a", foreground}, {"/a 0", foreground}, {"/a 999", foreground}};
    // The number after /a is read as a decimal window handle. A missing number, 0 and a handle no
    // window has (999) all fall back to the foreground window.
    for (const auto& c : cases) {
        changeOwner = nullptr;
        EXPECT_EQ(Dispatch(c.tail), 0) << c.tail;
        EXPECT_EQ(changeOwner, c.owner) << c.tail;
    }
    EXPECT_EQ(changeCalls, 4);
}

TEST_F(DispatchTest, PreviewRunsOnlyInAWindowThatExists) {
    // A preview needs an existing parent: 999 and 0 return -1 without making a window. With a quit
    // request already posted, the preview's loop ends at once and its code 5 becomes the result.
    EXPECT_EQ(Dispatch("/p 999"), -1);
    EXPECT_EQ(Dispatch("/p 0"), -1);
    EXPECT_EQ(SaverHostState.saverWindow, nullptr);
    PostQuitMessage(5);
    EXPECT_EQ(Dispatch("/p 1234"), 5);
    EXPECT_EQ(GetParent(SaverHostState.saverWindow), OtherProgramWindow);
}

// A fault that escapes the activity is reported, clears the platform's saver-running state
// and ends the dispatch with the fault's code instead of a result that looks like success.
TEST_F(DispatchTest, FaultEscapingTheActivityClearsTheRunningStateAndIsNoSuccess) {
    const struct {
        ChangerBehaviour behaviour;
        DWORD code;
    } cases[] = {{ChangerBehaviour::Crash, EXCEPTION_ACCESS_VIOLATION},
                 {ChangerBehaviour::Throw, standin::CppExceptionCode}};
    for (const auto& c : cases) {
        changerBehaviour = c.behaviour;
        BOOL previous = FALSE;
        // The running state is set before each case so its clearing is visible. The result is cast
        // back to DWORD because an exception code such as EXCEPTION_ACCESS_VIOLATION has its top
        // bit set and reads as negative in an INT.
        SystemParametersInfoA(SPI_SCREENSAVERRUNNING, TRUE, &previous, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(static_cast<DWORD>(Dispatch("/a")), c.code);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(standin::ScreenSaverRunningState());
        EXPECT_NE(report.find("unhandled fault"), std::string::npos) << report;
    }
    // Both cases reached the changer before failing.
    EXPECT_EQ(changeCalls, 2);
}

}  // namespace
