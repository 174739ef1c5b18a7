#include "platform/linux/display/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/display/x11_display_factory.h"
#include "platform/linux/display/x11_keys.h"
#include "platform/linux/drawing/text.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/platform_state.h"
#include "platform/linux/window/screen_composer.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

// A display refresh: pictures go to the server at most this often.
constexpr std::uint64_t FrameInterval = 16;
// How long the full-screen saver tries to take the keyboard and the pointer, and the pause
// between tries (real time on a real server).
constexpr std::uint64_t GrabPatience = 1000;
constexpr long GrabRetryNanoseconds = 20'000'000;
// X window numbers use the low 29 bits.
constexpr std::uintptr_t LargestXid = 0x1FFFFFFF;

constexpr long TopLevelEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
// A preview only shows: input in it belongs to the program around it.
constexpr long PreviewEvents = ExposureMask | StructureNotifyMask;
constexpr unsigned GrabbedPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

HWND AsHandle(::Window xwindow) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(xwindow));
}

bool AsXid(HWND window, ::Window& xwindow) {
    auto value = reinterpret_cast<std::uintptr_t>(window);
    if (value == 0 || value > LargestXid) {
        return false;
    }
    xwindow = static_cast<::Window>(value);
    return true;
}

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

// Takes what every window of a tree drew; true when any drew something.
bool TakeTreeDamage(HWND window) {
    bool any = false;
    for (Window* child : Platform().windows().ChildrenOf(window)) {
        any = TakeTreeDamage(child->handle) || any;
    }
    if (Window* found = Platform().windows().Find(window); found != nullptr && found->pixels != nullptr) {
        any = !found->pixels->TakeDirty().Empty() || any;
    }
    return any;
}

bool TreeDamaged(HWND window) {
    if (Window* found = Platform().windows().Find(window); found != nullptr && found->pixels != nullptr) {
        if (!found->pixels->dirty.Empty()) {
            return true;
        }
    }
    for (Window* child : Platform().windows().ChildrenOf(window)) {
        if (TreeDamaged(child->handle)) {
            return true;
        }
    }
    return false;
}

bool HasVisibleChildren(HWND window) {
    for (Window* child : Platform().windows().ChildrenOf(window)) {
        if (child->visible) {
            return true;
        }
    }
    return false;
}

// The X pixel size of a depth, or 0 when the server has no image format for it.
int BitsPerPixelOf(::Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) {
            bits = formats[i].bits_per_pixel;
        }
    }
    if (formats != nullptr) {
        XFree(formats);
    }
    return bits;
}

bool CanDrawOn(::Display* display, const XVisualInfo& info) {
    x11::PixelFormat format;
    format.bitsPerPixel = BitsPerPixelOf(display, info.depth);
    format.redMask = static_cast<std::uint32_t>(info.red_mask);
    format.greenMask = static_cast<std::uint32_t>(info.green_mask);
    format.blueMask = static_cast<std::uint32_t>(info.blue_mask);
    return info.c_class == TrueColor && format.Supported();
}

}  // namespace

std::unique_ptr<X11Display> X11Display::Make(Clock& clock, std::unique_ptr<x11::Connection> connection,
                                             std::string& error) {
    ::Display* display = connection->get();
    int screen = connection->screen();
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (found != nullptr && count > 0 && CanDrawOn(display, found[0])) {
        Visual* visual = found[0].visual;
        int depth = found[0].depth;
        XFree(found);
        return std::unique_ptr<X11Display>(new X11Display(clock, std::move(connection), visual, depth));
    }
    if (found != nullptr) {
        XFree(found);
    }
    // A screen whose default is a colour-table visual (8 bits) may still offer TrueColor.
    for (int depth : {24, 32, 16, 15, 8}) {
        XVisualInfo info{};
        if (XMatchVisualInfo(display, screen, depth, TrueColor, &info) != 0 && CanDrawOn(display, info)) {
            return std::unique_ptr<X11Display>(new X11Display(clock, std::move(connection), info.visual, depth));
        }
    }
    error = "the X screen has depth " + std::to_string(DefaultDepth(display, screen)) +
            " and no TrueColor visual; glimmerkins can only draw on a TrueColor screen";
    return nullptr;
}

