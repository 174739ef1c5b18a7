// What the parts of the X11 display share about the server: the connection's display, the
// visual we draw with, whether pictures go through shared memory, and the atoms we use.
#pragma once

#include <X11/Xlib.h>

namespace standin::x11 {

struct Atoms {
    Atom windowClass = 0;  // _GLIMMERKINS_CLASS: finds a running saver of ours
    Atom name = 0;         // _NET_WM_NAME
    Atom utf8 = 0;
    Atom motifHints = 0;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    Atom activeWindow = 0;
};

struct Server {
    ::Display* display = nullptr;
    ::Window root = 0;
    int screen = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool sharedMemory = false;
    int completionEvent = -1;  // MIT-SHM's completion event, -1 without shared memory
    // Where the platform's screen (the primary monitor) starts on the X screen: our top-level
    // windows are placed, and the pointer is reported, relative to it.
    int originX = 0;
    int originY = 0;
    Atoms atoms;
};

}  // namespace standin::x11
