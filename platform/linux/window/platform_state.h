// Start here for the stand-in: the one process-wide state it models (the platform's view of
// this process's single thread), made on first use and holding each concern's object.
#pragma once

#include <memory>

#include "platform/linux/window/display.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/window/message_queue.h"
#include "platform/linux/window/timer_table.h"
#include "platform/linux/window/window_table.h"

namespace standin {

struct PointerState {
    POINT position{0, 0};
    HCURSOR cursor = nullptr;
};

struct FocusState {
    HWND active = nullptr;   // the active top-level window of ours
    HWND focus = nullptr;    // the window that receives key input
    HWND capture = nullptr;  // the window that receives pointer input while set
    bool applicationActive = false;
};

class PlatformState {
public:
    PlatformState();
    Clock& clock() { return *clock_; }
    Display& display() { return *display_; }
    // Tests only: a display of their own making, to show how the loop treats it.
    void ReplaceDisplay(std::unique_ptr<Display> display) { display_ = std::move(display); }
    WindowTable& windows() { return windows_; }
    MessageQueue& queue() { return queue_; }
    TimerTable& timers() { return timers_; }
    PointerState& pointer() { return pointer_; }
    FocusState& focus() { return focus_; }

private:
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Display> display_;
    WindowTable windows_;
    MessageQueue queue_;
    TimerTable timers_;
    PointerState pointer_;
    FocusState focus_;
};

PlatformState& Platform();

}  // namespace standin