X11Display::X11Display(Clock& clock, std::unique_ptr<x11::Connection> connection, Visual* visual, int depth)
    : clock_(clock), connection_(std::move(connection)), display_(connection_->get()), visual_(visual), depth_(depth) {
    ::Window root = connection_->root();
    if (visual_ == DefaultVisual(display_, connection_->screen())) {
        colormap_ = DefaultColormap(display_, connection_->screen());
    } else {
        colormap_ = XCreateColormap(display_, root, visual_, AllocNone);
        ownColormap_ = true;
    }
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    // GLIMMERKINS_X11_SHM=0 sends pictures through the connection, as for a remote server.
    const char* shm = std::getenv("GLIMMERKINS_X11_SHM");
    bool allowed = shm == nullptr || std::string(shm) != "0";
    if (allowed && connection_->Local() && XShmQueryVersion(display_, &major, &minor, &pixmaps) != 0) {
        sharedMemory_ = true;
        completionEvent_ = XShmGetEventBase(display_) + ShmCompletion;
    }
    classAtom_ = connection_->Intern("_GLIMMERKINS_CLASS");
    nameAtom_ = connection_->Intern("_NET_WM_NAME");
    utf8Atom_ = connection_->Intern("UTF8_STRING");
    motifHintsAtom_ = connection_->Intern("_MOTIF_WM_HINTS");
    protocolsAtom_ = connection_->Intern("WM_PROTOCOLS");
    deleteAtom_ = connection_->Intern("WM_DELETE_WINDOW");
    activeAtom_ = connection_->Intern("_NET_ACTIVE_WINDOW");
}

X11Display::~X11Display() {
    for (auto& [window, mirror] : mirrors_) {
        DestroyXWindow(mirror);
    }
    mirrors_.clear();
    if (gc_ != nullptr) {
        XFreeGC(display_, gc_);
    }
    if (invisible_ != 0) {
        XFreeCursor(display_, invisible_);
    }
    if (ownColormap_) {
        XFreeColormap(display_, colormap_);
    }
}

std::unique_ptr<Display> MakeX11Display(Clock& clock, std::string& error) {
    std::unique_ptr<x11::Connection> connection = x11::Connection::Open(nullptr, error);
    if (connection == nullptr) {
        return nullptr;
    }
    return X11Display::Make(clock, std::move(connection), error);
}

int X11Display::ScreenWidth() const {
    return DisplayWidth(display_, connection_->screen());
}
int X11Display::ScreenHeight() const {
    return DisplayHeight(display_, connection_->screen());
}

// ---- Waiting and events -------------------------------------------------------------------

void X11Display::WaitForInput(std::optional<std::uint64_t> deadline) {
    SyncPointerOnce();
    std::optional<std::uint64_t> until = deadline;
    if (presentDue_ && (!until || *presentDue_ < *until)) {
        until = presentDue_;
    }
    for (;;) {
        bool handled = ProcessEvents(true);
        // Windows ended here post messages of their own: the caller must see them first.
        handled = RunDeferred() || handled;
        if (handled) {
            return;
        }
        // A round trip made above may have read events off the connection: poll() would not
        // see those.
        if (XEventsQueued(display_, QueuedAlready) > 0) {
            continue;
        }
        XFlush(display_);
        int timeout = -1;
        if (until) {
            std::uint64_t now = clock_.Now();
            if (now >= *until) {
                return;
            }
            timeout = static_cast<int>(std::min<std::uint64_t>(*until - now, INT_MAX));
        }
        pollfd connection{connection_->fd(), POLLIN, 0};
        int ready = poll(&connection, 1, timeout);
        if (ready == 0) {
            return;
        }
        // Readable, hung up or interrupted: the next round reads what there is (a lost
        // server is reported by the library's handler).
    }
}

void X11Display::PollInput() {
    SyncPointerOnce();
    ProcessEvents(false);
}

bool X11Display::ProcessEvents(bool waiting) {
    bool handled = false;
    while (XPending(display_) > 0) {
        XEvent event;
        XPeekEvent(display_, &event);
        // Input is handed on one event at a time, once the messages the last one brought
        // have been taken: where a press goes depends on what those did (a list that
        // closed, a capture released). A waiting loop takes it at once: nothing it waits
        // for is queued.
        bool input = event.type == KeyPress || event.type == KeyRelease || event.type == ButtonPress ||
                     event.type == ButtonRelease || event.type == MotionNotify;
        if (input && !waiting && !Platform().queue().Empty()) {
            break;
        }
        XNextEvent(display_, &event);
        handled = HandleEvent(event) || handled;
        waiting = false;
    }
    if (focusLost_) {
        focusLost_ = false;
        HandleFocusOut();
    }
    return handled;
}

