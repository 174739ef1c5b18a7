#include "host/dismissal_filter.h"

#include "host/password_hooks.h"
#include "host/saver_host_state.h"

namespace {

void RequestClose(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
}

// |a - b| without signed overflow: the difference of two 32-bit coordinates always fits
// in 32 unsigned bits.
DWORD Distance(LONG a, LONG b) {
    return a >= b ? static_cast<DWORD>(a) - static_cast<DWORD>(b) : static_cast<DWORD>(b) - static_cast<DWORD>(a);
}

// Summed over both axes. The sum saturates instead of wrapping, so that no movement, however
// far, can come out as a small one.
DWORD Travel(const POINT& from, const POINT& to) {
    const DWORD dx = Distance(to.x, from.x);
    const DWORD dy = Distance(to.y, from.y);
    return dx > 0xFFFFFFFFu - dy ? 0xFFFFFFFFu : dx + dy;
}

LRESULT OnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!SaverHostState.isWindows95Family || ConfirmClose(window)) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Refused: travel counts afresh from where the pointer is now.
    GetCursorPos(&SaverHostState.cursorBaseline);
    return 0;
}

LRESULT OnAskPassword(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!SaverHostState.isWindows95Family) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (SaverHostState.verifier == nullptr) {
        return 1;
    }
    return SaverHostState.verifier(window);
}

LRESULT OnActivateApp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wParam == 0) {
        RequestClose(window);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnShowWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wParam != 0) {
        SetCursor(nullptr);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnSetCursor(HWND, UINT, WPARAM, LPARAM) {
    SetCursor(nullptr);
    return 1;
}

LRESULT OnPress(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RequestClose(window);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The position is read now, not taken from lParam, and compared with the baseline, so that
// small movements add up.
LRESULT OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT now{};
    GetCursorPos(&now);
    if (Travel(SaverHostState.cursorBaseline, now) > SaverHostState.moveThreshold) {
        RequestClose(window);
        SaverHostState.cursorBaseline = now;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT JudgeInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATEAPP:
            return OnActivateApp(window, message, wParam, lParam);
        case WM_SHOWWINDOW:
            return OnShowWindow(window, message, wParam, lParam);
        case WM_SETCURSOR:
            return OnSetCursor(window, message, wParam, lParam);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            return OnPress(window, message, wParam, lParam);
        case WM_MOUSEMOVE:
            return OnMouseMove(window, message, wParam, lParam);
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT DismissalFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A preview is never closed by input, and after approval nothing more is judged.
    if (SaverHostState.isPreview || SaverHostState.closeApproved) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
        case WM_CLOSE:
            return OnClose(window, message, wParam, lParam);
        case WM_APP:
            return OnAskPassword(window, message, wParam, lParam);
        default:
            break;
    }
    // No input is judged while the user is being asked for the password.
    if (SaverHostState.askInProgress) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return JudgeInput(window, message, wParam, lParam);
}
