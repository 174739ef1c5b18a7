// Start here for displays: what the window manager needs from whatever shows its windows
// and brings in input. The headless display keeps the screen in memory and takes its input
// from a script; the X11 display shows real windows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace standin {

class Clock;
class PixelStore;

class Display {
public:
    virtual ~Display() = default;

    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;

    // Called when the thread has nothing to do: waits until input arrives (handed to the
    // window manager's Inject* functions) or until the clock reaches `deadline`, whichever is
    // first. No deadline: wait for input only.
    virtual void WaitForInput(std::optional<std::uint64_t> deadline) = 0;
    // Takes in input that has already arrived, without waiting.
    virtual void PollInput() {}
    // Called before waiting: shows what the windows drew since the last call.
    virtual void Present() {}

    // Windows of other programs that may serve as a preview's parent.
    virtual bool IsForeignWindow(HWND window) const = 0;
    virtual bool ForeignClientSize(HWND window, int& width, int& height) const = 0;
    virtual bool PostToForeignWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // A full-screen saver of another process with this class and title, if the display can
    // see other processes' windows.
    virtual HWND FindForeignWindow(const char* /*className*/, const char* /*title*/) { return nullptr; }
    virtual bool RaiseForeignWindow(HWND /*window*/) { return false; }
    // The window that stands for the whole screen, where a display has one (-root runs there).
    virtual std::optional<std::uint32_t> RootWindowNumber() const { return std::nullopt; }

    // Life of the system's own windows, for displays that mirror them.
    virtual void WindowCreated(HWND /*window*/) {}
    virtual void WindowDestroyed(HWND /*window*/) {}
    virtual void WindowChanged(HWND /*window*/) {}  // shown, hidden, moved, retitled, raised
    virtual void PointerHidden(bool /*hidden*/) {}
    // Where the pixels of a window shown on its own (top-level, or in another program's
    // window) are kept; null for the heap.
    virtual std::shared_ptr<PixelStore> WindowPixelStore() { return nullptr; }
};

struct DisplayChoice {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Display> display;
};

// Picks the display that GLIMMERKINS_DISPLAY (or DISPLAY) asks for, with the clock it runs
// on. On a refused choice it says why on stderr and ends the process with status 2.
DisplayChoice MakeDisplay();

}  // namespace standin
