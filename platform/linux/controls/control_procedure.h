// The window procedure every control class shares. A control keeps one state object in its
// window's user-data slot from WM_NCCREATE to WM_NCDESTROY; in between, each message goes to
// the handler its class lists for it, and the rest to DefWindowProcA.
#pragma once

#include <memory>

#include "platform/linux/window/window_internals.h"
#include "platform/platform.h"

namespace standin {

template <typename State>
using ControlHandler = LRESULT (*)(HWND window, State& state, WPARAM wParam, LPARAM lParam);

// One row of a control class's handler table.
template <typename State>
struct ControlMessage {
    UINT message;
    ControlHandler<State> handle;
};

// The control's state object; null outside the span from WM_NCCREATE to WM_NCDESTROY.
template <typename State>
State* ControlState(HWND window) {
    return reinterpret_cast<State*>(WindowUserData(window));
}

// WM_ERASEBKGND for the controls: their painting covers every pixel, so there is nothing to erase.
template <typename State>
LRESULT PaintCoversBackground(HWND, State&, WPARAM, LPARAM) {
    return 1;
}

// The class procedure: `Handlers` is the class's table of ControlMessage<State> rows.
template <typename State, const auto& Handlers>
LRESULT CALLBACK ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE && WindowUserData(window) == 0) {
        SetWindowUserData(window, reinterpret_cast<LONG_PTR>(new State()));
    }
    State* state = ControlState<State>(window);
    if (state == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        std::unique_ptr<State> owned(state);
        SetWindowUserData(window, 0);
        return 0;
    }
    for (const ControlMessage<State>& row : Handlers) {
        if (row.message == message) {
            return row.handle(window, *state, wParam, lParam);
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace standin
