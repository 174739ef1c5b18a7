/*
 * Hit-tests a window's outer rectangle into client, caption, border or nowhere. It also drags a
 * top-level window with the pointer in a modal loop of its own. RunMoveLoop checks the window
 * first; MoveLoop then takes the capture and pulls messages through GetMessageA, placing the
 * window at its original rectangle shifted by the pointer's offset from the start point. The drag
 * ends on the button's release, on Return, on Escape (which puts the window back), on losing the
 * capture or when the window is destroyed. Every other message is translated and dispatched, so
 * the rest of the program keeps running during the drag.
 */
#include "platform/linux/window/non_client.h"

#include <algorithm>

#include "platform/linux/window/display.h"
#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

namespace {

constexpr WPARAM KeyStateLeftButton = 0x0001;  // MK_LBUTTON

bool Inside(int value, int low, int high) {
    return value >= low && value < high;
}

// The pointer cannot leave the screen, so the point of the caption it holds stays on it.
POINT OnScreen(POINT point) {
    Display& display = CurrentDisplay();
    // The upper bound is kept at zero or more, so clamp never gets a high below its low when the
    // display reports a zero size.
    return POINT{std::clamp<LONG>(point.x, 0, std::max(display.ScreenWidth() - 1, 0)),
                 std::clamp<LONG>(point.y, 0, std::max(display.ScreenHeight() - 1, 0))};
}

class MoveLoop {
public:
    // Each move is computed from this rectangle, not from the last one, so Escape can restore it
    // exactly.
    MoveLoop(HWND window, POINT start) : window_(window), start_(OnScreen(start)) { WindowRect(window, original_); }

    void Run() {
        SendMessageA(window_, WM_ENTERSIZEMOVE, 0, 0);
        SetCaptureWindow(window_);
        MSG msg{};
        while (Tracking()) {
            if (!GetMessageA(&msg, nullptr, 0, 0)) {
                // GetMessageA has taken the quit message, so it is posted again for the outer loop
                // to see.
                PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop further out
                break;
            }
            Handle(msg);
        }
        if (IsWindow(window_)) {
            // The capture is released only while this window still holds it; a capture taken by
            // another window stays put.
            if (CaptureWindow() == window_) {
                ReleaseCaptureWindow();
                SendMessageA(window_, WM_CAPTURECHANGED, 0, 0);
            }
            SendMessageA(window_, WM_EXITSIZEMOVE, 0, 0);
        }
    }

private:
    // Ends at the button's release, when the window is gone or something else took the
    // capture. A release that went to no window of ours ends it once the pointer messages
    // before it are followed.
    bool Tracking() const {
        if (done_ || !IsWindow(window_) || CaptureWindow() != window_) {
            return false;
        }
        MSG waiting{};
        return (WindowManager().pointer.buttons & KeyStateLeftButton) != 0 ||
               PeekMessageA(&waiting, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_NOREMOVE) ||
               PeekMessageA(&waiting, nullptr, WM_NCMOUSEMOVE, WM_NCLBUTTONUP, PM_NOREMOVE);
    }

    void Handle(const MSG& msg) {
        switch (msg.message) {
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
                // This uses the pointer stamped on the message when it was posted, so moves are
                // followed in the order they happened.
                Follow(msg.pt);
                return;
            case WM_LBUTTONUP:
            case WM_NCLBUTTONUP:
                Follow(msg.pt);
                done_ = true;
                return;
            case WM_KEYDOWN:
                OnKey(msg.wParam);
                return;
            case WM_KEYUP:
            case WM_CHAR:
                return;
            default:
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
        }
    }

    void OnKey(WPARAM key) {
        if (key == VK_ESCAPE) {
            MoveTo(original_);
            done_ = true;
        } else if (key == VK_RETURN) {
            done_ = true;
        }
    }

    void Follow(POINT pointer) {
        POINT at = OnScreen(pointer);
        // For example, a left edge of 100, a start x of 50 and a pointer at 80 give a left edge of
        // 130; the size is kept.
        RECT wanted{original_.left + at.x - start_.x, original_.top + at.y - start_.y,
                    original_.right + at.x - start_.x, original_.bottom + at.y - start_.y};
        RECT now{};
        // Only the position is compared, so a move that lands on the same place sends no
        // WM_MOVING.
        if (!WindowRect(window_, now) || (now.left == wanted.left && now.top == wanted.top)) {
            return;
        }
        // The window may still change where it goes.
        SendMessageA(window_, WM_MOVING, 0, reinterpret_cast<LPARAM>(&wanted));
        // This uses `wanted` as the WM_MOVING handler left it.
        MoveTo(wanted);
    }

    void MoveTo(const RECT& rect) {
        RECT now{};
        if (!IsWindow(window_) || !WindowRect(window_, now) ||
            (now.left == rect.left && now.top == rect.top && now.right == rect.right && now.bottom == rect.bottom)) {
            return;
        }
        MoveWindowTo(window_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        POINT client = ClientOriginOnScreen(window_);
        // WM_MOVE carries the new client origin on screen, cut to shorts.
        SendMessageA(window_, WM_MOVE, 0, MAKELPARAM(static_cast<short>(client.x), static_cast<short>(client.y)));
    }

    HWND window_;
    POINT start_;
    RECT original_{};
    bool done_ = false;
};

}  // namespace

LRESULT NonClientHitTest(HWND handle, POINT screen) {
    Window* window = WindowManager().windows.Find(handle);
    if (window == nullptr) {
        return HTNOWHERE;
    }
    POINT client = ClientOriginOnScreen(handle);
    // These are offsets from the window's outer top-left corner: the client origin minus the left
    // and top insets.
    int x = screen.x - (client.x - window->insets.left);
    int y = screen.y - (client.y - window->insets.top);
    int width = window->rect.right - window->rect.left;
    int height = window->rect.bottom - window->rect.top;
    const RECT& insets = window->insets;
    if (!Inside(x, 0, width) || !Inside(y, 0, height)) {
        return HTNOWHERE;
    }
    if (Inside(x, insets.left, width - insets.right) && Inside(y, insets.top, height - insets.bottom)) {
        return HTCLIENT;
    }
    bool captioned = (window->style & WS_CAPTION) == WS_CAPTION && !window->IsChild();
    // The caption band runs vertically from insets.left to insets.top. For example, with insets of
    // 4 on the left and 30 on top, y from 4 to 29 is the caption and y from 0 to 3 is the border.
    if (captioned && Inside(x, insets.left, width - insets.right) && Inside(y, insets.left, insets.top)) {
        return HTCAPTION;
    }
    // This covers the side and bottom frame, and the top frame of child windows and of windows
    // without WS_CAPTION.
    return HTBORDER;
}

void RunMoveLoop(HWND window, POINT start) {
    Window* record = WindowManager().windows.Find(window);
    // Only visible top-level windows of ours are dragged.
    if (record == nullptr || record->IsChild() || !record->visible) {
        return;
    }
    MoveLoop(window, start).Run();
}

}  // namespace standin
