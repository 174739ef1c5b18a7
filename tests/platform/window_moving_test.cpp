// Where a point falls on a window (the non-client hit test) and moving a window by dragging
// its caption: the messages the move loop sends, where the window ends up, and a drag that
// leaves the screen.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/linux/testing/test_support.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/window_internals.h"
#include "platform/platform.h"

namespace {

namespace support = standin::testing;

// The headless display in SetUp and the GestureDisplay report the same size, so the expected
// positions in the edge cases hold under both.
constexpr int TestScreenWidth = 800;
constexpr int TestScreenHeight = 600;

// lParam is kept because the move checks read positions packed into it.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen> seen;

// Only move-related and pointer messages are recorded, so paints and activation cannot break the
// exact sequence comparison. Pointer messages are recorded too, so the sequence also proves none
// of them reached the window during a drag.
bool Watched(UINT message) {
    switch (message) {
        case WM_NCLBUTTONDOWN:
        case WM_SYSCOMMAND:
        case WM_ENTERSIZEMOVE:
        case WM_MOVING:
        case WM_MOVE:
        case WM_CAPTURECHANGED:
        case WM_EXITSIZEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            return true;
        default:
            return false;
    }
}

// Records before DefWindowProcA, so WM_NCLBUTTONDOWN appears before the WM_SYSCOMMAND its default
// handling leads to.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Watched(message)) {
        seen.push_back({message, wParam, lParam});
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A display whose input is a list of gestures, one handed over each time the program waits,
// as the headless script does; when they are used up the loop is asked to quit, so a move
// loop that would wait forever ends the test instead.
class GestureDisplay : public standin::Display {
public:
    explicit GestureDisplay(std::deque<std::function<void()>> gestures) : gestures_(std::move(gestures)) {}

    int ScreenWidth() const override { return TestScreenWidth; }
    int ScreenHeight() const override { return TestScreenHeight; }
    // Every wait consumes exactly one gesture, whatever deadline is given. So it is the number of
    // waits, not time, that paces the script. Quit code 7 ends the loop once the script is spent.
    void WaitForInput(std::optional<std::uint64_t>) override {
        if (gestures_.empty()) {
            ranOut = true;
            PostQuitMessage(7);
            return;
        }
        std::function<void()> next = std::move(gestures_.front());
        gestures_.pop_front();
        next();
    }
    bool IsForeignWindow(HWND) const override { return false; }
    bool ForeignClientSize(HWND, int&, int&) const override { return false; }
    bool PostToForeignWindow(HWND, UINT, WPARAM, LPARAM) override { return false; }

    // Read by Drive. True means the script ran out, rather than the loop ending for another
    // reason.
    bool ranOut = false;

private:
    std::deque<std::function<void()>> gestures_;
};

// Each gesture is a closure that runs later, inside one WaitForInput call.
std::function<void()> PointerTo(int x, int y) {
    return [x, y] { standin::InjectPointerMove(x, y); };
}
std::function<void()> LeftButton(bool down) {
    return [down] { standin::InjectButton(standin::MouseButton::Left, down); };
}
// Press and release happen inside the same wait, so the key is already up when the loop looks at
// its messages.
std::function<void()> Key(UINT key) {
    return [key] {
        standin::InjectKey(key, true);
        standin::InjectKey(key, false);
    };
}

class WindowMoving : public ::testing::Test {
protected:
    void SetUp() override {
        support::UseHeadlessDisplay(TestScreenWidth, TestScreenHeight);
        seen.clear();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = "Recording";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }

    // A dialog-like window: caption and modal frame, 300 x 200 at (100, 100).
    static HWND Dialog() {
        return CreateWindowExA(WS_EX_DLGMODALFRAME, "Recording", "Moving",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // Runs the gestures through the thread's loop until they are used up.
    static bool Drive(std::deque<std::function<void()>> gestures) {
        // The window's creation messages are dispatched and cleared under the headless display, so
        // the record starts with the gestures' effects. The loop dispatches without
        // TranslateMessage.
        support::DispatchPending();
        seen.clear();
        auto display = std::make_unique<GestureDisplay>(std::move(gestures));
        GestureDisplay& driver = *display;
        support::ReplaceDisplay(std::move(display));
        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0)) {
            DispatchMessageA(&msg);
        }
        return driver.ranOut;
    }

