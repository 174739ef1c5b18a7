/*
 * Tests how DismissalFilter judges input on a real window of the headless display, with the shared
 * SaverHostState describing the run. SetUp puts the pointer and the cursor baseline at 100,100 and
 * makes the window the saver window. Each test calls the procedure directly and counts the
 * WM_CLOSE messages it leaves in the window's queue. Those closes are judged only when
 * DispatchPending runs them back through the procedure. The verifier globals record how the
 * Windows 95 family password check is called and what it answers.
 */
#include "host/dismissal_filter.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "host/saver_host_state.h"
#include "host_test_window.h"

namespace {

using hosttest::CountPending;
using standin::testing::PendingMessages;
using standin::testing::PointerHidden;
using standin::testing::SetPointer;

// Count of calls to TestVerifier; it is not reset between tests.
int verifierCalls = 0;
BOOL verifierAnswer = FALSE;
HWND verifierWindow = nullptr;

// Stands in for the password component's check: it records the window it was asked about and
// returns verifierAnswer.
BOOL WINAPI TestVerifier(HWND window) {
    ++verifierCalls;
    verifierWindow = window;
    return verifierAnswer;
}

class DismissalFilterTest : public testing::Test {
protected:
    void SetUp() override {
        standin::testing::UseHeadlessDisplay();
        SetPointer(100, 100);
        window = hosttest::MakeTestWindow(DismissalFilter);
        ASSERT_NE(window, nullptr);
        SaverHostState.saverWindow = window;
        SaverHostState.cursorBaseline = POINT{100, 100};
        // Drains what creating the window queued, so that Closes and PendingMessages start from
        // nothing.
        standin::testing::DispatchPending();
    }

    // Calls the procedure directly rather than through the queue, so the result is the procedure's
    // own return value.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return DismissalFilter(window, message, wParam, lParam);
    }
    int Closes() { return CountPending(window, WM_CLOSE); }

    // Makes the run look like the Windows 95 family with a password check that answers `answer`.
    void UseWindows95WithPassword(BOOL answer) {
        SaverHostState.isWindows95Family = TRUE;
        SaverHostState.verifier = TestVerifier;
        verifierAnswer = answer;
    }

    HWND window = nullptr;
};

struct TravelCase {
    POINT baseline;
    POINT pointer;
    bool closes;
};

void PrintTo(const TravelCase& c, std::ostream* out) {
    *out << "(" << c.baseline.x << "," << c.baseline.y << ") to (" << c.pointer.x << "," << c.pointer.y << ")";
}

class MouseTravel : public DismissalFilterTest, public testing::WithParamInterface<TravelCase> {};

// Travel is |dx| + |dy| from the baseline; the baseline moves to the pointer only when a close is
// requested.
TEST_P(MouseTravel, ClosesOnlyBeyondFourPixelsSummedOverBothAxes) {
    const TravelCase& c = GetParam();
    SaverHostState.cursorBaseline = c.baseline;
    SetPointer(c.pointer.x, c.pointer.y);
    // The message's own coordinates are not what counts.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(1000, 1000));
    EXPECT_EQ(Closes(), c.closes ? 1 : 0);
    const POINT expectedBaseline = c.closes ? c.pointer : c.baseline;
    EXPECT_EQ(SaverHostState.cursorBaseline.x, expectedBaseline.x);
    EXPECT_EQ(SaverHostState.cursorBaseline.y, expectedBaseline.y);
}

// E.g. 100,100 to 102,98 is 2 + 2 = 4, so nothing closes, while 103,102 is 3 + 2 = 5 and closes;
// -3,-3 to 0,-1 is 3 + 2 = 5 and also closes.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseTravel,
    testing::Values(TravelCase{{100, 100}, {100, 100}, false}, TravelCase{{100, 100}, {104, 100}, false},
                    TravelCase{{100, 100}, {96, 100}, false}, TravelCase{{100, 100}, {102, 98}, false},
                    TravelCase{{100, 100}, {100, 96}, false}, TravelCase{{100, 100}, {105, 100}, true},
                    TravelCase{{100, 100}, {103, 102}, true}, TravelCase{{100, 100}, {97, 98}, true},
                    TravelCase{{-3, -3}, {0, -1}, true},
                    // Coordinates far apart: no overflow, no wrap to a small travel.
                    TravelCase{{INT_MIN, 0}, {INT_MAX, 2}, true}, TravelCase{{INT_MAX, 5}, {INT_MIN, 0}, true},
                    TravelCase{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, true}));