bool X11Display::HandleEvent(XEvent& event) {
    HWND window = nullptr;
    switch (event.type) {
        case KeyPress:
        case KeyRelease: {
            char typed[8];
            KeySym shifted = NoSymbol;
            int length = XLookupString(&event.xkey, typed, sizeof typed, &shifted, nullptr);
            KeySym plain = XLookupKeysym(&event.xkey, 0);
            // The keypad's digits follow Num Lock, as the platform's do.
            bool keypadDigit = (shifted >= XK_KP_0 && shifted <= XK_KP_9) || shifted == XK_KP_Decimal;
            UINT key = x11::VirtualKeyOfKeysym(keypadDigit ? shifted : plain);
            if (key == 0) {
                key = x11::VirtualKeyOfKeysym(shifted);
            }
            if (key == 0) {
                return false;
            }
            if (event.type == KeyPress) {
                InjectKey(key, true, x11::TypedCharacter(typed, length));
            } else {
                InjectKey(key, false);
            }
            return true;
        }
        case ButtonPress:
        case ButtonRelease: {
            MouseButton button;
            switch (event.xbutton.button) {
                case Button1:
                    button = MouseButton::Left;
                    break;
                case Button2:
                    button = MouseButton::Middle;
                    break;
                case Button3:
                    button = MouseButton::Right;
                    break;
                default:
                    return false;  // wheel steps are not presses
            }
            InjectPointerMove(event.xbutton.x_root, event.xbutton.y_root);
            InjectButton(button, event.type == ButtonPress);
            return true;
        }
        case MotionNotify: {
            // Only where the pointer is now matters: skip straight on to the last of the moves
            // that follow one another (never past a press, which must see its own place).
            XEvent next;
            while (XEventsQueued(display_, QueuedAlready) > 0) {
                XPeekEvent(display_, &next);  // one is queued: this does not wait
                if (next.type != MotionNotify) {
                    break;
                }
                XNextEvent(display_, &event);
            }
            InjectPointerMove(event.xmotion.x_root, event.xmotion.y_root);
            return true;
        }
        case Expose:
            if (Mirror* mirror = MirrorOf(event.xexpose.window)) {
                mirror->wholeDamage = true;
            }
            return true;
        case MapNotify:
            if (Mirror* mirror = MirrorOf(event.xmap.window, &window)) {
                mirror->viewable = true;
                mirror->changed = true;  // the focus can be given now
                mirror->focused = false;
            }
            return true;
        case UnmapNotify:
            if (Mirror* mirror = MirrorOf(event.xunmap.window)) {
                mirror->viewable = false;
            }
            return true;
        case DestroyNotify: {
            ::Window gone = event.xdestroywindow.window;
            for (auto& [handle, mirror] : mirrors_) {
                bool ours = mirror.xwindow != 0 && mirror.xwindow == gone;
                if (ours) {
                    mirror.xwindow = 0;  // already gone on the server
                    mirror.mapped = mirror.viewable = mirror.grabbed = false;
                    mirror.image.reset();
                }
                // A preview ends with the window it lives in.
                if (mirror.kind == Kind::Preview && (mirror.xparent == gone || ours)) {
                    toDestroy_.push_back(handle);
                }
            }
            return true;
        }
        case ConfigureNotify: {
            const XConfigureEvent& configure = event.xconfigure;
            for (auto& [handle, mirror] : mirrors_) {
                if (mirror.kind == Kind::Preview && mirror.xparent == configure.window) {
                    toResize_.emplace_back(handle, RECT{0, 0, configure.width, configure.height});
                } else if (mirror.kind == Kind::Dialog && mirror.xwindow == configure.window) {
                    // A window manager may put the window elsewhere: follow it so that the
                    // pointer hits what the screen shows.
                    int x = 0;
                    int y = 0;
                    ::Window child = 0;
                    x11::ErrorTrap trap(display_);
                    if (XTranslateCoordinates(display_, mirror.xwindow, connection_->root(), 0, 0, &x, &y, &child) &&
                        (x != mirror.placed.left || y != mirror.placed.top)) {
                        RECT moved{x, y, x + Width(mirror.placed), y + Height(mirror.placed)};
                        mirror.placed = moved;
                        toResize_.emplace_back(handle, moved);
                    }
                }
            }
            return true;
        }
        case FocusIn:
            if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
                event.xfocus.detail != NotifyPointer) {
                if (MirrorOf(event.xfocus.window, &window) != nullptr && window != nullptr) {
                    FocusState& focus = Platform().focus();
                    if (IsWindowEnabled(window) && (!focus.applicationActive || focus.active != window)) {
                        ActivateWindow(window);
                    }
                }
            }
            return true;
        case FocusOut:
            if ((event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) &&
                event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer) {
                focusLost_ = true;  // judged once the queue is read: the focus may come back
            }
            return true;
        case ClientMessage:
            if (event.xclient.message_type == protocolsAtom_ &&
                static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom_ &&
                MirrorOf(event.xclient.window, &window) != nullptr) {
                PostMessageA(window, WM_CLOSE, 0, 0);
                return true;
            }
            return false;
        default:
            if (event.type == completionEvent_) {
                auto& completion = reinterpret_cast<XShmCompletionEvent&>(event);
                for (auto& [handle, mirror] : mirrors_) {
                    if (mirror.image != nullptr && mirror.image->shared() &&
                        mirror.image->segment() == completion.shmseg) {
                        mirror.image->Completed();
                    }
                }
            }
            return false;
    }
}

