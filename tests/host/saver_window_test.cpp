/*
 * Exercises RunSaverWindow and SaverWindowProc for the full-screen saver (no parent) and the
 * preview (inside a foreign parent). The tests cover the window each run creates and how the
 * procedure answers paint, system commands, help and input. They also cover how a run reacts to an
 * already running saver or a taken class, the input method context, and whole runs driven by a
 * script of clock steps and key presses. Most tests post a quit request first, so the loop returns
 * at once and the window is inspected as it was left. Handlers are called directly through Send.
 */
#include "host/saver_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "host/saver_host_state.h"
#include "host_test_window.h"
#include "platform/linux/system/modules.h"
#include "platform/linux/system/screen_saver_running.h"
#include "platform/linux/window/window_internals.h"

namespace {

using hosttest::CountPending;
using standin::testing::ForeignWindowMessages;
using standin::testing::PointerHidden;
using standin::testing::TakeQuit;

// Added as a 320 by 240 foreign window in SetUp; a preview's client area must match that size.
const HWND PreviewParent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4242));
constexpr int PreviewWidth = 320;
constexpr int PreviewHeight = 240;

class SaverWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // An 800 by 600 display and the pointer at (33, 44) give the full-screen rectangle and
        // cursorBaseline known values.
        standin::testing::UseHeadlessDisplay(800, 600);
        SaverHostState.moduleInstance = GetModuleHandleA(nullptr);
        standin::testing::SetPointer(33, 44);
        standin::testing::AddForeignWindow(PreviewParent, PreviewWidth, PreviewHeight);
    }

    // Runs the saver up to its message loop, which ends at once on a quit request posted
    // beforehand, so that the test gets the window as the loop found it.
    HWND StartAndStop(HWND parent) {
        // The pointer is shown first so that PointerHidden afterwards reflects only what the run
        // did.
        hosttest::ShowPointer();
        PostQuitMessage(5);
        EXPECT_EQ(RunSaverWindow(parent), 5);
        return SaverHostState.saverWindow;
    }

    // Calls the procedure directly, so a test sees its own return value with no queue or other
    // window in between.
    static LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SaverWindowProc(window, message, wParam, lParam);
    }
};

TEST_F(SaverWindowTest, FullScreenWindowCoversTheScreenOnTopAndHidesThePointer) {
    const HWND window = StartAndStop(nullptr);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(standin::WindowClassName(window), "WindowsScreenSaverClass");
    EXPECT_EQ(standin::WindowText(window), "Screen Saver");
    // Style and extended style are compared exactly, and the rectangle must cover the whole 800 by
    // 600 display from the origin.
    EXPECT_EQ(standin::WindowStyle(window), 0x96000000u);
    EXPECT_EQ(standin::WindowExStyle(window), static_cast<DWORD>(WS_EX_TOPMOST));
    RECT rect{};
    ASSERT_TRUE(standin::WindowRect(window, rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(PointerHidden());
    EXPECT_FALSE(SaverHostState.isPreview);
    // cursorBaseline keeps the pointer position at the start, (33, 44) from SetUp.
    EXPECT_EQ(SaverHostState.cursorBaseline.x, 33);
    EXPECT_EQ(SaverHostState.cursorBaseline.y, 44);
    // Lookup by class and title finds this window, which is how a second full-screen start finds
    // the running one.
    EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), window);
}

TEST_F(SaverWindowTest, PreviewFillsItsParentAndLeavesThePointerAlone) {
    const HWND window = StartAndStop(PreviewParent);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(standin::WindowText(window), "Preview");
    EXPECT_EQ(standin::WindowStyle(window), 0x52000000u);
    EXPECT_EQ(standin::WindowExStyle(window), 0u);
    EXPECT_EQ(GetParent(window), PreviewParent);
    RECT client{};
    GetClientRect(window, &client);
    // The client area equals the parent's 320 by 240.
    EXPECT_EQ(client.right, PreviewWidth);
    EXPECT_EQ(client.bottom, PreviewHeight);
    EXPECT_TRUE(SaverHostState.isPreview);
    EXPECT_FALSE(PointerHidden());
    // A running preview is no running full-screen saver.
    EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), nullptr);

    // Its parent going away takes it along and ends the run.
    standin::testing::RemoveForeignWindow(PreviewParent);
    // Removing the parent destroys the preview and posts a quit with code 0.
    EXPECT_FALSE(IsWindow(window));
    int code = -1;
    EXPECT_TRUE(TakeQuit(code));
    EXPECT_EQ(code, 0);
}

