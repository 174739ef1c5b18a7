// The platform's default handling of the messages that windows pass on.
#include <algorithm>
#include <cstring>

#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/window/non_client.h"
#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace {

using standin::Window;

// Destroys the window outright; a window that wants to refuse closing must handle WM_CLOSE itself
// and not pass it on.
LRESULT OnClose(HWND window) {
    DestroyWindow(window);
    return 0;
}

LRESULT OnPaint(HWND window) {
    Window* record = standin::WindowManager().windows.Find(window);
    // The flag is cleared before sending, so the erase is asked for once per invalidation that set
    // it.
    if (record != nullptr && record->needsErase) {
        record->needsErase = false;
        HDC surface = GetDC(window);
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface), 0);
        ReleaseDC(window, surface);
    }
    // Validating clears the pending paint, so a window that leaves WM_PAINT to this procedure is
    // not asked to paint again at once.
    standin::ValidateWindow(window);
    return 0;
}

LRESULT OnEraseBackground(HWND window, HDC surface) {
    Window* record = standin::WindowManager().windows.Find(window);
    // Returns 0 when there is nothing to erase with, and 1 when the client area was filled with
    // the class brush; with no device context in wParam it borrows and releases the window's own.
    if (record == nullptr || record->windowClass->background == nullptr) {
        return 0;
    }
    RECT client{};
    GetClientRect(window, &client);
    HDC target = surface != nullptr ? surface : GetDC(window);
    FillRect(target, &client, record->windowClass->background);
    if (surface == nullptr) {
        ReleaseDC(window, target);
    }
    return 1;
}

LRESULT OnSetText(HWND window, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    // A null text sets the empty string; the message always reports success.
    standin::SetWindowTextDirect(window, text != nullptr ? text : "");
    return TRUE;
}

LRESULT OnGetText(HWND window, WPARAM limit, LPARAM lParam) {
    char* buffer = reinterpret_cast<char*>(lParam);
    if (buffer == nullptr || limit == 0) {
        return 0;
    }
    std::string text = standin::WindowText(window);
    // `limit` counts the terminating zero: a limit of 5 with the text "Screen" copies "Scre" and
    // returns 4.
    std::size_t length = std::min<std::size_t>(text.size(), limit - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<LRESULT>(length);
}

POINT ScreenPoint(LPARAM lParam) {
    // The cast through short sign-extends, so points left of or above the screen origin come out
    // negative: a low word of 0xFFFF gives x = -1.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

LRESULT OnSystemCommand(HWND window, WPARAM command, LPARAM lParam) {
    // The mask drops the low four bits, which WM_SYSCOMMAND keeps for the system, so SC_MOVE |
    // HTCAPTION from a caption press still matches SC_MOVE.
    if ((command & 0xFFF0) == SC_CLOSE) {
        SendMessageA(window, WM_CLOSE, 0, 0);
    } else if ((command & 0xFFF0) == SC_MOVE) {
        standin::RunMoveLoop(window, ScreenPoint(lParam));
    }
    return 0;
}

// A press on the caption starts the move loop, as the system menu's Move command would.
LRESULT OnNonClientButtonDown(HWND window, WPARAM hit, LPARAM lParam) {
    if (hit == HTCAPTION) {
        SendMessageA(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
    }
    return 0;
}

LRESULT OnSystemKeyDown(HWND window, WPARAM key) {
    // Alt+F4 arrives as WM_SYSKEYDOWN with VK_F4 and travels SC_CLOSE, then WM_CLOSE, then
    // OnClose.
    if (key == VK_F4) {
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return 0;
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // TRUE lets window creation go on.
            return TRUE;
        case WM_CLOSE:
            return OnClose(window);
        case WM_PAINT:
            return OnPaint(window);
        case WM_ERASEBKGND:
            return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
        case WM_SETTEXT:
            return OnSetText(window, lParam);
        case WM_GETTEXT:
            return OnGetText(window, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(standin::WindowText(window).size());
        case WM_SYSCOMMAND:
            return OnSystemCommand(window, wParam, lParam);
        case WM_NCHITTEST:
            return standin::NonClientHitTest(window, ScreenPoint(lParam));
        case WM_NCLBUTTONDOWN:
            return OnNonClientButtonDown(window, wParam, lParam);
        case WM_SYSKEYDOWN:
            return OnSystemKeyDown(window, wParam);
        case WM_MOUSEACTIVATE:
            return 1;  // MA_ACTIVATE
        // Every message not listed gets 0.
        default:
            return 0;
    }
}