// Each step is one pixel, but every step is measured from the unchanged baseline 100, so x 104 is
// a travel of 4 and x 105 a travel of 5.
TEST_F(DismissalFilterTest, SmallMovesAddUpAndCloseOnTheFifthPixel) {
    for (int x = 101; x <= 104; ++x) {
        SetPointer(x, 100);
        Send(WM_MOUSEMOVE);
        EXPECT_EQ(Closes(), 0) << "at x " << x;
    }
    SetPointer(105, 100);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(Closes(), 1);
    // Measured afresh from where the close was requested.
    SetPointer(109, 100);
    // The new baseline is 105, so 109 is a travel of 4; the count stays at 1 because nothing is
    // dispatched in between.
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(Closes(), 1);
}

struct MessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool closes;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.name;
}

class InputMessages : public DismissalFilterTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(InputMessages, PressesAndLostActivationCloseOthersDoNot) {
    Send(GetParam().message, GetParam().wParam);
    EXPECT_EQ(Closes(), GetParam().closes ? 1 : 0);
    // A close leaves nothing else in the queue, and a message that does not close leaves the queue
    // empty.
    EXPECT_EQ(PendingMessages(window).size(), GetParam().closes ? 1u : 0u);
}

// WM_ACTIVATEAPP with wParam 0 is the loss of activation; only the down presses and that loss
// close, while releases, characters, double clicks, the wheel and timers do not.
INSTANTIATE_TEST_SUITE_P(
    Table, InputMessages,
    testing::Values(
        MessageCase{"KeyDown", WM_KEYDOWN, VK_SPACE, true}, MessageCase{"SysKeyDown", WM_SYSKEYDOWN, VK_MENU, true},
        MessageCase{"LeftDown", WM_LBUTTONDOWN, 0, true}, MessageCase{"RightDown", WM_RBUTTONDOWN, 0, true},
        MessageCase{"MiddleDown", WM_MBUTTONDOWN, 0, true}, MessageCase{"Deactivated", WM_ACTIVATEAPP, 0, true},
        MessageCase{"Activated", WM_ACTIVATEAPP, 1, false}, MessageCase{"KeyUp", WM_KEYUP, VK_SPACE, false},
        MessageCase{"SysKeyUp", WM_SYSKEYUP, VK_MENU, false}, MessageCase{"Char", WM_CHAR, 'x', false},
        MessageCase{"SysChar", WM_SYSCHAR, 'x', false}, MessageCase{"LeftUp", WM_LBUTTONUP, 0, false},
        MessageCase{"LeftDouble", WM_LBUTTONDBLCLK, 0, false}, MessageCase{"RightDouble", WM_RBUTTONDBLCLK, 0, false},
        MessageCase{"MiddleDouble", WM_MBUTTONDBLCLK, 0, false}, MessageCase{"Wheel", WM_MOUSEWHEEL, 0, false},
        MessageCase{"Timer", WM_TIMER, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// WM_SETCURSOR is answered with 1 and hides the pointer; WM_SHOWWINDOW hides it only when the
// window is being shown, and neither requests a close.
TEST_F(DismissalFilterTest, KeepsThePointerHidden) {
    hosttest::ShowPointer();
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 1), 1);
    EXPECT_TRUE(PointerHidden());

    hosttest::ShowPointer();
    Send(WM_SHOWWINDOW, FALSE);
    EXPECT_FALSE(PointerHidden());
    Send(WM_SHOWWINDOW, TRUE);
    EXPECT_TRUE(PointerHidden());
    EXPECT_EQ(Closes(), 0);
}

// In a preview, and once a close is approved, everything goes to the default handling.
TEST_F(DismissalFilterTest, PreviewAndApprovedCloseJudgeNothing) {
    // The first pass approves a close outside a preview, and the second is a preview without
    // approval. Each pass sends every message that would otherwise close or hide.
    for (const bool preview : {false, true}) {
        SaverHostState.isPreview = preview ? TRUE : FALSE;
        SaverHostState.closeApproved = preview ? FALSE : TRUE;
        UseWindows95WithPassword(FALSE);
        hosttest::ShowPointer();
        SetPointer(300, 300);
        for (const UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
                                   WM_MOUSEMOVE, WM_ACTIVATEAPP}) {
            Send(message);
        }
        EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 1), 0);
        EXPECT_EQ(Send(WM_APP), 0);
        EXPECT_EQ(Closes(), 0);
        EXPECT_FALSE(PointerHidden());
        // Still the baseline from SetUp, because the move to 300,300 was never measured.
        EXPECT_EQ(SaverHostState.cursorBaseline.x, 100);
        EXPECT_EQ(verifierCalls, 0);
    }
    // A preview's close is not asked about.
    Send(WM_CLOSE);
    // The close goes through to the default handling and destroys the window without asking the
    // verifier.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(verifierCalls, 0);
}