TEST_F(SaverWindowTest, PreviewInAnEmptyParentIsEmpty) {
    const HWND empty = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x77));
    standin::testing::AddForeignWindow(empty, 0, 0);
    const HWND window = StartAndStop(empty);
    ASSERT_TRUE(IsWindow(window));
    // Filled with 1s so that the zeros can only come from GetClientRect.
    RECT client{1, 1, 1, 1};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
}

// Both kinds of window, one per test: the class can be registered once per process.
class SaverWindowKinds : public SaverWindowTest, public testing::WithParamInterface<bool> {
protected:
    // true runs the preview inside PreviewParent; false runs the full-screen saver.
    bool preview() const { return GetParam(); }
    HWND parent() const { return preview() ? PreviewParent : nullptr; }
};

TEST_P(SaverWindowKinds, TitleNeverChanges) {
    const HWND window = StartAndStop(parent());
    // WM_SETTEXT is refused with 0, and the text stays the one set at creation.
    EXPECT_EQ(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Other")), 0);
    EXPECT_EQ(standin::WindowText(window), preview() ? "Preview" : "Screen Saver");
}

TEST_P(SaverWindowKinds, PaintHidesThePointerOnlyOverTheFullScreenWindow) {
    const HWND window = StartAndStop(parent());
    hosttest::ShowPointer();
    standin::InvalidateWindow(window, false);
    // WM_PAINT validates the window in both kinds but hides the pointer only over the full screen.
    Send(window, WM_PAINT);
    EXPECT_EQ(PointerHidden(), !preview());
    EXPECT_FALSE(standin::testing::PaintPending(window));
}

INSTANTIATE_TEST_SUITE_P(FullScreenAndPreview, SaverWindowKinds, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Preview" : "FullScreen"); });

struct CommandCase {
    WPARAM command;
    bool swallowed;
};

// Task switching and a nested saver start are swallowed by the full-screen saver; any other
// command, a near miss with a low bit set included, goes on to the default handling, where
// a close command, whatever its low bits, closes the saver.
TEST_F(SaverWindowTest, FullScreenSwallowsExactlyThreeSystemCommands) {
    const HWND window = StartAndStop(nullptr);
    for (const WPARAM command :
         {SC_NEXTWINDOW, SC_PREVWINDOW, SC_SCREENSAVE, SC_NEXTWINDOW | 1, SC_PREVWINDOW | 2, SC_SCREENSAVE | 1}) {
        EXPECT_EQ(Send(window, WM_SYSCOMMAND, command), 0);
        EXPECT_TRUE(IsWindow(window)) << std::hex << command;
    }
    Send(window, WM_SYSCOMMAND, SC_CLOSE | 1);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SaverWindowTest, PreviewPassesEverySystemCommandOn) {
    const HWND window = StartAndStop(PreviewParent);
    // The commands the full-screen saver swallows reach the default handling here, which leaves
    // the window alive; only SC_CLOSE closes it.
    for (const WPARAM command : {SC_NEXTWINDOW, SC_PREVWINDOW, SC_SCREENSAVE}) {
        EXPECT_EQ(Send(window, WM_SYSCOMMAND, command), 0);
        EXPECT_TRUE(IsWindow(window));
    }
    Send(window, WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SaverWindowTest, PreviewForwardsHelpToItsParent) {
    const HWND window = StartAndStop(PreviewParent);
    // Help and context-menu requests are posted to the parent with wParam replaced by the parent's
    // handle and lParam kept, and each is answered with 1.
    EXPECT_EQ(Send(window, WM_HELP, 0, 0x1234), 1);
    EXPECT_EQ(Send(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(5, 6)), 1);
    const std::vector<MSG> received = ForeignWindowMessages(PreviewParent);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_HELP));
    EXPECT_EQ(received[0].wParam, reinterpret_cast<WPARAM>(PreviewParent));
    EXPECT_EQ(received[0].lParam, 0x1234);
    EXPECT_EQ(received[1].message, static_cast<UINT>(WM_CONTEXTMENU));
    EXPECT_EQ(received[1].wParam, reinterpret_cast<WPARAM>(PreviewParent));
    EXPECT_EQ(received[1].lParam, MAKELPARAM(5, 6));

    // Without a parent to find, nothing is posted and the answer stays 1.
    standin::testing::RemoveForeignWindow(PreviewParent);
    EXPECT_EQ(Send(window, WM_HELP, 0, 0x1234), 1);
    EXPECT_EQ(Send(window, WM_CONTEXTMENU, 0, 0), 1);
}

TEST_F(SaverWindowTest, FullScreenKeepsHelpToItself) {
    const HWND window = StartAndStop(nullptr);
    // The full-screen saver answers 0 and posts nothing, either to the parent or to its own queue.
    EXPECT_EQ(Send(window, WM_HELP, 0, 0x1234), 0);
    EXPECT_EQ(Send(window, WM_CONTEXTMENU, 0, 0), 0);
    EXPECT_TRUE(ForeignWindowMessages(PreviewParent).empty());
    EXPECT_TRUE(standin::testing::PendingMessages(window).empty());
}

TEST_F(SaverWindowTest, OnceTheCloseIsApprovedNothingIsDrawnOrJudged) {
    const HWND window = StartAndStop(nullptr);
    // With closeApproved set, the timer, paint and input handlers do nothing. No WM_CLOSE is
    // posted and the pointer stays shown. The clock is compared so that any step that waited would
    // show. The paint still validates the window.
    SaverHostState.closeApproved = TRUE;
    hosttest::ShowPointer();
    standin::InvalidateWindow(window, false);
    const std::uint64_t before = standin::testing::Now();
    EXPECT_EQ(Send(window, WM_TIMER, 1), 0);
    EXPECT_EQ(Send(window, WM_PAINT), 0);
    EXPECT_FALSE(standin::testing::PaintPending(window));
    for (const UINT message :
         {WM_KEYDOWN, WM_SYSKEYDOWN, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        Send(window, message);
    }
    EXPECT_EQ(CountPending(window, WM_CLOSE), 0);
    EXPECT_FALSE(PointerHidden());
    EXPECT_EQ(standin::testing::Now(), before);
}

TEST_F(SaverWindowTest, InputReachesTheDismissalRules) {
    const HWND window = StartAndStop(nullptr);
    // Each of the five key and button messages leads the rules to post one WM_CLOSE.
    for (const UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        Send(window, message);
    }
    EXPECT_EQ(CountPending(window, WM_CLOSE), 5);
}

TEST_F(SaverWindowTest, DestroyingTheWindowEndsTheLoopWithZero) {
    const HWND window = StartAndStop(nullptr);
    // Destroying the window posts a quit with code 0.
    DestroyWindow(window);
    int code = -1;
    ASSERT_TRUE(TakeQuit(code));
    EXPECT_EQ(code, 0);
}

TEST_F(SaverWindowTest, SecondFullScreenStartBringsTheFirstToFrontAndLoadsNothing) {
    const HWND first = StartAndStop(nullptr);
    const HWND other = hosttest::MakeTestWindow(DefWindowProcA);
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);

    // Clearing saverWindow makes the second run judge from scratch while the first window still
    // exists. It finds that window, brings it to the front and returns 0 without creating a
    // window, loading the verifier or running a loop.
    SaverHostState.saverWindow = nullptr;
    PostQuitMessage(9);
    EXPECT_EQ(RunSaverWindow(nullptr), 0);
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(SaverHostState.saverWindow, nullptr);
    EXPECT_EQ(SaverHostState.verifierModule, nullptr);
    // No loop ran: the quit request is still waiting.
    int code = -1;
    EXPECT_TRUE(TakeQuit(code));
    EXPECT_EQ(code, 9);
}

TEST_F(SaverWindowTest, PreviewNeverSearchesForARunningSaver) {
    StartAndStop(nullptr);
    const HWND other = hosttest::MakeTestWindow(DefWindowProcA);
    SetForegroundWindow(other);
    // The class is taken by the first run, so this preview cannot start here; what counts
    // is that it did not hand over to the running saver.
    RunSaverWindow(PreviewParent);
    EXPECT_EQ(GetForegroundWindow(), other);
}

TEST_F(SaverWindowTest, AFailedRegistrationRunsNoLoopAndReportsFailure) {
    WNDCLASSA taken{};
    taken.lpfnWndProc = DefWindowProcA;
    taken.lpszClassName = "WindowsScreenSaverClass";
    // Registering the class first makes the saver's own registration fail, so the run returns -1
    // before any window or loop.
    ASSERT_NE(RegisterClassA(&taken), 0);
    PostQuitMessage(9);
    EXPECT_EQ(RunSaverWindow(nullptr), -1);
    EXPECT_EQ(SaverHostState.saverWindow, nullptr);
    int code = -1;
    EXPECT_TRUE(TakeQuit(code));
    EXPECT_EQ(code, 9);
}

// What the test's input method saw.
struct ImeCall {
    HWND window;
    HIMC context;
};
std::vector<ImeCall> imeCalls;
// The context the test's input method claims the window had; it must come back when the window is
// destroyed.
const HIMC SavedContext = reinterpret_cast<HIMC>(static_cast<ULONG_PTR>(0x1CE));

// Detaching (a null context) answers SavedContext as the context that was attached; any other call
// answers null.
HIMC WINAPI TestAssociateContext(HWND window, HIMC context) {
    imeCalls.push_back(ImeCall{window, context});
    return context == nullptr ? SavedContext : nullptr;
}

class InputMethod : public SaverWindowTest {
protected:
    void SetUp() override {
        SaverWindowTest::SetUp();
        standin::RegisterBuiltinComponent("IMM32.DLL",
                                          {{"ImmAssociateContext", reinterpret_cast<FARPROC>(TestAssociateContext)}});
    }
};

TEST_F(InputMethod, ContextIsDetachedForTheRunAndGivenBack) {
    // The test loads IMM32.DLL itself. The run detaches its window's context, and destruction
    // reattaches the context it got back.
    ASSERT_NE(LoadLibraryA("IMM32.DLL"), nullptr);
    const HWND window = StartAndStop(nullptr);
    ASSERT_EQ(imeCalls.size(), 1u);
    EXPECT_EQ(imeCalls[0].window, window);
    EXPECT_EQ(imeCalls[0].context, nullptr);
    DestroyWindow(window);
    ASSERT_EQ(imeCalls.size(), 2u);
    EXPECT_EQ(imeCalls[1].window, window);
    EXPECT_EQ(imeCalls[1].context, SavedContext);
}

TEST_F(InputMethod, IsNeverLoadedForTheSaver) {
    // Without the test loading IMM32.DLL, the preview run neither calls into it nor leaves it
    // loaded.
    const HWND window = StartAndStop(PreviewParent);
    DestroyWindow(window);
    EXPECT_TRUE(imeCalls.empty());
    EXPECT_EQ(GetModuleHandleA("IMM32.DLL"), nullptr);
}

// Whole runs driven by the headless display's script, with the test's own verifier standing
// in for the platform's password dialog.
std::vector<DWORD> askTicks;
// Answers are handed out in order, and TRUE once they run out. runningDuringAsks stays true only
// if every ask saw the saver-running state set.
std::vector<BOOL> answers;
bool runningDuringAsks = true;

BOOL WINAPI ScriptedVerifier(HWND) {
    askTicks.push_back(GetTickCount());
    runningDuringAsks = runningDuringAsks && standin::ScreenSaverRunningState();
    const BOOL answer = answers.empty() ? TRUE : answers.front();
    if (!answers.empty()) {
        answers.erase(answers.begin());
    }
    return answer;
}

class ScriptedRun : public testing::Test {
protected:
    void Start(const char* script, bool windows95WithPassword) {
        standin::testing::UseHeadlessDisplay();
        // The file name carries the process id so separate processes do not share a script. The
        // leading "clock 1000" puts every script's start at tick 1000, so the first ask after
        // "wait 500" comes at 1500.
        const std::string path = testing::TempDir() + "host_scripted_run_" + std::to_string(getpid()) + ".txt";
        std::ofstream(path) << "clock 1000\n" << script;
        setenv("GLIMMERKINS_SCRIPT", path.c_str(), 1);
        SaverHostState.moduleInstance = GetModuleHandleA(nullptr);
        // A DWORD 1 setting and ScriptedVerifier make the run load a verifier, so each close goes
        // through an ask.
        if (windows95WithPassword) {
            SaverHostState.isWindows95Family = TRUE;
            ASSERT_NO_FATAL_FAILURE(hosttest::WritePasswordSetting(REG_DWORD, {1, 0, 0, 0}));
            hosttest::RegisterPasswordVerifier(ScriptedVerifier);
        }
    }
};

TEST_F(ScriptedRun, AKeyEndsTheFullScreenRunWithZero) {
    Start("wait 500\nkey 32\nwait 100\n", false);
    // Without a password, one key press ends the run with 0 and the window is gone.
    EXPECT_EQ(RunSaverWindow(nullptr), 0);
    EXPECT_FALSE(IsWindow(SaverHostState.saverWindow));
    EXPECT_FALSE(SaverHostState.closeApproved);
}

// With a password the platform is told a saver runs before the window exists and until the
// run is over; each close asks at most once, never within 200 ms of the last ask.
TEST_F(ScriptedRun, PasswordAsksArePacedAndTheRunningStateSpansTheRun) {
    answers = {FALSE, TRUE};
    Start(
        "wait 500\nkey 32\n"  // asked at 1500, refused
        "wait 150\nkey 32\n"  // 150 ms later: refused without asking
        "wait 60\nkey 32\n"   // 210 ms after the ask: asked, approved
        "wait 100\n",
        true);
    EXPECT_EQ(RunSaverWindow(nullptr), 0);
    ASSERT_EQ(askTicks.size(), 2u);
    EXPECT_EQ(askTicks[0], 1500u);
    EXPECT_EQ(askTicks[1], 1710u);
    // The running state was set at every ask and is cleared once the run returns, together with
    // the verifier module.
    EXPECT_TRUE(runningDuringAsks);
    EXPECT_TRUE(SaverHostState.closeApproved);
    EXPECT_FALSE(IsWindow(SaverHostState.saverWindow));
    EXPECT_EQ(SaverHostState.verifierModule, nullptr);
    EXPECT_FALSE(standin::ScreenSaverRunningState());
    EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
}

TEST_F(ScriptedRun, AFailedStartStillClearsTheRunningState) {
    Start("wait 100\n", true);
    WNDCLASSA taken{};
    taken.lpfnWndProc = DefWindowProcA;
    taken.lpszClassName = "WindowsScreenSaverClass";
    ASSERT_NE(RegisterClassA(&taken), 0);
    // Even with a password set, a failed registration leaves neither the running state set nor
    // PASSWORD.CPL loaded.
    EXPECT_EQ(RunSaverWindow(nullptr), -1);
    EXPECT_FALSE(standin::ScreenSaverRunningState());
    EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
}

}  // namespace