    // The whole window on the screen, frame included, unlike GetClientRect.
    static RECT Where(HWND window) {
        RECT rect{};
        standin::WindowRect(window, rect);
        return rect;
    }
};

std::vector<UINT> Messages() {
    std::vector<UINT> messages;
    for (const Seen& s : seen) {
        messages.push_back(s.message);
    }
    return messages;
}

// The answers seen under the platform for the same window at the same points.
TEST_F(WindowMoving, HitTestNamesThePartOfTheWindowAtAPoint) {
    // The dialog covers screen x 100..399 and y 100..299, so (101, 101) and (398, 298) lie on its
    // frame and (405, 305) lies outside. The frameless window starts at (500, 400), so that pixel
    // is client area and (499, 400) is nothing.
    HWND dialog = Dialog();
    HWND plain = CreateWindowExA(0, "Recording", "", WS_POPUP | WS_VISIBLE, 500, 400, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND child =
        CreateWindowExA(0, "Recording", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, dialog, nullptr, nullptr, nullptr);
    struct Case {
        const char* where;
        HWND window;
        int x, y;  // on the screen
        LRESULT hit;
    } cases[] = {
        {"caption", dialog, 150, 110, HTCAPTION},
        {"caption's first pixel inside the frame", dialog, 103, 103, HTCAPTION},
        {"caption near its left end", dialog, 104, 103, HTCAPTION},
        {"frame at the top-left corner", dialog, 101, 101, HTBORDER},
        {"frame at the bottom-right corner", dialog, 398, 298, HTBORDER},
        {"client area", dialog, 150, 140, HTCLIENT},
        {"outside", dialog, 405, 305, HTNOWHERE},
        {"frameless window", plain, 500, 400, HTCLIENT},
        {"beside the frameless window", plain, 499, 400, HTNOWHERE},
        {"child control", child, standin::ClientOriginOnScreen(child).x, standin::ClientOriginOnScreen(child).y,
         HTCLIENT},
    };
    for (const Case& c : cases) {
        // Points go in lParam as screen coordinates packed by MAKELPARAM.
        EXPECT_EQ(SendMessageA(c.window, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.where;
    }
}

TEST_F(WindowMoving, DraggingTheCaptionMovesTheWindowThroughTheMoveLoop) {
    HWND dialog = Dialog();
    // The press at (150, 110) followed by moves to (160, 115) and (190, 140) shifts the window by
    // (40, 30). It goes from (100, 100) to (140, 130), keeping its 300 x 200 size. Each of the two
    // moves gives a WM_MOVING and WM_MOVE pair.
    ASSERT_TRUE(
        Drive({PointerTo(150, 110), LeftButton(true), PointerTo(160, 115), PointerTo(190, 140), LeftButton(false)}));
    RECT now = Where(dialog);
    EXPECT_EQ(now.left, 140);
    EXPECT_EQ(now.top, 130);
    EXPECT_EQ(now.right - now.left, 300);
    EXPECT_EQ(now.bottom - now.top, 200);
    // The platform's order; the pointer's own messages stay with the loop.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_MOVE,
                                             WM_MOVING, WM_MOVE, WM_CAPTURECHANGED, WM_EXITSIZEMOVE}));
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(SC_MOVE | HTCAPTION));
    EXPECT_EQ(seen[1].lParam, MAKELPARAM(150, 110));
    POINT client = standin::ClientOriginOnScreen(dialog);
    // seen[6] is the second WM_MOVE. Entries 0 to 2 start the move, 3 and 4 are the first pair,
    // and 5 and 6 the second.
    EXPECT_EQ(seen[6].lParam, MAKELPARAM(client.x, client.y)) << "WM_MOVE tells the client area's new place";
    // The move loop must give capture back when it ends.
    EXPECT_EQ(standin::CaptureWindow(), nullptr);
}

TEST_F(WindowMoving, WhereADragEnds) {
    struct Case {
        const char* name;
        std::deque<std::function<void()>> gestures;
        LONG left, top;
    } cases[] = {
        {"a press without a move leaves it", {PointerTo(150, 110), LeftButton(true), LeftButton(false)}, 100, 100},
        // The pointer stops at the screen's edge, so the caption point it holds stays on the
        // screen and can be grabbed again.
        {"past the bottom-left corner",
         {PointerTo(150, 110), LeftButton(true), PointerTo(-300, 900), LeftButton(false)},
         100 + (0 - 150),
         100 + (TestScreenHeight - 1 - 110)},
        {"past the top-right corner",
         {PointerTo(150, 110), LeftButton(true), PointerTo(2000, -50), LeftButton(false)},
         100 + (TestScreenWidth - 1 - 150),
         100 - 110},
        {"Escape puts it back",
         {PointerTo(150, 110), LeftButton(true), PointerTo(250, 210), Key(VK_ESCAPE), LeftButton(false)},
         100,
         100},
        {"Enter ends the move at once",
         {PointerTo(150, 110), LeftButton(true), PointerTo(250, 210), Key(VK_RETURN), PointerTo(300, 300),
          LeftButton(false)},
         200,
         200},
        {"a press on the client area moves nothing",
         {PointerTo(150, 140), LeftButton(true), PointerTo(250, 240), LeftButton(false)},
         100,
         100},
    };
    // The cases are not const because each one's gestures are moved into Drive.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = Dialog();
        EXPECT_TRUE(Drive(std::move(c.gestures)));
        RECT now = Where(dialog);
        EXPECT_EQ(now.left, c.left);
        EXPECT_EQ(now.top, c.top);
        EXPECT_EQ(standin::CaptureWindow(), nullptr);
        // Each case destroys its dialog, so the next one starts with a single fresh dialog at
        // (100, 100).
        DestroyWindow(dialog);
        int code = 0;
        support::TakeQuit(code);
    }
}

}  // namespace
