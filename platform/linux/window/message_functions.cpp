// The thread's message loop: posted messages first, then the quit request, then paints,
// and timers only when no paint is due, as the platform orders them.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/linux/system/clock.h"
#include "platform/linux/window/display.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/message_pump.h"
#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

namespace {

// A paint that its handler leaves unvalidated is offered again after one display frame, so
// that such a window repaints steadily without spinning the processor.
constexpr std::uint64_t PaintRetryInterval = 16;

bool WantsPaint(const Window& window) {
    return window.needsPaint && window.visible && !window.destroying;
}

bool PaintPending() {
    for (Window* window : WindowManager().windows.All()) {
        if (WantsPaint(*window)) {
            return true;
        }
    }
    return false;
}

Window* PaintDue(HWND windowFilter, std::uint64_t now) {
    for (Window* window : WindowManager().windows.All()) {
        if (WantsPaint(*window) && window->paintRetryAt <= now &&
            (windowFilter == nullptr || window->handle == windowFilter) && IsWindowVisible(window->handle)) {
            return window;
        }
    }
    return nullptr;
}

// After a window's procedure has had WM_PAINT: a window it left invalid with its erase still
// owed is erased now, as the platform does, so that the next paint finds it measured; and its
// paint comes again only after a pause, so that a window that never validates does not spin.
void FinishPaintMessage(HWND handle) {
    Window* painted = WindowManager().windows.Find(handle);
    if (painted != nullptr && painted->needsPaint && painted->needsErase) {
        painted->needsErase = false;
        HDC surface = GetDC(handle);
        SendMessageA(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface), 0);
        ReleaseDC(handle, surface);
        painted = WindowManager().windows.Find(handle);
    }
    if (painted != nullptr && painted->needsPaint) {
        painted->paintRetryAt = SystemClock().Now() + PaintRetryInterval;
    }
    CurrentDisplay().WindowChanged(handle);
}

}  // namespace

std::optional<MSG> TakeMessage(const MessageFilter& filter, bool remove) {
    WindowManagerState& state = WindowManager();
    if (std::optional<MSG> posted = state.queue.Take(filter, remove)) {
        return posted;
    }
    if (state.queue.QuitPending() && filter.MatchesNumber(WM_QUIT)) {
        int code = remove ? state.queue.TakeQuit() : 0;
        return MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(code), 0);
    }
    std::uint64_t now = SystemClock().Now();
    if (filter.MatchesNumber(WM_PAINT)) {
        if (Window* window = PaintDue(filter.window, now)) {
            return MakeMessage(window->handle, WM_PAINT, 0, 0);
        }
    }
    if (filter.MatchesNumber(WM_TIMER) && !PaintPending()) {
        if (Timer* timer = state.timers.FirstDue(now, filter.window)) {
            MSG msg = MakeMessage(timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->procedure));
            if (remove) {
                TimerTable::Reschedule(*timer, now);
            }
            return msg;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> NextDeadline() {
    WindowManagerState& state = WindowManager();
    if (PaintPending()) {
        std::optional<std::uint64_t> retry;
        for (Window* window : state.windows.All()) {
            if (WantsPaint(*window)) {
                retry = std::min(retry.value_or(window->paintRetryAt), window->paintRetryAt);
            }
        }
        return retry;
    }
    return state.timers.NextDue();
}

int DispatchPendingMessages() {
    int handled = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            WindowManager().queue.PostQuit(static_cast<int>(msg.wParam));  // leave it for the loop
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++handled;
    }
    return handled;
}

}  // namespace standin

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    if (msg == nullptr || (window != nullptr && !IsWindow(window))) {
        return -1;
    }
    standin::MessageFilter filter{window, filterMin, filterMax};
    for (;;) {
        standin::CurrentDisplay().PollInput();
        if (std::optional<MSG> next = standin::TakeMessage(filter, true)) {
            *msg = *next;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Presenting can end a preview whose host has gone, which posts the quit: look again
        // before waiting, or the thread would sleep on a message it already has.
        standin::CurrentDisplay().Present();
        if (std::optional<MSG> next = standin::TakeMessage(filter, true)) {
            *msg = *next;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        standin::CurrentDisplay().WaitForInput(standin::NextDeadline());
    }
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) {
        return FALSE;
    }
    standin::CurrentDisplay().PollInput();
    standin::MessageFilter filter{window, filterMin, filterMax};
    if (std::optional<MSG> next = standin::TakeMessage(filter, (removeFlags & PM_REMOVE) != 0)) {
        *msg = *next;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    standin::WindowManagerState& state = standin::WindowManager();
    if (window != nullptr && state.windows.Find(window) == nullptr) {
        if (standin::CurrentDisplay().IsForeignWindow(window)) {
            return standin::CurrentDisplay().PostToForeignWindow(window, message, wParam, lParam) ? TRUE : FALSE;
        }
        return FALSE;
    }
    state.queue.Post(standin::MakeMessage(window, message, wParam, lParam));
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    standin::Window* target = standin::WindowManager().windows.Find(window);
    if (target == nullptr || target->procedure == nullptr) {
        return 0;  // other programs' windows answer nothing here
    }
    return target->procedure(window, message, wParam, lParam);
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    // Keys that stand for a character produce WM_CHAR: the one the display says the press
    // typed, or else the one a US layout gives without shift.
    UINT key = static_cast<UINT>(msg->wParam);
    int character = 0;
    if (!standin::TakeTypedCharacter(key, character)) {
        if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) {
            character = static_cast<int>(key);
        } else if (key >= '0' && key <= '9') {
            character = static_cast<int>(key);
        } else if (key >= 'A' && key <= 'Z') {
            character = static_cast<int>(key - 'A' + 'a');
        }
    }
    if (character == 0) {
        return FALSE;
    }
    PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(character),
                 msg->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    // A timer with its own procedure runs it, whether or not it belongs to a window.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        procedure(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    standin::Window* target = standin::WindowManager().windows.Find(msg->hwnd);
    if (target == nullptr) {
        return 0;
    }
    LRESULT result = target->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        standin::FinishPaintMessage(msg->hwnd);
    }
    return result;
}

void WINAPI PostQuitMessage(int exitCode) {
    standin::WindowManager().queue.PostQuit(exitCode);
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    if (window != nullptr && standin::WindowManager().windows.Find(window) == nullptr) {
        return 0;
    }
    return standin::WindowManager().timers.Set(window, id, elapse, timerProc, standin::SystemClock().Now());
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    return standin::WindowManager().timers.Kill(window, id) ? TRUE : FALSE;
}