void X11Display::HandleFocusOut() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    for (auto& [handle, mirror] : mirrors_) {
        mirror.focused = mirror.xwindow != 0 && mirror.xwindow == focus;
    }
    // Only another program's window taking the focus takes the activation: the focus falling
    // back to the root while one window of ours replaces another does not.
    if (focus == None || focus == PointerRoot || focus == connection_->root() || OwnXWindow(focus)) {
        return;
    }
    DeactivateApplication();
}

void X11Display::SyncPointerOnce() {
    if (pointerSynced_) {
        return;
    }
    pointerSynced_ = true;
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    if (XQueryPointer(display_, connection_->root(), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        Platform().pointer().position = POINT{rootX, rootY};
    }
}

bool X11Display::RunDeferred() {
    bool ran = !toResize_.empty() || !toDestroy_.empty();
    while (!toResize_.empty()) {
        auto [window, rect] = toResize_.front();
        toResize_.erase(toResize_.begin());
        RECT now{};
        if (WindowRect(window, now) && !SameRect(now, rect)) {
            MoveWindowTo(window, rect.left, rect.top, Width(rect), Height(rect));
        }
    }
    while (!toDestroy_.empty()) {
        HWND window = toDestroy_.back();
        toDestroy_.pop_back();
        if (Platform().windows().Find(window) != nullptr) {
            DestroyWindow(window);
        }
    }
    return ran;
}

// ---- Windows of other programs ------------------------------------------------------------

bool X11Display::IsForeignWindow(HWND window) const {
    int width = 0;
    int height = 0;
    return ForeignClientSize(window, width, height);
}

bool X11Display::ForeignClientSize(HWND window, int& width, int& height) const {
    ::Window xwindow = 0;
    if (!AsXid(window, xwindow) || OwnXWindow(xwindow)) {
        return false;
    }
    XWindowAttributes attributes{};
    x11::ErrorTrap trap(display_);
    if (XGetWindowAttributes(display_, xwindow, &attributes) == 0 || trap.Failed()) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

std::optional<std::uint32_t> X11Display::RootWindowNumber() const {
    return static_cast<std::uint32_t>(connection_->root());
}

bool X11Display::PostToForeignWindow(HWND, UINT, WPARAM, LPARAM) {
    // An X window has no queue of the platform's messages: nothing can be delivered.
    return false;
}

HWND X11Display::FindForeignWindow(const char* className, const char* title) {
    x11::ErrorTrap trap(display_);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, connection_->root(), &root, &parent, &children, &count) == 0) {
        return nullptr;
    }
    HWND found = nullptr;
    for (unsigned i = 0; i < count && found == nullptr; ++i) {
        ::Window candidate = children[i];
        if (OwnXWindow(candidate)) {
            continue;
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display_, candidate, classAtom_, 0, 64, False, XA_STRING, &type, &format, &items, &after,
                               &value) != Success ||
            value == nullptr) {
            continue;
        }
        std::string windowClass(reinterpret_cast<char*>(value), items);
        XFree(value);
        if (className != nullptr && LowerCase(windowClass) != LowerCase(className)) {
            continue;
        }
        char* name = nullptr;
        if (XFetchName(display_, candidate, &name) == 0 || name == nullptr) {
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

bool X11Display::RaiseForeignWindow(HWND window) {
    if (!IsForeignWindow(window)) {
        return false;
    }
    ::Window xwindow = 0;
    AsXid(window, xwindow);
    x11::ErrorTrap trap(display_);
    XRaiseWindow(display_, xwindow);
    // A window manager raises and focuses a managed window when asked this way.
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = xwindow;
    activate.xclient.message_type = activeAtom_;
    activate.xclient.format = 32;
    activate.xclient.data.l[0] = 2;  // asked for by a pager-like tool, on the user's behalf
    activate.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, connection_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &activate);
    return !trap.Failed();
}

// ---- Our windows --------------------------------------------------------------------------

HWND X11Display::MirrorRoot(HWND window) const {
    Window* at = Platform().windows().Find(window);
    while (at != nullptr && at->IsChild()) {
        Window* parent = Platform().windows().Find(at->parent);
        if (parent == nullptr) {
            return at->handle;  // a preview inside another program's window
        }
        at = parent;
    }
    return at != nullptr ? at->handle : nullptr;
}

X11Display::Mirror* X11Display::MirrorOf(::Window xwindow, HWND* window) {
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

bool X11Display::OwnXWindow(::Window xwindow) const {
    for (const auto& [handle, mirror] : mirrors_) {
        if (mirror.xwindow != 0 && mirror.xwindow == xwindow) {
            return true;
        }
    }
    return false;
}

void X11Display::WindowCreated(HWND window) {
    SyncPointerOnce();
    Window* created = Platform().windows().Find(window);
    if (created == nullptr) {
        return;
    }
    Mirror mirror;
    if (created->IsChild()) {
        ::Window host = 0;
        if (Platform().windows().Find(created->parent) != nullptr || !AsXid(created->parent, host)) {
            return;  // drawn into its parent's picture
        }
        mirror.kind = Kind::Preview;
        mirror.xparent = host;
    } else {
        const RECT& r = created->rect;
        bool coversScreen = r.left <= 0 && r.top <= 0 && r.right >= ScreenWidth() && r.bottom >= ScreenHeight();
        if ((created->exStyle & WS_EX_TOPMOST) != 0 && coversScreen) {
            mirror.kind = Kind::FullScreen;
        } else if ((created->style & WS_CAPTION) != WS_CAPTION && created->owner != nullptr) {
            mirror.kind = Kind::Popup;  // a drop-down list: placed exactly, like a menu
        } else {
            mirror.kind = Kind::Dialog;
        }
        mirror.xparent = connection_->root();
    }
    mirrors_[window] = std::move(mirror);
}

void X11Display::WindowDestroyed(HWND window) {
    auto found = mirrors_.find(window);
    if (found != mirrors_.end()) {
        DestroyXWindow(found->second);
        mirrors_.erase(found);
    }
    toDestroy_.erase(std::remove(toDestroy_.begin(), toDestroy_.end(), window), toDestroy_.end());
    toResize_.erase(std::remove_if(toResize_.begin(), toResize_.end(),
                                   [window](const auto& entry) { return entry.first == window; }),
                    toResize_.end());
}

void X11Display::WindowChanged(HWND window) {
    HWND root = MirrorRoot(window);
    auto found = mirrors_.find(root);
    if (found == mirrors_.end()) {
        return;
    }
    found->second.wholeDamage = true;
    if (root == window) {
        found->second.changed = true;
    }
    // Activation moves between windows: the stacking and the focus may follow.
    for (auto& [handle, mirror] : mirrors_) {
        if (mirror.kind != Kind::Preview) {
            mirror.changed = true;
        }
    }
}

void X11Display::PointerHidden(bool hidden) {
    if (hidden == pointerHidden_) {
        return;
    }
    pointerHidden_ = hidden;
    Cursor cursor = hidden ? InvisibleCursor() : None;
    for (auto& [handle, mirror] : mirrors_) {
        if (mirror.xwindow == 0) {
            continue;
        }
        if (hidden) {
            XDefineCursor(display_, mirror.xwindow, cursor);
        } else {
            XUndefineCursor(display_, mirror.xwindow);
        }
        if (mirror.grabbed) {
            XChangeActivePointerGrab(display_, GrabbedPointerEvents, cursor, CurrentTime);
        }
    }
}

Cursor X11Display::InvisibleCursor() {
    if (invisible_ == 0) {
        Pixmap blank = XCreatePixmap(display_, connection_->root(), 1, 1, 1);
        GC clear = XCreateGC(display_, blank, 0, nullptr);
        XSetForeground(display_, clear, 0);
        XFillRectangle(display_, blank, clear, 0, 0, 1, 1);
        XFreeGC(display_, clear);
        XColor black{};
        invisible_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
        XFreePixmap(display_, blank);
    }
    return invisible_;
}

bool X11Display::CreateXWindow(HWND window, Mirror& mirror) {
    Window* ours = Platform().windows().Find(window);
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = colormap_;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = mirror.kind == Kind::Preview ? PreviewEvents : TopLevelEvents;
    if (mirror.kind == Kind::FullScreen || mirror.kind == Kind::Popup) {
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }
    if (pointerHidden_) {
        attributes.cursor = InvisibleCursor();
        mask |= CWCursor;
    }
    const RECT& r = ours->rect;
    if (mirror.kind == Kind::Preview) {
        // The host's window may be gone already, or go while this is asked.
        x11::ErrorTrap trap(display_);
        mirror.xwindow = XCreateWindow(display_, mirror.xparent, r.left, r.top, std::max(Width(r), 1),
                                       std::max(Height(r), 1), 0, depth_, InputOutput, visual_, mask, &attributes);
        XSelectInput(display_, mirror.xparent, StructureNotifyMask);
        if (trap.Failed()) {
            XDestroyWindow(display_, mirror.xwindow);
            mirror.xwindow = 0;
            toDestroy_.push_back(window);
            return false;
        }
    } else {
        mirror.xwindow = XCreateWindow(display_, mirror.xparent, r.left, r.top, std::max(Width(r), 1),
                                       std::max(Height(r), 1), 0, depth_, InputOutput, visual_, mask, &attributes);
        std::string className = WindowClassName(window);
        XChangeProperty(display_, mirror.xwindow, classAtom_, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(className.data()), static_cast<int>(className.size()));
        XClassHint hint{const_cast<char*>("glimmerkins"), const_cast<char*>("Glimmerkins")};
        XSetClassHint(display_, mirror.xwindow, &hint);
        XWMHints wmHints{};
        wmHints.flags = InputHint | StateHint;
        wmHints.input = True;
        wmHints.initial_state = NormalState;
        XSetWMHints(display_, mirror.xwindow, &wmHints);
        XSetWMProtocols(display_, mirror.xwindow, &deleteAtom_, 1);
        // Our own classic frame is drawn in the window: the window manager adds none.
        long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
        XChangeProperty(display_, mirror.xwindow, motifHintsAtom_, motifHintsAtom_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
        if (HWND owner = WindowOwner(window)) {
            auto ownerMirror = mirrors_.find(owner);
            if (ownerMirror != mirrors_.end() && ownerMirror->second.xwindow != 0) {
                XSetTransientForHint(display_, mirror.xwindow, ownerMirror->second.xwindow);
            }
        }
    }
    if (gc_ == nullptr) {
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, mirror.xwindow, GCGraphicsExposures, &values);
    }
    mirror.placed = RECT{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    mirror.title.reset();
    mirror.wholeDamage = true;
    return true;
}

void X11Display::SetTitle(const Mirror& mirror, const std::string& title) {
    XStoreName(display_, mirror.xwindow, title.c_str());
    std::string utf8 = Utf8Of(title);
    XChangeProperty(display_, mirror.xwindow, nameAtom_, utf8Atom_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void X11Display::Ungrab(Mirror& mirror) {
    if (mirror.grabbed) {
        XUngrabKeyboard(display_, CurrentTime);
        XUngrabPointer(display_, CurrentTime);
        mirror.grabbed = false;
    }
}

void X11Display::Grab(Mirror& mirror) {
    XSync(display_, False);
    bool keyboard = false;
    bool pointer = false;
    std::uint64_t giveUp = clock_.Now() + GrabPatience;
    for (;;) {
        // Someone else may hold a grab for a moment (a menu, a key still held down).
        keyboard = keyboard || XGrabKeyboard(display_, mirror.xwindow, False, GrabModeAsync, GrabModeAsync,
                                             CurrentTime) == GrabSuccess;
        pointer =
            pointer || XGrabPointer(display_, mirror.xwindow, False, GrabbedPointerEvents, GrabModeAsync, GrabModeAsync,
                                    None, pointerHidden_ ? InvisibleCursor() : None, CurrentTime) == GrabSuccess;
        if ((keyboard && pointer) || clock_.Now() >= giveUp) {
            break;
        }
        timespec pause{0, GrabRetryNanoseconds};
        nanosleep(&pause, nullptr);
    }
    mirror.grabbed = keyboard || pointer;
    if (!keyboard || !pointer) {
        std::fprintf(stderr, "glimmerkins: could not grab the %s; running without\n",
                     !keyboard && !pointer ? "keyboard and the pointer" : (!keyboard ? "keyboard" : "pointer"));
    }
}

void X11Display::SyncMirror(HWND window, Mirror& mirror) {
    mirror.changed = false;
    Window* ours = Platform().windows().Find(window);
    if (ours == nullptr) {
        return;
    }
    if (!ours->visible) {
        if (mirror.mapped && mirror.xwindow != 0) {
            Ungrab(mirror);
            XUnmapWindow(display_, mirror.xwindow);
        }
        mirror.mapped = false;
        return;
    }
    if (mirror.xwindow == 0 && !CreateXWindow(window, mirror)) {
        return;
    }
    const RECT& rect = ours->rect;
    if (!SameRect(rect, mirror.placed)) {
        bool resized = Width(rect) != Width(mirror.placed) || Height(rect) != Height(mirror.placed);
        XMoveResizeWindow(display_, mirror.xwindow, rect.left, rect.top, std::max(Width(rect), 1),
                          std::max(Height(rect), 1));
        if (mirror.kind == Kind::Dialog) {
            XSizeHints hints{};
            hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
            hints.x = rect.left;
            hints.y = rect.top;
            hints.min_width = hints.max_width = std::max(Width(rect), 1);
            hints.min_height = hints.max_height = std::max(Height(rect), 1);
            XSetWMNormalHints(display_, mirror.xwindow, &hints);
        }
        if (resized) {
            mirror.image.reset();
        }
        mirror.placed = rect;
        mirror.wholeDamage = true;
    }
    if (mirror.kind != Kind::Preview && (!mirror.title || *mirror.title != ours->title)) {
        SetTitle(mirror, ours->title);
        mirror.title = ours->title;
    }
    if (!mirror.mapped) {
        XMapRaised(display_, mirror.xwindow);
        mirror.mapped = true;
        mirror.zOrder = ours->zOrder;
        mirror.wholeDamage = true;
        if (mirror.kind == Kind::FullScreen) {
            Grab(mirror);
        }
    }
    if (mirror.kind == Kind::Preview) {
        return;
    }
    if (mirror.zOrder != ours->zOrder) {
        // Bring the server's stacking of our windows into our order, bottom first.
        for (Window* top : Platform().windows().TopLevelByZOrder()) {
            auto other = mirrors_.find(top->handle);
            if (other != mirrors_.end() && other->second.mapped && other->second.xwindow != 0) {
                XRaiseWindow(display_, other->second.xwindow);
                other->second.zOrder = top->zOrder;
            }
        }
    }
    if (window == Platform().focus().active && mirror.viewable && !mirror.focused) {
        x11::ErrorTrap trap(display_);  // refused while the window is not shown yet
        XSetInputFocus(display_, mirror.xwindow, RevertToParent, CurrentTime);
        mirror.focused = !trap.Failed();
    }
}

void X11Display::PushPixels(HWND window, Mirror& mirror) {
    Window* ours = Platform().windows().Find(window);
    if (ours == nullptr || !mirror.mapped || mirror.xwindow == 0) {
        return;
    }
    int width = Width(ours->rect);
    int height = Height(ours->rect);
    if (width == 0 || height == 0) {
        TakeTreeDamage(window);
        return;
    }
    if (mirror.image == nullptr || mirror.image->width() != width || mirror.image->height() != height) {
        mirror.image = x11::Image::Make(display_, visual_, depth_, width, height, sharedMemory_);
        mirror.wholeDamage = true;
        if (mirror.image == nullptr) {
            return;
        }
    }
    bool whole = mirror.wholeDamage;
    if (!whole && HasVisibleChildren(window)) {
        whole = TreeDamaged(window);  // children sit on top of the window's own pixels
    }
    if (whole) {
        TakeTreeDamage(window);
        Surface composed = ComposeWindow(window);
        mirror.image->Store(composed, 0, 0, 0, 0, width, height);
        mirror.image->Put(mirror.xwindow, gc_, 0, 0, width, height);
        mirror.wholeDamage = false;
        return;
    }
    DirtyRect drawn = ours->pixels->TakeDirty();
    if (drawn.Empty()) {
        return;
    }
    int x = ours->insets.left + drawn.left;
    int y = ours->insets.top + drawn.top;
    mirror.image->Store(*ours->pixels, drawn.left, drawn.top, x, y, drawn.right - drawn.left, drawn.bottom - drawn.top);
    mirror.image->Put(mirror.xwindow, gc_, x, y, drawn.right - drawn.left, drawn.bottom - drawn.top);
}

bool X11Display::NeedsPresent() const {
    for (const auto& [handle, mirror] : mirrors_) {
        if (mirror.changed || (mirror.mapped && (mirror.wholeDamage || TreeDamaged(handle)))) {
            return true;
        }
    }
    return false;
}

void X11Display::Present() {
    RunDeferred();
    if (!NeedsPresent()) {
        presentDue_.reset();
        return;
    }
    std::uint64_t now = clock_.Now();
    if (now < nextPresentAt_) {
        presentDue_ = nextPresentAt_;  // WaitForInput wakes up for it
        return;
    }
    presentDue_.reset();
    nextPresentAt_ = now + FrameInterval;
    // Owners first, so that a dialog can name its owner's X window.
    std::vector<HWND> order;
    for (Window* top : Platform().windows().TopLevelByZOrder()) {
        order.push_back(top->handle);
    }
    for (const auto& [handle, mirror] : mirrors_) {
        if (std::find(order.begin(), order.end(), handle) == order.end()) {
            order.push_back(handle);
        }
    }
    for (HWND handle : order) {
        auto found = mirrors_.find(handle);
        if (found != mirrors_.end() && found->second.changed) {
            SyncMirror(handle, found->second);
        }
    }
    for (HWND handle : order) {
        auto found = mirrors_.find(handle);
        if (found != mirrors_.end()) {
            PushPixels(handle, found->second);
        }
    }
    XFlush(display_);
    WriteLayout();
    RunDeferred();
}

void X11Display::WriteLayout() {
    // GLIMMERKINS_X11_LAYOUT=FILE keeps FILE listing where every shown window of ours is on the
    // screen, so that a test can click a control without knowing how dialog units come out:
    // one line each, "class id left top right bottom title".
    static const char* path = std::getenv("GLIMMERKINS_X11_LAYOUT");
    if (path == nullptr || *path == '\0') {
        return;
    }
    std::string layout;
    for (Window* window : Platform().windows().All()) {
        if (!IsWindowVisible(window->handle)) {
            continue;
        }
        HWND root = MirrorRoot(window->handle);
        auto mirror = mirrors_.find(root);
        if (mirror == mirrors_.end() || !mirror->second.viewable) {
            continue;
        }
        POINT origin{window->rect.left, window->rect.top};
        if (window->IsChild()) {
            POINT parent = window->handle == root ? POINT{0, 0} : ClientOriginOnScreen(window->parent);
            origin.x += parent.x;
            origin.y += parent.y;
        }
        layout += window->windowClass->name + " " + std::to_string(window->id) + " " + std::to_string(origin.x) + " " +
                  std::to_string(origin.y) + " " + std::to_string(origin.x + Width(window->rect)) + " " +
                  std::to_string(origin.y + Height(window->rect)) + " " + window->title + "\n";
    }
    if (layout == lastLayout_) {
        return;
    }
    lastLayout_ = layout;
    std::string temporary = std::string(path) + ".new";
    if (FILE* file = std::fopen(temporary.c_str(), "wb")) {
        bool written = std::fwrite(layout.data(), 1, layout.size(), file) == layout.size();
        if (std::fclose(file) == 0 && written) {
            std::rename(temporary.c_str(), path);
        }
    }
}

void X11Display::DestroyXWindow(Mirror& mirror) {
    mirror.image.reset();
    if (mirror.xwindow == 0) {
        return;
    }
    Ungrab(mirror);
    x11::ErrorTrap trap(display_);  // a preview's window may have gone with its host
    XDestroyWindow(display_, mirror.xwindow);
    mirror.xwindow = 0;
    mirror.mapped = mirror.viewable = false;
}

}  // namespace standin
