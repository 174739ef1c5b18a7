/*
 * Keeps one X window, a mirror, for each platform top-level window. Sync builds the mirror from a
 * WindowView snapshot: it creates, places, titles, maps, restacks and focuses the window as
 * needed. Handlers for server events (exposure, map, unmap, destroy, configure, focus,
 * shared-memory completion) update the Mirror records and set changed or wholeDamage on them.
 * deferred_ carries requests back to the platform windows, either to end them or to move them.
 * While a full-screen mirror is shown, grabs_ holds its grabs and the root is watched so that
 * KeepOnTop can raise our windows again, rate-limited by StackingLookGap.
 */
#include "platform/linux/display/x11_mirrors.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/linux/display/x11_connection.h"
#include "platform/linux/display/x11_grabs.h"
#include "platform/linux/drawing/text.h"
#include "platform/linux/system/screen_saver_running.h"

namespace standin::x11 {

namespace {

// Top-level mirrors take exposure, structure, key, button, motion and focus events; the two masks
// below are a subset and a superset of this set.
constexpr long TopLevelEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
// A preview only shows: input in it belongs to the program around it.
constexpr long PreviewEvents = ExposureMask | StructureNotifyMask;
// The full-screen saver also learns when something covers it.
constexpr long FullScreenEvents = TopLevelEvents | VisibilityChangeMask;
// The least time between two looks at the stacking order: about a frame at 60 Hz.
constexpr std::uint64_t StackingLookGap = 16;

// An inverted rect counts as 0 wide or high. Callers still ask the server for at least 1, because
// X refuses a zero-sized window.
int Width(const RECT& rect) {
    return std::max<int>(rect.right - rect.left, 0);
}
int Height(const RECT& rect) {
    return std::max<int>(rect.bottom - rect.top, 0);
}
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Titles are in the platform's ANSI code page; _NET_WM_NAME wants UTF-8.
std::string Utf8Of(const std::string& ansi) {
    // Each ANSI byte becomes one code point, which is encoded in one to three UTF-8 bytes: U+00E9
    // gives C3 A9, and U+20AC gives E2 82 AC.
    std::string utf8;
    for (unsigned char byte : ansi) {
        char32_t c = text::CodePointOf(byte);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace

Mirrors::Mirrors(const Server& server, Clock& clock, DeferredWork& deferred)
    : server_(server), clock_(clock), deferred_(deferred), grabs_(server, clock) {}

// DestroyXWindow also releases any grab that the full-screen mirror holds. The invisible cursor is
// freed last, and only if it was ever made.
Mirrors::~Mirrors() {
    for (auto& [window, mirror] : mirrors_) {
        DestroyXWindow(mirror);
    }
    mirrors_.clear();
    if (invisible_ != 0) {
        XFreeCursor(server_.display, invisible_);
    }
}

// Only the kind and the parent are recorded; no X window exists until Sync finds the window
// visible.
void Mirrors::Add(HWND window, MirrorKind kind, ::Window xparent) {
    Mirror mirror;
    mirror.kind = kind;
    mirror.xparent = xparent;
    mirrors_[window] = std::move(mirror);
}

void Mirrors::Remove(HWND window) {
    auto found = mirrors_.find(window);
    if (found != mirrors_.end()) {
        DestroyXWindow(found->second);
        mirrors_.erase(found);
    }
}

Mirror* Mirrors::Find(HWND window) {
    auto found = mirrors_.find(window);
    return found != mirrors_.end() ? &found->second : nullptr;
}

// Linear scan of every mirror. An xwindow of 0 means none has been created yet, so it never
// matches; `window` may be null when the handle is not wanted.
Mirror* Mirrors::OfXWindow(::Window xwindow, HWND* window) {
    for (auto& [handle, mirror] : mirrors_) {
        if (mirror.xwindow != 0 && mirror.xwindow == xwindow) {
            if (window != nullptr) {
                *window = handle;
            }
            return &mirror;
        }
    }
    return nullptr;
}

bool Mirrors::Owns(::Window xwindow) const {
    return std::any_of(mirrors_.begin(), mirrors_.end(), [xwindow](const auto& entry) {
        return entry.second.xwindow != 0 && entry.second.xwindow == xwindow;
    });
}

// Any change inside a window repaints its outermost mirror in full, but only a change to the
// outermost window itself asks for that mirror to be synced.
void Mirrors::WindowChanged(HWND window) {
    HWND outermost = OutermostOf(window);
    Mirror* mirror = Find(outermost);
    if (mirror == nullptr) {
        return;
    }
    mirror->wholeDamage = true;
    if (outermost == window) {
        mirror->changed = true;
    }
    // Activation moves between windows: the stacking and the focus may follow.
    for (auto& [handle, other] : mirrors_) {
        if (other.kind != MirrorKind::Preview) {
            other.changed = true;
        }
    }
}

void Mirrors::Sync(HWND window, Mirror& mirror) {
    // changed is cleared first, so a change noted while this Sync runs makes it run again.
    mirror.changed = false;
    std::optional<WindowView> view = ViewWindow(window);
    if (!view) {
        return;
    }
    if (!view->visible) {
        // The grab is released and mapped cleared before the UnmapNotify arrives, so Unmapped does
        // not mistake our own hiding for another program's and map the window again.
        if (mirror.mapped && mirror.xwindow != 0) {
            Ungrab(mirror);
            XUnmapWindow(server_.display, mirror.xwindow);
        }
        mirror.mapped = false;
        return;
    }
    // The X window is created lazily, on the first Sync that finds the window visible.
    if (mirror.xwindow == 0 && !CreateXWindow(window, *view, mirror)) {
        return;
    }
    if (!SameRect(view->rect, mirror.placed)) {
        Place(view->rect, mirror);
    }
    // An empty title, as after creation, forces the first send. Previews carry no title.
    if (mirror.kind != MirrorKind::Preview && (!mirror.title || *mirror.title != view->title)) {
        SetTitle(mirror, view->title);
        mirror.title = view->title;
    }
    if (!mirror.mapped) {
        // XMapRaised puts a newly shown mirror on top. Its stacking is recorded now so the check
        // below does not restack at once. A full-screen mirror starts wanting grabs and starts
        // watching the root.
        XMapRaised(server_.display, mirror.xwindow);
        mirror.mapped = true;
        mirror.stacking = view->stacking;
        mirror.wholeDamage = true;
        if (mirror.kind == MirrorKind::FullScreen) {
            mirror.grabbed = true;
            grabs_.Want(mirror.xwindow, PointerCursor(), Locking());
            WatchStacking(true);
        }
    }
    if (mirror.kind == MirrorKind::Preview) {
        return;
    }
    if (mirror.stacking != view->stacking) {
        Restack();
    }
    // Focus is given only after Mapped has reported the window viewable. If the server refuses,
    // focused stays false and the next Sync tries again.
    if (view->active && mirror.viewable && !mirror.focused) {
        ErrorTrap trap(server_.display);  // refused while the window is not shown yet
        XSetInputFocus(server_.display, mirror.xwindow, RevertToParent, CurrentTime);
        mirror.focused = !trap.Failed();
    }
}

void Mirrors::Place(const RECT& rect, Mirror& mirror) {
    // A size change drops the image, which was made for the old size; a move alone keeps it.
    // Either way the window is repainted in full.
    bool resized = Width(rect) != Width(mirror.placed) || Height(rect) != Height(mirror.placed);
    const POINT at = OnServer(mirror, rect);
    XMoveResizeWindow(server_.display, mirror.xwindow, at.x, at.y, std::max(Width(rect), 1), std::max(Height(rect), 1));
    // Equal minimum and maximum size hints ask the window manager to keep the dialog at its own
    // size, and the position hints ask it to keep the given place.
    if (mirror.kind == MirrorKind::Dialog) {
        XSizeHints hints{};
        hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
        hints.x = at.x;
        hints.y = at.y;
        hints.min_width = hints.max_width = std::max(Width(rect), 1);
        hints.min_height = hints.max_height = std::max(Height(rect), 1);
        XSetWMNormalHints(server_.display, mirror.xwindow, &hints);
    }
    if (resized) {
        mirror.image.reset();
    }
    mirror.placed = rect;
    mirror.wholeDamage = true;
}

POINT Mirrors::OnServer(const Mirror& mirror, const RECT& rect) const {
    // Only windows parented to the root are shifted by the screen origin: rect.left 50 with
    // originX 100 gives x 150.
    if (mirror.xparent != server_.root) {
        return POINT{rect.left, rect.top};  // a preview, placed in its host
    }
    return POINT{rect.left + server_.originX, rect.top + server_.originY};
}

void Mirrors::ScreenMoved() {
    for (auto& [handle, mirror] : mirrors_) {
        if (mirror.xparent == server_.root && mirror.xwindow != 0) {
            // An impossible rect makes the next Sync's SameRect fail, so Place runs again with the
            // new origin. Previews sit in their host's coordinates and are left alone.
            mirror.placed = RECT{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
            mirror.changed = true;
        }
    }
}

HWND Mirrors::FullScreenWindow() const {
    for (const auto& [handle, mirror] : mirrors_) {
        if (mirror.kind == MirrorKind::FullScreen && mirror.mapped && mirror.xwindow != 0) {
            return handle;
        }
    }
    return nullptr;
}

// Brings the server's stacking of our windows into our order, bottom first.
void Mirrors::Restack() {
    // Raising each mapped mirror bottom first leaves the last one on top, so the server's order
    // ends up as ours. Each mirror's stacking is refreshed so Sync does not restack for it again.
    for (HWND top : TopLevelWindowsBottomFirst()) {
        Mirror* other = Find(top);
        std::optional<WindowView> view = ViewWindow(top);
        if (other != nullptr && view && other->mapped && other->xwindow != 0) {
            XRaiseWindow(server_.display, other->xwindow);
            other->stacking = view->stacking;
        }
    }
}

// The windows `owner` owns go back above it on the server, in our order; raising them reports
// them configured in turn, which ends with windows that own none.
void Mirrors::RaiseOwnedAbove(HWND owner) {
    // Pairs of (window, owner) in bottom-first order. Windows with no view are left out.
    std::vector<std::pair<HWND, HWND>> bottomFirst;
    for (HWND top : TopLevelWindowsBottomFirst()) {
        if (std::optional<WindowView> view = ViewWindow(top)) {
            bottomFirst.emplace_back(top, view->owner);
        }
    }
    for (HWND owned : OwnedToRaiseAbove(owner, bottomFirst)) {
        Mirror* mirror = Find(owned);
        if (mirror != nullptr && mirror->mapped && mirror->xwindow != 0) {
            XRaiseWindow(server_.display, mirror->xwindow);
        }
    }
}

bool Mirrors::CreateXWindow(HWND window, const WindowView& view, Mirror& mirror) {
    ::Display* display = server_.display;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = server_.colormap;
    // NorthWest bit gravity keeps the existing contents at the top-left on a resize rather than
    // discarding them.
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = mirror.kind == MirrorKind::Preview      ? PreviewEvents
                            : mirror.kind == MirrorKind::FullScreen ? FullScreenEvents
                                                                    : TopLevelEvents;
    // override_redirect keeps the window manager from framing, moving or stacking full-screen and
    // popup windows.
    if (mirror.kind == MirrorKind::FullScreen || mirror.kind == MirrorKind::Popup) {
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }
    if (pointerHidden_) {
        attributes.cursor = InvisibleCursor();
        mask |= CWCursor;
    }
    const RECT& r = view.rect;
    const POINT at = OnServer(mirror, r);
    auto create = [&] {
        return XCreateWindow(display, mirror.xparent, at.x, at.y, std::max(Width(r), 1), std::max(Height(r), 1), 0,
                             server_.depth, InputOutput, server_.visual, mask, &attributes);
    };
    // A preview lives inside its host's window. The trap covers both the creation and the
    // selection of structure events on the host, which lets Destroyed and Configured follow the
    // host. On failure the platform window is ended.
    if (mirror.kind == MirrorKind::Preview) {
        // The host's window may be gone already, or go while this is asked.
        ErrorTrap trap(display);
        mirror.xwindow = create();
        XSelectInput(display, mirror.xparent, StructureNotifyMask);
        if (trap.Failed()) {
            XDestroyWindow(display, mirror.xwindow);
            mirror.xwindow = 0;
            deferred_.End(window);
            return false;
        }
    } else {
        mirror.xwindow = create();
        DescribeToWindowManager(window, view, mirror);
    }
    // The impossible placement makes the first Sync call Place, and the cleared title makes it
    // call SetTitle.
    mirror.placed = RECT{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    mirror.title.reset();
    mirror.wholeDamage = true;
    return true;
}

void Mirrors::DescribeToWindowManager(HWND, const WindowView& view, const Mirror& mirror) {
    ::Display* display = server_.display;
    const Atoms& atoms = server_.atoms;
    XChangeProperty(display, mirror.xwindow, atoms.windowClass, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(view.className.data()),
                    static_cast<int>(view.className.size()));
    XClassHint hint{const_cast<char*>("glimmerkins"), const_cast<char*>("Glimmerkins")};
    XSetClassHint(display, mirror.xwindow, &hint);
    XWMHints wmHints{};
    // input True lets the window manager give the window focus.
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(display, mirror.xwindow, &wmHints);
    Atom deleteWindow = atoms.deleteWindow;
    // With WM_DELETE_WINDOW listed, the window manager's close arrives as a message instead of the
    // connection being killed.
    XSetWMProtocols(display, mirror.xwindow, &deleteWindow, 1);
    // Our own classic frame is drawn in the window: the window manager adds none.
    long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
    XChangeProperty(display, mirror.xwindow, atoms.motifHints, atoms.motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    // The transient hint is set only if the owner's mirror already has an X window; an owner
    // created later is never linked here.
    if (view.owner != nullptr) {
        Mirror* owner = Find(view.owner);
        if (owner != nullptr && owner->xwindow != 0) {
            XSetTransientForHint(display, mirror.xwindow, owner->xwindow);
        }
    }
}

void Mirrors::SetTitle(const Mirror& mirror, const std::string& title) {
    // The title is set twice: as WM_NAME with the raw ANSI bytes, and as a property in UTF-8.
    XStoreName(server_.display, mirror.xwindow, title.c_str());
    std::string utf8 = Utf8Of(title);
    XChangeProperty(server_.display, mirror.xwindow, server_.atoms.name, server_.atoms.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void Mirrors::SetPointerHidden(bool hidden) {
    if (hidden == pointerHidden_) {
        return;
    }
    // Hiding defines the invisible cursor on every created window, and showing undefines it. An
    // active pointer grab carries its own cursor, so that cursor is changed as well.
    pointerHidden_ = hidden;
    Cursor cursor = PointerCursor();
    for (auto& [handle, mirror] : mirrors_) {
        if (mirror.xwindow == 0) {
            continue;
        }
        if (hidden) {
            XDefineCursor(server_.display, mirror.xwindow, cursor);
        } else {
            XUndefineCursor(server_.display, mirror.xwindow);
        }
        if (mirror.grabbed && grabs_.pointerHeld()) {
            XChangeActivePointerGrab(server_.display, GrabbedPointerEvents, cursor, CurrentTime);
        }
    }
}

void Mirrors::Exposed(::Window xwindow) {
    if (Mirror* mirror = OfXWindow(xwindow)) {
        mirror->wholeDamage = true;
    }
}

void Mirrors::Mapped(::Window xwindow) {
    if (Mirror* mirror = OfXWindow(xwindow)) {
        // Mapped sets viewable and clears focused, which together let Sync's focus step run.
        mirror->viewable = true;
        mirror->changed = true;  // the focus can be given now
        mirror->focused = false;
    }
}

void Mirrors::Unmapped(::Window xwindow) {
    if (Mirror* mirror = OfXWindow(xwindow)) {
        // viewable is cleared so that focus is not given again until the next Mapped.
        mirror->viewable = false;
        if (mirror->grabbed && mirror->mapped) {
            // Another program hid the saver, which ended our grabs: show it and take them again.
            grabs_.Lost();
            XMapRaised(server_.display, mirror->xwindow);
        }
    }
}

void Mirrors::Destroyed(::Window gone) {
    for (auto& [handle, mirror] : mirrors_) {
        // For each mirror, AfterServerDestroy decides whether its X window has gone, either itself
        // or with its host, and whether the platform window should end.
        DestroyOutcome outcome = AfterServerDestroy(mirror.place(), gone);
        if (outcome.xwindowGone) {
            if (mirror.grabbed) {
                // Another program destroyed the saver's window: the next frame makes a new one.
                grabs_.Release();
                WatchStacking(false);
                mirror.changed = true;
            }
            // Clearing xwindow keeps DestroyXWindow from destroying the window a second time.
            mirror.xwindow = 0;  // already gone on the server
            mirror.mapped = mirror.viewable = mirror.grabbed = false;
            mirror.image.reset();
        }
        if (outcome.endWindow) {
            deferred_.End(handle);
        }
    }
}

void Mirrors::Configured(const XConfigureEvent& configure) {
    HWND restacked = nullptr;
    // A configure on one of our windows raises the windows it owns back above it.
    if (OfXWindow(configure.window, &restacked)) {
        RaiseOwnedAbove(restacked);
    }
    for (auto& [handle, mirror] : mirrors_) {
        // Previews take their host's new size. A dialog that the window manager has moved has its
        // root position translated back into our coordinates by removing the screen origin;
        // FollowMove decides whether the platform window follows.
        if (std::optional<RECT> size =
                PreviewSizeAfterConfigure(mirror.place(), configure.window, configure.width, configure.height)) {
            deferred_.Place(handle, *size);
        } else if (mirror.kind == MirrorKind::Dialog && mirror.xwindow == configure.window) {
            int x = 0;
            int y = 0;
            ::Window child = 0;
            ErrorTrap trap(server_.display);
            if (XTranslateCoordinates(server_.display, mirror.xwindow, server_.root, 0, 0, &x, &y, &child)) {
                if (std::optional<RECT> moved =
                        FollowMove(mirror.placed, POINT{x - server_.originX, y - server_.originY})) {
                    mirror.placed = *moved;
                    deferred_.Place(handle, *moved);
                }
            }
        }
    }
}

void Mirrors::FocusNowAt(::Window focus) {
    for (auto& [handle, mirror] : mirrors_) {
        // Afterwards at most one mirror, the one whose window holds the server's focus, is marked
        // focused.
        mirror.focused = mirror.xwindow != 0 && mirror.xwindow == focus;
    }
}

// A completion event is routed by segment. ReadUpTo clears busy only when the serial reaches the
// last put from that image.
void Mirrors::PictureRead(ShmSeg segment, unsigned long serial) {
    for (auto& [handle, mirror] : mirrors_) {
        if (mirror.image != nullptr && mirror.image->shared() && mirror.image->segment() == segment) {
            mirror.image->ReadUpTo(serial);
        }
    }
}

void Mirrors::Ungrab(Mirror& mirror) {
    if (mirror.grabbed) {
        grabs_.Release();
        WatchStacking(false);
        mirror.grabbed = false;
    }
}

bool Mirrors::Locking() {
    // The system sets this only when it loaded the password verifier for this run.
    return ScreenSaverRunningState();
}

bool Mirrors::RetryGrabs() {
    return grabs_.RetryIfDue(PointerCursor(), Locking());
}

// Input is refused in just one case: grabs are wanted but not held, and Locking is true.
bool Mirrors::InputAllowed() const {
    return !(grabs_.wanted() && !grabs_.held() && Locking());
}

void Mirrors::RemoveFullScreen() {
    for (auto& [handle, mirror] : mirrors_) {
        if (mirror.kind == MirrorKind::FullScreen) {
            DestroyXWindow(mirror);
        }
    }
}

// Listens to the root's news of other windows being shown, moved or restacked while the
// full-screen saver is up.
void Mirrors::WatchStacking(bool on) {
    if (on == watchingStacking_) {
        return;
    }
    // The root's mask is read and only SubstructureNotifyMask is added or removed, so this
    // client's other selections on the root are kept. If the read fails, watchingStacking_ stays
    // as it was and the next call tries again.
    XWindowAttributes root{};
    if (XGetWindowAttributes(server_.display, server_.root, &root) == 0) {
        return;
    }
    long mask = on ? root.your_event_mask | SubstructureNotifyMask : root.your_event_mask & ~SubstructureNotifyMask;
    XSelectInput(server_.display, server_.root, mask);
    watchingStacking_ = on;
}

// Null when there is no news. The first look is due at once; after that a look is due
// StackingLookGap after the previous one, so a look at 1000 makes the next one due at 1016.
std::optional<std::uint64_t> Mirrors::keepOnTopAt() const {
    if (!stackingNews_) {
        return std::nullopt;
    }
    return lastStackingLook_ ? *lastStackingLook_ + StackingLookGap : clock_.Now();
}

void Mirrors::KeepOnTop() {
    const std::optional<std::uint64_t> due = keepOnTopAt();
    if (!due || clock_.Now() < *due) {
        return;
    }
    // The news is cleared before looking, so news that arrives during the look schedules another.
    stackingNews_ = false;
    lastStackingLook_ = clock_.Now();
    const Mirror* fullScreen = nullptr;
    for (const auto& [handle, mirror] : mirrors_) {
        if (mirror.grabbed && mirror.mapped && mirror.xwindow != 0) {
            fullScreen = &mirror;
        }
    }
    if (fullScreen == nullptr) {
        return;
    }
    ::Display* display = server_.display;
    ErrorTrap trap(display);  // the windows asked about may go meanwhile
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree lists the root's children bottom first.
    if (XQueryTree(display, server_.root, &root, &parent, &children, &count) == 0) {
        return;
    }
    std::vector<StackedWindow> bottomFirst;
    bool aboveOurs = false;
    for (unsigned i = 0; i < count; ++i) {
        // The full-screen window's own entry is pushed before aboveOurs turns true. Only foreign
        // windows above it are asked whether they are viewable, at one round trip each.
        StackedWindow window{children[i], Owns(children[i]), false};
        if (aboveOurs && !window.ours) {
            XWindowAttributes attributes{};
            window.viewable =
                XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable;
        }
        aboveOurs = aboveOurs || children[i] == fullScreen->xwindow;
        bottomFirst.push_back(window);
    }
    if (children != nullptr) {
        XFree(children);
    }
    if (OtherWindowAbove(bottomFirst, fullScreen->xwindow)) {
        Restack();
    }
}

// The image is dropped even when there is no X window. The grab is released before the window is
// destroyed.
void Mirrors::DestroyXWindow(Mirror& mirror) {
    mirror.image.reset();
    if (mirror.xwindow == 0) {
        return;
    }
    Ungrab(mirror);
    ErrorTrap trap(server_.display);  // a preview's window may have gone with its host
    XDestroyWindow(server_.display, mirror.xwindow);
    mirror.xwindow = 0;
    mirror.mapped = mirror.viewable = false;
}

Cursor Mirrors::PointerCursor() {
    return pointerHidden_ ? InvisibleCursor() : None;
}

Cursor Mirrors::InvisibleCursor() {
    if (invisible_ == 0) {
        // A 1×1 depth-1 pixmap cleared to 0 serves as both source and mask, and a zero mask draws
        // no pixel. The cursor is made once and kept until the destructor.
        Pixmap blank = XCreatePixmap(server_.display, server_.root, 1, 1, 1);
        GC clear = XCreateGC(server_.display, blank, 0, nullptr);
        XSetForeground(server_.display, clear, 0);
        XFillRectangle(server_.display, blank, clear, 0, 0, 1, 1);
        XFreeGC(server_.display, clear);
        XColor black{};
        invisible_ = XCreatePixmapCursor(server_.display, blank, blank, &black, &black, 0, 0);
        XFreePixmap(server_.display, blank);
    }
    return invisible_;
}

}  // namespace standin::x11
