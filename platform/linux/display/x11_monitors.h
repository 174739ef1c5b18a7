// The monitors of the X screen: what RandR and Xinerama say about them, news of their
// changes, and the plain black windows that cover every monitor but the primary one while
// the full-screen saver runs.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

#include "platform/linux/display/x11_monitor_layout.h"
#include "platform/linux/display/x11_server.h"

namespace standin::x11 {

class MonitorWatch {
public:
    // Asks the server for news of monitor changes, when it has RandR.
    explicit MonitorWatch(const Server& server);
    MonitorLayout Read() const;
    // Whether the event is news of a change: RandR's, or the root's reconfiguration (Xlib's
    // idea of the screen is brought up to date with RandR's).
    bool IsChange(XEvent& event) const;

private:
    void ReadMonitors(RROutput primaryOutput, MonitorLayout& layout) const;

    const Server& server_;
    int randrEvent_ = -1;         // RandR's first event number, -1 without RandR
    bool randrOutputs_ = false;   // RandR 1.2: CRTCs and outputs
    bool randrMonitors_ = false;  // RandR 1.5: monitors
    bool xinerama_ = false;
};

class BlackCovers {
public:
    explicit BlackCovers(const Server& server) : server_(server) {}
    ~BlackCovers() { Hide(); }
    BlackCovers(const BlackCovers&) = delete;
    BlackCovers& operator=(const BlackCovers&) = delete;

    // Covers `rects` (X screen coordinates), just below `saver`; the same rectangles as
    // shown already are left as they are.
    void Show(const std::vector<RECT>& rects, ::Window saver);
    void Hide();
    bool Owns(::Window xwindow) const;

private:
    const Server& server_;
    std::vector<RECT> shown_;
    std::vector<::Window> windows_;
};

}  // namespace standin::x11
