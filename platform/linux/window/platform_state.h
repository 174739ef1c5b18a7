// The single accessor the displays used before the window manager's state was split by
// concern. Kept only until the displays reach the window manager through its view interface.
#pragma once

#include "platform/linux/system/clock.h"
#include "platform/linux/window/display.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

class PlatformState {
public:
    Clock& clock() { return SystemClock(); }
    Display& display() { return CurrentDisplay(); }
    WindowTable& windows() { return WindowManager().windows; }
    MessageQueue& queue() { return WindowManager().queue; }
    TimerTable& timers() { return WindowManager().timers; }
    PointerState& pointer() { return WindowManager().pointer; }
    FocusState& focus() { return WindowManager().focus; }
};

inline PlatformState Platform() {
    return {};
}

}  // namespace standin
