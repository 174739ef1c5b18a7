// The window manager's behaviours that the saver relies on, each checked once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/testing/test_support.h"
#include "platform/linux/window/display_view.h"
#include "platform/linux/window/window_internals.h"
#include "platform/platform.h"

namespace {

namespace support = standin::testing;

// One record per message that reaches RecordingProc. The window is kept so that MessagesOf can
// pick one window's messages out of everything every "Recording" window received.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
};

// Shared by every window of the "Recording" class and cleared by SetUp. Tests also clear it just
// before the step they check, so indexes count only from that step.
std::vector<Seen> seen;
// When false, RecordingProc answers WM_PAINT without DefWindowProcA, so the window stays invalid.
// SetUp puts it back to true so one test's setting does not reach the next.
bool validateOnPaint = true;

// Records before the default handling runs, so a message is listed ahead of any message that
// DefWindowProcA sends while handling it.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({window, message, wParam});
    if (message == WM_PAINT && !validateOnPaint) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Keeps arrival order, so positions from IndexOf can be compared to check ordering.
std::vector<UINT> MessagesOf(HWND window) {
    std::vector<UINT> messages;
    for (const Seen& s : seen) {
        if (s.window == window) {
            messages.push_back(s.message);
        }
    }
    return messages;
}

// A missing message gives -1. So an EXPECT_LT(A, B) fails when B is missing but passes when A is
// missing. That is why the creation test asserts WM_CREATE is present before comparing.
int IndexOf(const std::vector<UINT>& messages, UINT message) {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i] == message) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

