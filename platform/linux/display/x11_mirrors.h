// The X windows that show our windows: one for each top-level window of ours and for each
// preview inside another program's window, brought in line with the window manager's view
// of them (place, title, visibility, stacking, focus), and the keyboard and pointer grabs of
// the full-screen saver.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/display/x11_decisions.h"
#include "platform/linux/display/x11_grabs.h"
#include "platform/linux/display/x11_image.h"
#include "platform/linux/display/x11_server.h"
#include "platform/linux/system/clock.h"

namespace standin::x11 {

struct Mirror {
    MirrorKind kind = MirrorKind::Dialog;
    ::Window xwindow = 0;              // 0 until first shown
    ::Window xparent = 0;              // the root, or the preview host's window
    RECT placed{};                     // geometry last given to the server
    std::optional<std::string> title;  // title last given to the server
    std::uint64_t stacking = 0;        // the window's stacking when last restacked
    bool mapped = false;               // asked to be shown
    bool viewable = false;             // the server says it is shown
    bool focused = false;              // the keyboard focus was given to it
    bool changed = true;               // geometry, title, visibility or stacking to bring over
    bool wholeDamage = true;           // the whole picture must go out again
    bool grabbed = false;              // the grabs are wanted for it (the full-screen saver)
    std::unique_ptr<Image> image;

    MirrorPlace place() const { return MirrorPlace{kind, xwindow, xparent}; }
};

class Mirrors {
public:
    Mirrors(const Server& server, Clock& clock, DeferredWork& deferred);
    ~Mirrors();
    Mirrors(const Mirrors&) = delete;
    Mirrors& operator=(const Mirrors&) = delete;

    void Add(HWND window, MirrorKind kind, ::Window xparent);
    void Remove(HWND window);
    Mirror* Find(HWND window);
    // The mirror whose X window this is, and its window of ours.
    Mirror* OfXWindow(::Window xwindow, HWND* window = nullptr);
    bool Owns(::Window xwindow) const;
    std::map<HWND, Mirror>& all() { return mirrors_; }
    const std::map<HWND, Mirror>& all() const { return mirrors_; }

    // The window changed (shown, hidden, moved, retitled, raised, activated).
    void WindowChanged(HWND window);
    // Brings one mirror in line with its window: creates, places, titles, maps, grabs,
    // restacks and focuses its X window as needed.
    void Sync(HWND window, Mirror& mirror);
    void SetPointerHidden(bool hidden);
    // The platform's screen now starts elsewhere on the X screen: every top-level mirror is
    // placed again.
    void ScreenMoved();
    // The full-screen saver while it is shown (it covers the other monitors too), else null.
    HWND FullScreenWindow() const;

    // The full-screen saver's grabs: tried again when due; false when a locking run could
    // not have both in time and must not start.
    bool RetryGrabs();
    std::optional<std::uint64_t> grabRetryAt() const { return grabs_.retryAt(); }
    const char* GrabsMissing() const { return grabs_.Missing(); }
    // A run that asks for a password before it ends takes input only while it holds both.
    bool InputAllowed() const;
    // Takes the full-screen saver's window off the screen (a run that must not start).
    void RemoveFullScreen();
    // Another window may have come above the full-screen saver. Noted for each event and
    // looked into once the events at hand are read, and at most once a frame: a client that
    // raises its window in a loop costs the stacking order's look and our raise a frame,
    // not one for each of its raises.
    void NoteStackingNews() { stackingNews_ = true; }
    // After news, when a look is due: if another window is above the full-screen saver, ours
    // go back on top.
    void KeepOnTop();
    // When news waits for its look, the time the waiting loop must wake for it.
    std::optional<std::uint64_t> keepOnTopAt() const;

    // What the server reported.
    void Exposed(::Window xwindow);
    void Mapped(::Window xwindow);
    void Unmapped(::Window xwindow);
    void Destroyed(::Window gone);
    void Configured(const XConfigureEvent& configure);
    void FocusNowAt(::Window focus);
    // A completion event: the server has read the puts from `segment` up to request `serial`.
    void PictureRead(ShmSeg segment, unsigned long serial);

private:
    bool CreateXWindow(HWND window, const WindowView& view, Mirror& mirror);
    void DescribeToWindowManager(HWND window, const WindowView& view, const Mirror& mirror);
    void Place(const RECT& rect, Mirror& mirror);
    // Where a window at `rect` goes in its X parent.
    POINT OnServer(const Mirror& mirror, const RECT& rect) const;
    void SetTitle(const Mirror& mirror, const std::string& title);
    void Restack();
    void RaiseOwnedAbove(HWND owner);
    void WatchStacking(bool on);
    static bool Locking();
    void Ungrab(Mirror& mirror);
    void DestroyXWindow(Mirror& mirror);
    Cursor PointerCursor();
    Cursor InvisibleCursor();

    const Server& server_;
    Clock& clock_;
    DeferredWork& deferred_;
    std::map<HWND, Mirror> mirrors_;
    Cursor invisible_ = 0;
    bool pointerHidden_ = false;
    Grabs grabs_;
    bool watchingStacking_ = false;
    bool stackingNews_ = false;
    std::optional<std::uint64_t> lastStackingLook_;
};

}  // namespace standin::x11
