/*
 * Answers the display's questions about other programs' X windows, turning our handles into X
 * window numbers with AsXId and refusing any window that is one of our mirrors. Each server call
 * runs under an ErrorTrap, so a window that has vanished yields false or null instead of an X
 * error. Find looks only at direct children of the root.
 */
#include "platform/linux/display/x11_foreign_windows.h"

#include <X11/Xatom.h>

#include <string>

#include "platform/linux/display/x11_connection.h"

namespace standin::x11 {

namespace {

// Lowers ASCII letters only; other bytes stay as they are, so class names compare
// case-insensitively only in ASCII.
std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

bool ForeignWindows::Exists(HWND window) const {
    int width = 0;
    int height = 0;
    return ClientSize(window, width, height);
}

bool ForeignWindows::ClientSize(HWND window, int& width, int& height) const {
    XId xwindow = 0;
    if (!AsXId(window, xwindow) || mirrors_.Owns(xwindow)) {
        return false;
    }
    XWindowAttributes attributes{};
    ErrorTrap trap(server_.display);
    // Both checks are needed: the call returns 0 on failure, and the trap catches an error the
    // server reports for a bad window.
    if (XGetWindowAttributes(server_.display, xwindow, &attributes) == 0 || trap.Failed()) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

HWND ForeignWindows::Find(const char* className, const char* title) const {
    ErrorTrap trap(server_.display);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(server_.display, server_.root, &root, &parent, &children, &count) == 0) {
        return nullptr;
    }
    HWND found = nullptr;
    // Stops at the first match; XQueryTree lists children bottom-most first, so the lowest
    // matching window in the stacking order wins.
    for (unsigned i = 0; i < count && found == nullptr; ++i) {
        ::Window candidate = children[i];
        if (mirrors_.Owns(candidate)) {
            continue;
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        // Reads at most 64 long units of the class property as STRING; a window without it is
        // skipped.
        if (XGetWindowProperty(server_.display, candidate, server_.atoms.windowClass, 0, 64, False, XA_STRING, &type,
                               &format, &items, &after, &value) != Success ||
            value == nullptr) {
            continue;
        }
        std::string windowClass(reinterpret_cast<char*>(value), items);
        XFree(value);
        if (className != nullptr && LowerCase(windowClass) != LowerCase(className)) {
            continue;
        }
        char* name = nullptr;
        // A window with no name matches only when no title was asked for.
        if (XFetchName(server_.display, candidate, &name) == 0 || name == nullptr) {
            if (title == nullptr) {
                found = AsHandle(candidate);
            }
            continue;
        }
        bool titleMatches = title == nullptr || std::string(name) == title;
        XFree(name);
        if (titleMatches) {
            found = AsHandle(candidate);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool ForeignWindows::Raise(HWND window) const {
    XId xwindow = 0;
    // Exists rejects our mirrors and windows that are gone before anything is raised.
    if (!Exists(window) || !AsXId(window, xwindow)) {
        return false;
    }
    ErrorTrap trap(server_.display);
    XRaiseWindow(server_.display, xwindow);
    // A window manager raises and focuses a managed window when asked this way.
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = xwindow;
    activate.xclient.message_type = server_.atoms.activeWindow;
    activate.xclient.format = 32;
    activate.xclient.data.l[0] = 2;  // asked for by a pager-like tool, on the user's behalf
    activate.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the substructure masks, where a window manager listens for such
    // requests. Only an error caught by the trap makes this false; whether a window manager acted
    // is not known.
    XSendEvent(server_.display, server_.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &activate);
    return !trap.Failed();
}

}  // namespace standin::x11