// On this platform WM_APP answers 0, and the first close destroys the window without marking it
// approved.
TEST_F(DismissalFilterTest, OutsideTheWindows95FamilyTheFirstCloseDestroys) {
    SaverHostState.verifier = TestVerifier;  // present, but never asked on this platform
    EXPECT_EQ(Send(WM_APP), 0);
    Send(WM_CLOSE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(verifierCalls, 0);
    EXPECT_FALSE(SaverHostState.closeApproved);
}

// In the Windows 95 family WM_APP returns the verifier's answer, once the verifier is set.
TEST_F(DismissalFilterTest, AskPasswordMessageCallsTheVerifierWithTheWindow) {
    SaverHostState.isWindows95Family = TRUE;
    EXPECT_EQ(Send(WM_APP), 1);  // no password: nothing to verify
    UseWindows95WithPassword(TRUE);
    EXPECT_EQ(Send(WM_APP), 1);
    verifierAnswer = FALSE;
    EXPECT_EQ(Send(WM_APP), 0);
    EXPECT_EQ(verifierCalls, 2);
    EXPECT_EQ(verifierWindow, window);
}

// A refused close returns 0, keeps the window and moves the baseline to where the pointer was at
// the close.
TEST_F(DismissalFilterTest, RefusedCloseKeepsTheWindowAndTakesANewBaseline) {
    UseWindows95WithPassword(FALSE);
    SetPointer(140, 160);
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(verifierCalls, 1);
    EXPECT_EQ(SaverHostState.cursorBaseline.x, 140);
    EXPECT_EQ(SaverHostState.cursorBaseline.y, 160);
    // Travel now counts from there.
    SetPointer(144, 160);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(Closes(), 0);
}

// While askInProgress is set, input neither closes nor hides the pointer, and WM_SETCURSOR answers
// 0.
TEST_F(DismissalFilterTest, DuringAnAskNoInputIsJudged) {
    UseWindows95WithPassword(FALSE);
    SaverHostState.askInProgress = TRUE;
    hosttest::ShowPointer();
    SetPointer(300, 300);
    for (const UINT message : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_ACTIVATEAPP}) {
        Send(message);
    }
    EXPECT_EQ(Send(WM_SETCURSOR), 0);
    EXPECT_EQ(Closes(), 0);
    EXPECT_FALSE(PointerHidden());
    // A close that arrives now is refused without a second ask.
    SetPointer(310, 320);
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(verifierCalls, 0);
    EXPECT_EQ(SaverHostState.cursorBaseline.x, 310);
    EXPECT_EQ(SaverHostState.cursorBaseline.y, 320);
}

// Both presses queue a close. When they are dispatched, the first asks and is refused, and the
// second falls within the pause after that ask and is refused without asking.
TEST_F(DismissalFilterTest, QueuedCloseRequestsAreEachJudgedInTurn) {
    UseWindows95WithPassword(FALSE);
    Send(WM_KEYDOWN);
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(Closes(), 2);
    standin::testing::DispatchPending();
    // The first asks and is refused; the second comes within the pause after that ask.
    EXPECT_EQ(verifierCalls, 1);
    EXPECT_TRUE(IsWindow(window));

    // Advancing the headless clock by 250 ends that pause, so the next close asks again.
    standin::testing::AdvanceClock(250);
    Send(WM_KEYDOWN);
    standin::testing::DispatchPending();
    EXPECT_EQ(verifierCalls, 2);

    standin::testing::AdvanceClock(250);
    // With an approving answer, the first of the two queued closes asks and destroys the window.
    // The second does not ask, so the count stops at 3.
    verifierAnswer = TRUE;
    Send(WM_KEYDOWN);
    Send(WM_KEYDOWN);
    standin::testing::DispatchPending();
    EXPECT_EQ(verifierCalls, 3);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(SaverHostState.closeApproved);
}

}  // namespace