class WindowManager : public ::testing::Test {
protected:
    // Each test gets a fresh 800 x 600 headless display, and the recording globals are reset
    // first, because they outlive each test.
    void SetUp() override {
        support::UseHeadlessDisplay(800, 600);
        seen.clear();
        validateOnPaint = true;
        WNDCLASSA windowClass{};
        // CS_OWNDC is what the own-surface test depends on. The black brush gives WM_ERASEBKGND
        // something to fill with.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = "Recording";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }

    // A 320 x 200 window at the screen's origin. Being WS_POPUP, it has no frame, so its client
    // size is 320 x 200 too.
    HWND TopLevel(DWORD style = WS_POPUP | WS_VISIBLE) {
        return CreateWindowExA(0, "Recording", "top", style, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(WindowManager, ShowsANewVisibleWindowInsideItsCreationBeforeItsFirstPaint) {
    HWND window = TopLevel();
    ASSERT_NE(window, nullptr);
    // Everything recorded here arrived during CreateWindowExA itself, before any message loop has
    // run.
    std::vector<UINT> during = MessagesOf(window);
    ASSERT_GE(IndexOf(during, WM_CREATE), 0);
    EXPECT_LT(IndexOf(during, WM_CREATE), IndexOf(during, WM_SHOWWINDOW));
    EXPECT_LT(IndexOf(during, WM_SHOWWINDOW), IndexOf(during, WM_ACTIVATEAPP));
    EXPECT_LT(IndexOf(during, WM_ACTIVATEAPP), IndexOf(during, WM_ERASEBKGND));
    EXPECT_EQ(IndexOf(during, WM_PAINT), -1) << "the first paint comes from the loop, not from creation";
    EXPECT_EQ(GetForegroundWindow(), window);

    // Running the queue is what produces the first WM_PAINT. The default handling of that paint
    // then clears the pending paint.
    support::DispatchPending();
    EXPECT_GE(IndexOf(MessagesOf(window), WM_PAINT), 0);
    EXPECT_FALSE(support::PaintPending(window)) << "the default handling validates";
}

TEST_F(WindowManager, ChildWindowsGetNoActivationAndLiveInTheirParentsClientArea) {
    HWND parent = TopLevel();
    // Cleared so that the parent's own creation messages cannot be mistaken for the child's.
    seen.clear();
    HWND child = CreateWindowExA(0, "Recording", "child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, parent, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    std::vector<UINT> messages = MessagesOf(child);
    EXPECT_GE(IndexOf(messages, WM_SHOWWINDOW), 0);
    EXPECT_EQ(IndexOf(messages, WM_ACTIVATEAPP), -1);
    EXPECT_EQ(GetParent(child), parent);
    // The child has no frame, so its client rectangle starts at 0,0 and right/bottom equal the 50
    // x 40 it was created with.
    RECT client{};
    ASSERT_TRUE(GetClientRect(child, &client));
    EXPECT_EQ(client.right, 50);
    EXPECT_EQ(client.bottom, 40);
}

TEST_F(WindowManager, DestroyingSendsDestroyAtOnceToTheWindowThenItsChildren) {
    HWND parent = TopLevel();
    HWND child =
        CreateWindowExA(0, "Recording", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
    seen.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // Each WM_DESTROY becomes 1 for the parent or 2 for the child. Comparing with {1, 2} then
    // checks both the order and that each window got exactly one.
    std::vector<UINT> order;
    for (const Seen& s : seen) {
        if (s.message == WM_DESTROY) {
            order.push_back(s.window == parent ? 1 : 2);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{1, 2}));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowManager, CloseByDefaultDestroys) {
    HWND window = TopLevel();
    // The default handling of WM_CLOSE destroys the window, but only once the loop dispatches the
    // posted message.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window)) << "a posted message waits for the loop";
    support::DispatchPending();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowManager, SendIsADirectCallAndPostQueues) {
    HWND window = TopLevel();
    // The creation's queued messages are dispatched first, so PendingMessages counts only the
    // message posted below.
    support::DispatchPending();
    seen.clear();
    SendMessageA(window, WM_USER + 1, 7, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 7u);
    PostMessageA(window, WM_USER + 2, 8, 0);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(support::PendingMessages(window).size(), 1u);
}

TEST_F(WindowManager, QuitEndsTheLoopWithItsCode) {
    TopLevel();
    // Empties the queue first, so the first message GetMessageA finds is the quit rather than the
    // window's first paint. GetMessageA returns FALSE for it and carries 42 in wParam.
    support::DispatchPending();
    PostQuitMessage(42);
    MSG msg{};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 42u);
}

// Ends a window while presenting, as the X11 display does when a preview's host has gone;
// a wait with nothing to wake it would never return there, so here it is recorded and ended.
class EndingDisplay : public standin::Display {
public:
    explicit EndingDisplay(HWND toEnd) : toEnd_(toEnd) {}
    // Set only by a wait without a deadline. The quit posted there, with code 99, lets the test's
    // GetMessageA return instead of hanging, and 99 in wParam would show which quit ended it.
    bool waitedForever = false;

    int ScreenWidth() const override { return 800; }
    int ScreenHeight() const override { return 600; }
    // std::exchange clears toEnd_, so the window is destroyed on the first present only and later
    // presents do nothing.
    void Present() override {
        if (HWND window = std::exchange(toEnd_, nullptr)) {
            DestroyWindow(window);
        }
    }
    // A wait with a deadline returns at once without doing anything.
    void WaitForInput(std::optional<std::uint64_t> deadline) override {
        if (!deadline) {
            waitedForever = true;
            PostQuitMessage(99);
        }
    }
    // No window is reported as belonging to another program, so every handle is treated as one of
    // ours.
    bool IsForeignWindow(HWND) const override { return false; }
    bool ForeignClientSize(HWND, int&, int&) const override { return false; }
    bool PostToForeignWindow(HWND, UINT, WPARAM, LPARAM) override { return false; }

private:
    HWND toEnd_;
};

// The quit code 0 posted here is what the test expects to see. A 99 would mean the loop waited
// with no deadline instead.
LRESULT CALLBACK QuitOnDestroyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WindowManager, AQuitPostedWhilePresentingEndsTheLoopWithoutWaiting) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = QuitOnDestroyProc;
    windowClass.lpszClassName = "QuitOnDestroy";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "QuitOnDestroy", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    // Creation's messages are dispatched under the headless display before the ending display is
    // installed.
    support::DispatchPending();
    auto display = std::make_unique<EndingDisplay>(window);
    // The reference is taken before ownership moves, because the unique_ptr is empty after
    // std::move.
    EndingDisplay& ending = *display;
    support::ReplaceDisplay(std::move(display));
    MSG msg{};
    // The test expects this to return FALSE: the present destroys the window, its procedure posts
    // quit 0, and the loop must see that quit without calling a deadline-free wait.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_FALSE(ending.waitedForever);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowManager, FilteredPeekRemovesOnlyMatchingMessages) {
    HWND window = TopLevel();
    HWND other = TopLevel();
    support::DispatchPending();
    // Three messages are posted: WM_USER for window, a timer with wParam 1 for other, and a timer
    // with wParam 2 for window. Only the last matches both the handle filter and the
    // WM_TIMER..WM_TIMER range.
    PostMessageA(window, WM_USER, 0, 0);
    PostMessageA(other, WM_TIMER, 1, 0);
    PostMessageA(window, WM_TIMER, 2, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.wParam, 2u);
    // The second peek fails: the remaining timer belongs to other, and WM_USER lies outside the
    // range. Both stay queued, one per window.
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(support::PendingMessages(window).size(), 1u);
    EXPECT_EQ(support::PendingMessages(other).size(), 1u);
}

TEST_F(WindowManager, AWindowThatNeverValidatesStarvesItsTimers) {
    // With the window never validated, a paint stays pending throughout. The test expects WM_TIMER
    // to come only when no paint is pending, so 1000 ms of 50 ms ticks give no timer at all.
    validateOnPaint = false;
    HWND window = TopLevel();
    SetTimer(window, 1, 50, nullptr);
    support::AdvanceClock(1000);
    std::vector<UINT> messages = MessagesOf(window);
    EXPECT_EQ(IndexOf(messages, WM_TIMER), -1);
    EXPECT_GT(std::count(messages.begin(), messages.end(), WM_PAINT), 10) << "the paint keeps coming";

    validateOnPaint = true;
    seen.clear();
    // 100 ms covers two 50 ms intervals, enough for a tick once the paint has validated.
    support::AdvanceClock(100);
    EXPECT_GE(IndexOf(MessagesOf(window), WM_TIMER), 0) << "ticks resume once the window is valid";
}

TEST_F(WindowManager, TimerIntervalsAreBoundedAndLateTicksCoalesce) {
    HWND window = TopLevel();
    support::DispatchPending();
    struct Case {
        UINT asked;
        std::uint32_t firstTickAfter;
    };
    // The asked interval is raised to at least 10 ms, so asked values of 1 and 0 both first tick
    // at 10. An asked 500 stays 500. Each case checks for no tick one millisecond early and a tick
    // exactly on time.
    for (Case c : {Case{1, 10}, Case{0, 10}, Case{500, 500}}) {
        seen.clear();
        SetTimer(window, 1, c.asked, nullptr);
        support::AdvanceClock(c.firstTickAfter - 1);
        EXPECT_EQ(IndexOf(MessagesOf(window), WM_TIMER), -1) << c.asked;
        support::AdvanceClock(1);
        EXPECT_GE(IndexOf(MessagesOf(window), WM_TIMER), 0) << c.asked;
    }
    // An interval near the top of the 32-bit range must not fall due within 0x7FFFFFFE ms.
    SetTimer(window, 1, 0xFFFFFFF0u, nullptr);
    seen.clear();
    support::AdvanceClock(0x7FFFFFFE);
    EXPECT_EQ(IndexOf(MessagesOf(window), WM_TIMER), -1) << "a huge interval is bounded, not wrapped";

    // Ticks that fall due while the thread is busy arrive once.
    KillTimer(window, 1);
    // Timer 1 is killed first so that its huge interval cannot add ticks here. Over the busy
    // second, about a hundred 10 ms intervals fall due.
    SetTimer(window, 2, 10, nullptr);
    seen.clear();
    std::uint64_t later = support::Now() + 1000;
    while (support::Now() < later) {
        SendMessageA(window, WM_NULL, 0, 0);  // busy: nothing is dispatched
        Sleep(100);
    }
    support::DispatchPending();
    // All the ticks that fell due while nothing was dispatched must come out as a single WM_TIMER.
    auto timers = std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.message == WM_TIMER; });
    EXPECT_EQ(timers, 1);
}

TEST_F(WindowManager, AnOwnSurfaceIsTheSameOnEveryGetAndOutlivesRelease) {
    HWND window = TopLevel();
    HDC first = GetDC(window);
    // With CS_OWNDC, releasing returns 1 and the next GetDC hands back the same handle.
    EXPECT_EQ(ReleaseDC(window, first), 1);
    HDC second = GetDC(window);
    EXPECT_EQ(first, second);
    RECT all{0, 0, 320, 200};
    FillRect(second, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The fill went through `second`, but it is read through `first`'s surface. A white brush
    // gives 0xFFFFFF at any point in the 320 x 200 rectangle.
    EXPECT_EQ(standin::SurfaceOfDc(first)->PixelXrgb(5, 5), 0xFFFFFFu) << "the released surface still draws";
}

TEST_F(WindowManager, FindsTopLevelWindowsByClassAndTitleButNotChildren) {
    HWND top =
        CreateWindowExA(0, "Recording", "Screen Saver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExA(0, "Recording", "Preview", WS_CHILD, 0, 0, 1, 1, top, nullptr, nullptr, nullptr);
    // The class name is matched regardless of case, and the title exactly. The child titled
    // "Preview" is not found because only top-level windows are searched.
    EXPECT_EQ(FindWindowA("recording", "Screen Saver"), top);
    EXPECT_EQ(FindWindowA("Recording", "Preview"), nullptr);
}

TEST_F(WindowManager, OtherProgramsWindowsServeAsParents) {
    HWND host = reinterpret_cast<HWND>(std::uintptr_t{4660});
    EXPECT_FALSE(IsWindow(host));
    // The handle is not a window until it is registered as another program's window with a 152 x
    // 112 client area. The child is then sized from that area.
    support::AddForeignWindow(host, 152, 112);
    ASSERT_TRUE(IsWindow(host));
    RECT client{};
    ASSERT_TRUE(GetClientRect(host, &client));
    HWND child = CreateWindowExA(0, "Recording", "Preview", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                 host, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), host);
    EXPECT_TRUE(PostMessageA(host, WM_HELP, reinterpret_cast<WPARAM>(host), 3));
    // A post to the foreign window is collected in ForeignWindowMessages instead of going through
    // a procedure here.
    ASSERT_EQ(support::ForeignWindowMessages(host).size(), 1u);

    support::RemoveForeignWindow(host);
    EXPECT_FALSE(IsWindow(child)) << "a window goes with its parent";
}

// What a size change brings, in order, as the platform does it: a shown top-level window is
// erased inside the move, before WM_SIZE, and painted from the loop; a child of another
// program's window (a preview whose host resized) gets WM_SIZE and its paint, which erases
// it. A paint that leaves the window invalid is followed by the erase it still owes.
TEST_F(WindowManager, ASizeChangeErasesTheWayThePlatformOrdersIt) {
    HWND host = reinterpret_cast<HWND>(std::uintptr_t{4660});
    support::AddForeignWindow(host, 150, 110);
    struct Case {
        const char* name;
        bool preview;
        bool validates;
        std::vector<UINT> moving;  // during the move
        std::vector<UINT> after;   // from the loop afterwards, the first few
    } cases[] = {
        {"top-level", false, true, {WM_ERASEBKGND, WM_SIZE}, {WM_PAINT}},
        {"preview", true, true, {WM_SIZE}, {WM_PAINT, WM_ERASEBKGND}},
        {"preview that leaves its paint", true, false, {WM_SIZE}, {WM_PAINT, WM_ERASEBKGND, WM_PAINT, WM_PAINT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = c.preview ? CreateWindowExA(0, "Recording", "Preview", WS_CHILD | WS_VISIBLE, 0, 0, 150, 110,
                                                  host, nullptr, nullptr, nullptr)
                                : TopLevel();
        ASSERT_NE(window, nullptr);
        support::DispatchPending();
        seen.clear();
        // Set after clearing and before the resize, so in the third case even the paint caused by
        // this resize leaves the window invalid.
        validateOnPaint = c.validates;
        if (c.preview) {
            support::ResizeForeignWindow(host, 400, 300);
        } else {
            standin::MoveWindowTo(window, 0, 0, 400, 300);
        }
        EXPECT_EQ(MessagesOf(window), c.moving);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, 400);
        EXPECT_EQ(client.bottom, 300);
        seen.clear();
        // Advances the clock 20 ms at a time for at most as many turns as messages are expected.
        // It stops early once that many have been recorded. Only the first c.after.size() messages
        // are compared, so later repaints do not matter.
        for (std::size_t turn = 0; turn < c.after.size() && seen.size() < c.after.size(); ++turn) {
            support::AdvanceClock(20);
        }
        std::vector<UINT> after = MessagesOf(window);
        after.resize(std::min(after.size(), c.after.size()));
        EXPECT_EQ(after, c.after);
        // Reset before destroying, so the destroy and the pending dispatch run with normal
        // validation and the next case starts with none of this window's paints owed.
        validateOnPaint = true;
        DestroyWindow(window);
        support::DispatchPending();
    }
}

// Raising or activating a window keeps the windows it owns above it: the password prompt
// over the full-screen saver, a dialog over the window that opened it.
TEST_F(WindowManager, OwnedWindowsStayAboveTheirOwnerWhenItIsRaised) {
    HWND saver = CreateWindowExA(WS_EX_TOPMOST, "Recording", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND prompt = CreateWindowExA(0, "Recording", "prompt", WS_POPUP | WS_VISIBLE, 10, 10, 100, 50, saver, nullptr,
                                  nullptr, nullptr);
    HWND owner = TopLevel();
    HWND dialog = CreateWindowExA(0, "Recording", "dialog", WS_POPUP | WS_VISIBLE, 20, 20, 100, 50, owner, nullptr,
                                  nullptr, nullptr);
    HWND other = TopLevel();
    ASSERT_TRUE(saver && prompt && owner && dialog && other);
    // A higher index in the bottom-first list means higher in the stack. A window missing from the
    // list gets an index equal to the list's size, so it counts as above everything.
    auto above = [](HWND upper, HWND lower) {
        std::vector<HWND> order = standin::TopLevelWindowsBottomFirst();
        auto at = [&](HWND window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
        return at(upper) > at(lower);
    };
    const struct {
        const char* how;
        HWND raised;
    } raises[] = {{"SetForegroundWindow", saver},
                  {"SetForegroundWindow", owner},
                  {"activation", other},
                  {"activation", owner},
                  {"activation", saver}};
    // Each raise is followed by dispatching the queue, and the three orderings must hold after
    // every one, including when the unowned `other` is activated.
    for (const auto& raise : raises) {
        if (std::string(raise.how) == "activation") {
            standin::ActivateWindow(raise.raised);
        } else {
            SetForegroundWindow(raise.raised);
        }
        support::DispatchPending();
        EXPECT_TRUE(above(prompt, saver)) << raise.how;
        EXPECT_TRUE(above(dialog, owner)) << raise.how;
        EXPECT_TRUE(above(saver, other)) << "the topmost saver stays over the rest";
    }
}

TEST_F(WindowManager, InputGoesToTheWindowThatShouldGetIt) {
    HWND window = TopLevel();
    support::DispatchPending();
    // The pointer starts at (100, 100) and moves to (110, 100). Both points lie inside the 320 x
    // 200 window at the origin, so the pointer messages go to it.
    support::SetPointer(100, 100);
    seen.clear();
    support::MovePointer(110, 100);
    support::PressKey(VK_SPACE);
    support::ClickButton(0);
    support::DispatchPending();
    std::vector<UINT> messages = MessagesOf(window);
    // The space press is expected to bring WM_CHAR between its key-down and key-up. Button 0 is
    // expected to give the left-button messages.
    for (UINT expected : {WM_SETCURSOR, WM_MOUSEMOVE, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
        EXPECT_GE(IndexOf(messages, expected), 0) << std::hex << expected;
    }
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 110);

    seen.clear();
    // Deactivation delivers its messages without a loop run, so `seen` is already filled when
    // checked. WM_ACTIVATEAPP with wParam FALSE is what tells the window it lost activation.
    support::Deactivate();
    ASSERT_FALSE(seen.empty());
    bool toldLoss = false;
    for (const Seen& s : seen) {
        toldLoss = toldLoss || (s.message == WM_ACTIVATEAPP && s.wParam == FALSE);
    }
    EXPECT_TRUE(toldLoss);
}

}  // namespace
