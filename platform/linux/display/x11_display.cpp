#include "platform/linux/display/x11_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/display/x11_display_factory.h"
#include "platform/linux/window/display_view.h"
#include "platform/linux/window/input.h"

namespace standin {

namespace {

// A locking run that could not take the keyboard and the pointer in time ends with this.
constexpr int LockRefusedStatus = 3;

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
    : clock_(clock), connection_(std::move(connection)) {
    server_.display = connection_->get();
    server_.root = connection_->root();
    server_.screen = connection_->screen();
    server_.visual = visual;
    server_.depth = depth;
    if (visual == DefaultVisual(server_.display, server_.screen)) {
        server_.colormap = DefaultColormap(server_.display, server_.screen);
    } else {
        server_.colormap = XCreateColormap(server_.display, server_.root, visual, AllocNone);
        ownColormap_ = true;
    }
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    // GLIMMERKINS_X11_SHM=0 sends pictures through the connection, as for a remote server.
    const char* shm = std::getenv("GLIMMERKINS_X11_SHM");
    bool allowed = shm == nullptr || std::string(shm) != "0";
    if (allowed && connection_->Local() && XShmQueryVersion(server_.display, &major, &minor, &pixmaps) != 0) {
        server_.sharedMemory = true;
        server_.completionEvent = XShmGetEventBase(server_.display) + ShmCompletion;
    }
    x11::Atoms& atoms = server_.atoms;
    atoms.windowClass = connection_->Intern("_GLIMMERKINS_CLASS");
    atoms.name = connection_->Intern("_NET_WM_NAME");
    atoms.utf8 = connection_->Intern("UTF8_STRING");
    atoms.motifHints = connection_->Intern("_MOTIF_WM_HINTS");
    atoms.protocols = connection_->Intern("WM_PROTOCOLS");
    atoms.deleteWindow = connection_->Intern("WM_DELETE_WINDOW");
    atoms.activeWindow = connection_->Intern("_NET_ACTIVE_WINDOW");
    mirrors_ = std::make_unique<x11::Mirrors>(server_, clock_, deferred_);
    if (server_.sharedMemory) {
        sharedPixels_ = std::make_shared<x11::SharedPixels>(server_.display);
    }
    presenter_ = std::make_unique<x11::Presenter>(server_, clock_, *mirrors_, sharedPixels_.get());
    events_ = std::make_unique<x11::EventTranslator>(server_, *mirrors_);
    foreign_ = std::make_unique<x11::ForeignWindows>(server_, *mirrors_);
    debugLayout_ = x11::DebugLayoutFile::FromEnvironment();
    monitors_ = std::make_unique<x11::MonitorWatch>(server_);
    covers_ = std::make_unique<x11::BlackCovers>(server_);
    TakePlan(x11::PlanScreen(monitors_->Read()));
}

X11Display::~X11Display() {
    // The X windows go before the colormap they use.
    covers_.reset();
    foreign_.reset();
    events_.reset();
    presenter_.reset();
    mirrors_.reset();
    if (sharedPixels_ != nullptr) {
        sharedPixels_->Disconnect();
    }
    if (ownColormap_) {
        XFreeColormap(server_.display, server_.colormap);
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
    return static_cast<int>(plan_.primary.right - plan_.primary.left);
}
int X11Display::ScreenHeight() const {
    return static_cast<int>(plan_.primary.bottom - plan_.primary.top);
}

// ---- Monitors -----------------------------------------------------------------------------

void X11Display::TakePlan(const x11::ScreenPlan& plan) {
    plan_ = plan;
    server_.originX = static_cast<int>(plan.primary.left);
    server_.originY = static_cast<int>(plan.primary.top);
    coversStale_ = true;
}

void X11Display::FollowMonitors() {
    monitorsChanged_ = false;
    const RECT before = plan_.primary;
    TakePlan(x11::PlanScreen(monitors_->Read()));
    const RECT& now = plan_.primary;
    if (before.left != now.left || before.top != now.top) {
        mirrors_->ScreenMoved();
    }
    if (HWND saver = mirrors_->FullScreenWindow()) {
        deferred_.Place(saver, RECT{0, 0, ScreenWidth(), ScreenHeight()});
    }
}

void X11Display::UpdateCovers() {
    HWND saver = mirrors_->FullScreenWindow();
    const x11::Mirror* mirror = saver != nullptr ? mirrors_->Find(saver) : nullptr;
    if (mirror == nullptr) {
        covers_->Hide();
        coveredSaver_ = 0;
        return;
    }
    if (coversStale_ || coveredSaver_ != mirror->xwindow) {
        covers_->Show(plan_.covers, mirror->xwindow);
        coveredSaver_ = mirror->xwindow;
        coversStale_ = false;
    }
}

// ---- Waiting and events -------------------------------------------------------------------

void X11Display::WaitForInput(std::optional<std::uint64_t> deadline) {
    SyncPointerOnce();
    for (;;) {
        RetryGrabs();
        // The caller is woken for its deadline and for a frame; a grab to try again and a look
        // at the stacking order only wake this loop.
        std::optional<std::uint64_t> callerUntil = x11::CallerWakeUpAt(deadline, presenter_->dueAt());
        std::optional<std::uint64_t> until =
            x11::WakeUpAt(x11::WakeUpAt(callerUntil, mirrors_->grabRetryAt()), mirrors_->keepOnTopAt());
        bool handled = ProcessEvents(true);
        // Windows ended here post messages of their own: the caller must see them first.
        handled = RunDeferred() || handled;
        if (handled) {
            return;
        }
        // A round trip made above, or the flush itself, may have read events off the
        // connection into the library's queues, where poll() would not see them: the flush and
        // one last read come just before the wait, and anything later wakes it.
        if (XEventsQueued(server_.display, QueuedAfterFlush) > 0) {
            continue;
        }
        int timeout = -1;
        if (until) {
            std::uint64_t now = clock_.Now();
            if (now >= *until) {
                if (callerUntil && now >= *callerUntil) {
                    return;
                }
                continue;
            }
            timeout = static_cast<int>(std::min<std::uint64_t>(*until - now, INT_MAX));
        }
        pollfd connection{connection_->fd(), POLLIN, 0};
        int ready = poll(&connection, 1, timeout);
        if (ready == 0) {
            foundQuietAt_ = clock_.Now();
        } else {
            foundQuietAt_.reset();
        }
        if (ready == 0 && callerUntil && clock_.Now() >= *callerUntil) {
            return;
        }
        // Readable, hung up or interrupted: the next round reads what there is (a lost
        // server is reported by the library's handler).
    }
}

void X11Display::PollInput() {
    SyncPointerOnce();
    RetryGrabs();
    ProcessEvents(false);
}

void X11Display::RetryGrabs() {
    if (!mirrors_->RetryGrabs()) {
        RefuseToLock();
    }
}

void X11Display::RefuseToLock() {
    // Nothing is locked: the screen goes back to what it was, and whoever started us learns it.
    std::string missing = mirrors_->GrabsMissing();
    mirrors_->RemoveFullScreen();
    XSync(server_.display, False);
    std::fprintf(stderr,
                 "glimmerkins: another program holds the %s, so no password could be asked safely; the "
                 "screen was not locked\n",
                 missing.c_str());
    std::fflush(nullptr);
    std::exit(LockRefusedStatus);
}

bool X11Display::ProcessEvents(bool waiting) {
    bool handled = false;
    while (EventWaiting()) {
        XEvent event;
        XPeekEvent(server_.display, &event);
        // Input is handed on one event at a time, once the messages the last one brought
        // have been taken: where a press goes depends on what those did (a list that
        // closed, a capture released). A waiting loop takes it at once: nothing it waits
        // for is queued.
        if (x11::EventTranslator::IsInput(event.type) && !waiting && MessagesWaiting()) {
            break;
        }
        XNextEvent(server_.display, &event);
        if (monitors_->IsChange(event)) {
            monitorsChanged_ = true;
            handled = true;
            // The root's reconfiguration is news for a preview in the root window too.
            if (event.type != ConfigureNotify) {
                continue;
            }
        }
        handled = events_->Handle(event) || handled;
        waiting = false;
    }
    if (monitorsChanged_) {
        FollowMonitors();
    }
    mirrors_->KeepOnTop();
    events_->SettleFocus();
    return handled;
}

// Reading the connection is a system call, and a thread looks for input each time it asks for
// a message, several times a tick. Input a millisecond late is not felt; a read that finds
// nothing is therefore not repeated within the same millisecond. Events a round trip has already
// read are always seen, and a wait that woke for the connection reads it at once.
bool X11Display::EventWaiting() {
    if (XEventsQueued(server_.display, QueuedAlready) > 0) {
        return true;
    }
    const std::uint64_t now = clock_.Now();
    if (foundQuietAt_ == now) {
        return false;
    }
    if (XEventsQueued(server_.display, QueuedAfterFlush) > 0) {
        return true;
    }
    foundQuietAt_ = now;
    return false;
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
    if (XQueryPointer(server_.display, server_.root, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        PlacePointer(rootX - server_.originX, rootY - server_.originY);
    }
}

bool X11Display::RunDeferred() {
    bool ran = !deferred_.Empty();
    while (std::optional<x11::DeferredWork::Step> step = deferred_.Next()) {
        if (step->what == x11::DeferredWork::Step::What::Place) {
            InjectPlacement(step->window, step->rect);
        } else if (ViewWindow(step->window)) {
            DestroyWindow(step->window);
        }
    }
    return ran;
}

// ---- Presenting ---------------------------------------------------------------------------

void X11Display::Present() {
    RunDeferred();
    if (presenter_->Present() && debugLayout_ != nullptr) {
        debugLayout_->Update(*mirrors_);
    }
    UpdateCovers();
    RunDeferred();
}

// ---- Windows of other programs ------------------------------------------------------------

bool X11Display::IsForeignWindow(HWND window) const {
    return foreign_->Exists(window);
}

bool X11Display::ForeignClientSize(HWND window, int& width, int& height) const {
    return foreign_->ClientSize(window, width, height);
}

std::optional<std::uint32_t> X11Display::RootWindowNumber() const {
    return static_cast<std::uint32_t>(connection_->root());
}

bool X11Display::PostToForeignWindow(HWND, UINT, WPARAM, LPARAM) {
    // An X window has no queue of the platform's messages: nothing can be delivered.
    return false;
}

HWND X11Display::FindForeignWindow(const char* className, const char* title) {
    return foreign_->Find(className, title);
}

bool X11Display::RaiseForeignWindow(HWND window) {
    return foreign_->Raise(window);
}

// ---- Our windows --------------------------------------------------------------------------

void X11Display::WindowCreated(HWND window) {
    SyncPointerOnce();
    std::optional<WindowView> view = ViewWindow(window);
    if (!view) {
        return;
    }
    std::optional<x11::MirrorKind> kind = x11::MirrorKindOf(*view, ScreenWidth(), ScreenHeight());
    if (!kind) {
        return;  // drawn into its parent's picture
    }
    x11::XId host = server_.root;
    if (*kind == x11::MirrorKind::Preview) {
        x11::AsXId(view->parent, host);
    }
    mirrors_->Add(window, *kind, host);
}

void X11Display::WindowDestroyed(HWND window) {
    mirrors_->Remove(window);
    deferred_.Forget(window);
    UpdateCovers();
}

void X11Display::WindowChanged(HWND window) {
    mirrors_->WindowChanged(window);
}

void X11Display::PointerHidden(bool hidden) {
    mirrors_->SetPointerHidden(hidden);
}

}  // namespace standin
