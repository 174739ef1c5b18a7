// Start here for the window manager: the state it models (the platform's view of this
// process's single thread), one record with each concern's object. The composition root
// (platform/linux/stand_in.cpp) owns the record and the display, and registers the built-in
// classes once at its start; the functions below reach them. Read next window_functions.cpp
// (windows and classes), message_functions.cpp (the loop), input.cpp (what displays hand in)
// and screen_composer.cpp (what they show).
#pragma once

#include <deque>

#include "platform/linux/window/message_queue.h"
#include "platform/linux/window/timer_table.h"
#include "platform/linux/window/window_table.h"
#include "platform/platform.h"

namespace standin {

class Display;

struct PointerState {
    POINT position{0, 0};
    HCURSOR cursor = nullptr;
    WPARAM buttons = 0;  // MK_ flags of the buttons held down
};

struct FocusState {
    HWND active = nullptr;   // the active top-level window of ours
    HWND focus = nullptr;    // the window that receives key input
    HWND capture = nullptr;  // the window that receives pointer input while set
    bool applicationActive = false;
};

// A key press whose key-down message waits to be translated, with the character it typed.
struct TypedKey {
    UINT virtualKey;
    unsigned char character;
};

struct WindowManagerState {
    WindowTable windows;
    MessageQueue queue;
    TimerTable timers;
    PointerState pointer;
    FocusState focus;
    std::deque<TypedKey> typedKeys;
};

WindowManagerState& WindowManager();
// The display that shows the windows and brings in input (see display.h).
Display& CurrentDisplay();

}  // namespace standin
