// The X11 display's decisions that need no server: which kind of X window shows a window of
// ours, when a frame may go out, which of our windows end or move after the server reports a
// change, and the work left for after event handling. Kept apart so they can be tested
// without a server.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/linux/window/display_view.h"
#include "platform/platform.h"

namespace standin::x11 {

using XId = unsigned long;  // an X window number, as Xlib's Window

// FullScreen and Popup windows are placed by us alone (override-redirect); a Dialog is an
// ordinary top-level window that a window manager may look after; a Preview lives inside
// another program's X window.
enum class MirrorKind { FullScreen, Dialog, Popup, Preview };

// Our handles for other programs' windows are their X window numbers (the low 29 bits).
bool AsXId(HWND window, XId& xwindow);
HWND AsHandle(XId xwindow);

// None for a window drawn into its parent's picture (and for a child of a handle that is no
// X window).
std::optional<MirrorKind> MirrorKindOf(const WindowView& window, int screenWidth, int screenHeight);

// Pictures go out at most once per display refresh.
constexpr std::uint64_t FrameInterval = 16;

struct PresentDecision {
    bool now = false;                    // send the pictures now
    std::optional<std::uint64_t> dueAt;  // else wake up then to send them
    std::uint64_t nextAllowed = 0;       // the earliest time of the frame after this one
};
// `needed`: something changed since the last frame; `nextAllowed` as the last decision left it.
PresentDecision DecidePresent(bool needed, std::uint64_t now, std::uint64_t nextAllowed);
// The earlier of the caller's deadline and a frame that is due.
std::optional<std::uint64_t> WakeUpAt(std::optional<std::uint64_t> deadline, std::optional<std::uint64_t> presentDue);
// A frame held back by the refresh is sent when the caller next wakes, if that is at most this
// much later: a saver ticking every 10 ms then wakes once a tick, not once more for each frame,
// and the frame sent carries the newer tick.
constexpr std::uint64_t FrameWaitsForDeadline = FrameInterval / 2;
// When to wake the caller: for its deadline, or for a frame due well before it.
std::optional<std::uint64_t> CallerWakeUpAt(std::optional<std::uint64_t> deadline,
                                            std::optional<std::uint64_t> presentDue);

// Where a mirror is on the server, for the decisions below.
struct MirrorPlace {
    MirrorKind kind = MirrorKind::Dialog;
    XId xwindow = 0;  // 0 while it has none
    XId xparent = 0;  // the root, or a preview's host
};

struct DestroyOutcome {
    bool xwindowGone = false;  // the mirror's own X window went
    bool endWindow = false;    // the window of ours ends with it (a preview and its host)
};
DestroyOutcome AfterServerDestroy(const MirrorPlace& mirror, XId gone);

// A preview takes its host's size whenever the host is reconfigured.
std::optional<RECT> PreviewSizeAfterConfigure(const MirrorPlace& mirror, XId configured, int width, int height);
// A window manager may put a dialog elsewhere: we follow it so that the pointer hits what the
// screen shows. `placed` is what we last gave the server, `onServer` its origin there now.
std::optional<RECT> FollowMove(const RECT& placed, POINT onServer);

// Another client restacked one of our windows (a second saver raised the first): the windows
// it owns, directly or through others, must go back above it. `bottomFirst` is our top-level
// windows in our stacking order, each with its owner; the answer keeps that order.
std::vector<HWND> OwnedToRaiseAbove(HWND raised, const std::vector<std::pair<HWND, HWND>>& bottomFirst);

// Whether the keyboard focus events count: not the ones about moves within one window tree or
// the pointer's own focus, nor (for FocusIn) those of grabs.
bool FocusInCounts(int mode, int detail);
bool FocusOutCounts(int mode, int detail);
// After the focus left one of ours: whether it went to another program (which takes the
// activation) rather than back to the root while one window of ours replaces another.
bool FocusWentToAnotherProgram(XId focus, XId root, bool focusIsOurs);

// The full-screen saver's keyboard and pointer grabs. Another program may hold either for a
// while. A locking run (a password is asked before it ends) takes no input without both; when
// it has not had them within LockGrabPatience of its start it refuses to start, but once it
// has had them it never gives up the lock (ending would unlock the screen): it keeps trying.
// A plain run says after PlainGrabPatience that it runs without them and keeps trying now and
// then.
constexpr std::uint64_t GrabRetryInterval = 50;
constexpr std::uint64_t PlainGrabPatience = 1000;
constexpr std::uint64_t PlainGrabRetryInterval = 500;
constexpr std::uint64_t LockGrabPatience = 5000;

struct GrabDecision {
    enum class Next { Done, RetryLater, RefuseToLock } next = Next::Done;
    std::uint64_t retryAt = 0;        // RetryLater only
    bool noteRunningWithout = false;  // a plain run says once that it runs without
};
// `held`: both grabs are held; `heldBefore`: both were held at some time in this run;
// `wantedSince`: when they were first wanted (or lost); `noted`: the plain run's note was
// given already.
GrabDecision DecideGrab(bool locking, bool held, bool heldBefore, std::uint64_t now, std::uint64_t wantedSince,
                        bool noted);

// The screen's top-level windows, bottom first, as the server stacks them.
struct StackedWindow {
    XId xwindow = 0;
    bool ours = false;
    bool viewable = false;
};
// Whether a shown window of another program lies above `fullScreen` (which must be raised
// again). False when `fullScreen` is not among them.
bool OtherWindowAbove(const std::vector<StackedWindow>& bottomFirst, XId fullScreen);

// Work that calls back into the window manager (moving, ending windows), collected while the
// server's events are handled and done once that is over. Resizes go first in the order asked,
// then the windows to end, last asked first.
class DeferredWork {
public:
    struct Step {
        enum class What { Place, End } what;
        HWND window;
        RECT rect;  // Place only
    };
    void Place(HWND window, const RECT& rect) { toPlace_.emplace_back(window, rect); }
    void End(HWND window) { toEnd_.push_back(window); }
    // The window is gone: nothing more is done to it.
    void Forget(HWND window);
    bool Empty() const { return toPlace_.empty() && toEnd_.empty(); }
    // The next step, taken off the list; none when all is done. Called until none, since steps
    // may add or forget others.
    std::optional<Step> Next();

private:
    std::vector<std::pair<HWND, RECT>> toPlace_;
    std::vector<HWND> toEnd_;
};

}  // namespace standin::x11
