// Other programs' X windows: a preview's host, and a running saver of ours in another process.
// Our handles for them are their X window numbers.
#pragma once

#include <X11/Xlib.h>

#include "platform/linux/display/x11_mirrors.h"
#include "platform/linux/display/x11_server.h"
#include "platform/platform.h"

namespace standin::x11 {

class ForeignWindows {
public:
    ForeignWindows(const Server& server, const Mirrors& mirrors) : server_(server), mirrors_(mirrors) {}

    // A live X window that is not one of our mirrors.
    bool Exists(HWND window) const;
    bool ClientSize(HWND window, int& width, int& height) const;
    // A top-level X window of another process marked with our class property and this title.
    HWND Find(const char* className, const char* title) const;
    // Raises it, and asks a window manager to activate it.
    bool Raise(HWND window) const;

private:
    const Server& server_;
    const Mirrors& mirrors_;
};

}  // namespace standin::x11
