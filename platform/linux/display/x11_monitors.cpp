/*
 * Reads the X screen's monitors from RandR and Xinerama into a MonitorLayout, tells change events
 * apart from others, and shows black windows over given rectangles. MonitorWatch's constructor
 * probes the extensions and selects events on the root once; Read asks the server afresh each time
 * it is called, and IsChange filters the event loop's events. BlackCovers keeps the windows it
 * made together with the rectangles they cover and rebuilds them only when that list differs.
 */
#include "platform/linux/display/x11_monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/linux/display/x11_connection.h"

namespace standin::x11 {

namespace {

// Width and height are added to the origin: x 1920 with width 1280 gives right 3200.
RECT RectOf(int x, int y, unsigned width, unsigned height) {
    return RECT{x, y, x + static_cast<LONG>(width), y + static_cast<LONG>(height)};
}

// Order matters: the same rectangles in another order count as different, so the covers are
// rebuilt.
bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const RECT& x, const RECT& y) {
               return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
           });
}

// The lit CRTC an output shows, if any.
std::optional<RECT> CrtcOfOutput(::Display* display, XRRScreenResources* resources, RROutput output) {
    // Stays empty for an output with no CRTC, or one whose CRTC has no mode or no size, so outputs
    // that are off are not listed.
    std::optional<RECT> rect;
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info == nullptr) {
        return rect;
    }
    if (info->crtc != 0) {
        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, info->crtc)) {
            if (crtc->mode != 0 && crtc->width > 0 && crtc->height > 0) {
                rect = RectOf(crtc->x, crtc->y, crtc->width, crtc->height);
            }
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeOutputInfo(info);
    return rect;
}

}  // namespace

MonitorWatch::MonitorWatch(const Server& server) : server_(server) {
    ::Display* display = server.display;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (XRRQueryExtension(display, &randrEvent_, &errorBase) && XRRQueryVersion(display, &major, &minor)) {
        // 1.2 brings CRTCs and outputs, 1.5 monitors; a server below 1.2 is only watched for
        // screen changes.
        randrOutputs_ = major > 1 || (major == 1 && minor >= 2);
        randrMonitors_ = major > 1 || (major == 1 && minor >= 5);
        int mask = RRScreenChangeNotifyMask;
        if (randrOutputs_) {
            mask |= RRCrtcChangeNotifyMask | RROutputChangeNotifyMask;
        }
        XRRSelectInput(display, server.root, mask);
    } else {
        // IsChange reads -1 as no RandR and skips its event numbers.
        randrEvent_ = -1;
    }
    int xineramaEvent = 0;
    xinerama_ = XineramaQueryExtension(display, &xineramaEvent, &errorBase) && XineramaIsActive(display);
    // A monitor set or deleted sends no RandR event, only the root's ConfigureNotify.
    XWindowAttributes root{};
    if (XGetWindowAttributes(display, server.root, &root) != 0) {
        // The client's current mask on the root is kept and StructureNotifyMask added to it, since
        // XSelectInput replaces this client's whole mask.
        XSelectInput(display, server.root, root.your_event_mask | StructureNotifyMask);
    }
}

MonitorLayout MonitorWatch::Read() const {
    ::Display* display = server_.display;
    MonitorLayout layout;
    RROutput primary = 0;
    ::Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // The root's size as the server has it now; if that fails, Xlib's own idea of the screen,
    // which IsChange keeps up to date with RandR.
    if (XGetGeometry(display, server_.root, &root, &x, &y, &width, &height, &border, &depth)) {
        layout.screenWidth = static_cast<int>(width);
        layout.screenHeight = static_cast<int>(height);
    } else {
        layout.screenWidth = DisplayWidth(display, server_.screen);
        layout.screenHeight = DisplayHeight(display, server_.screen);
    }
    if (randrOutputs_) {
        ErrorTrap trap(display);  // outputs and CRTCs may change while they are asked about
        if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, server_.root)) {
            for (int i = 0; i < resources->noutput; ++i) {
                if (std::optional<RECT> rect = CrtcOfOutput(display, resources, resources->outputs[i])) {
                    layout.randrOutputs.push_back(*rect);
                }
            }
            primary = XRRGetOutputPrimary(display, server_.root);
            if (primary != 0) {
                layout.randrPrimaryOutput = CrtcOfOutput(display, resources, primary);
            }
            XRRFreeScreenResources(resources);
        }
        // A query that hit an error drops everything read from it, so the layout never holds a
        // partial list of outputs.
        if (trap.Failed()) {
            layout.randrOutputs.clear();
            layout.randrPrimaryOutput.reset();
        }
    }
    if (randrMonitors_) {
        // The primary output goes along so that a monitor showing it can stand for the primary
        // when none is flagged.
        ReadMonitors(primary, layout);
    }
    // Asked again each time, as Xinerama may have become inactive since the constructor.
    if (xinerama_ && XineramaIsActive(display)) {
        int count = 0;
        if (XineramaScreenInfo* heads = XineramaQueryScreens(display, &count)) {
            for (int i = 0; i < count; ++i) {
                // Negative sizes are clamped to 0, giving an empty rectangle that PlanScreen
                // leaves out.
                layout.xineramaHeads.push_back(RectOf(heads[i].x_org, heads[i].y_org,
                                                      static_cast<unsigned>(std::max<short>(heads[i].width, 0)),
                                                      static_cast<unsigned>(std::max<short>(heads[i].height, 0))));
            }
            XFree(heads);
        }
    }
    return layout;
}

void MonitorWatch::ReadMonitors(RROutput primaryOutput, MonitorLayout& layout) const {
    ErrorTrap trap(server_.display);
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(server_.display, server_.root, True, &count);
    if (monitors == nullptr) {
        return;
    }
    std::optional<std::size_t> showingPrimaryOutput;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        const auto index = static_cast<std::size_t>(i);
        layout.randrMonitors.push_back(RectOf(monitor.x, monitor.y, static_cast<unsigned>(std::max(monitor.width, 0)),
                                              static_cast<unsigned>(std::max(monitor.height, 0))));
        // When several monitors are flagged primary, the first one wins.
        if (monitor.primary && !layout.randrPrimaryMonitor) {
            layout.randrPrimaryMonitor = index;
        }
        const RROutput* begin = monitor.outputs;
        const RROutput* end = begin + std::max(monitor.noutput, 0);
        // The first monitor whose outputs include the primary output is remembered as the
        // fallback.
        if (primaryOutput != 0 && !showingPrimaryOutput && std::find(begin, end, primaryOutput) != end) {
            showingPrimaryOutput = index;
        }
    }
    XRRFreeMonitors(monitors);
    if (!layout.randrPrimaryMonitor) {
        layout.randrPrimaryMonitor = showingPrimaryOutput;
    }
    // As in Read, an error discards the monitors and their primary together, leaving PlanScreen to
    // use outputs or Xinerama.
    if (trap.Failed()) {
        layout.randrMonitors.clear();
        layout.randrPrimaryMonitor.reset();
    }
}

bool MonitorWatch::IsChange(XEvent& event) const {
    // Checked before RandR so that set or deleted monitors are noticed even where RandR sends
    // nothing.
    if (event.type == ConfigureNotify && event.xconfigure.window == server_.root) {
        return true;
    }
    if (randrEvent_ < 0) {
        return false;
    }
    if (event.type == randrEvent_ + RRScreenChangeNotify) {
        // Brings Xlib's cached screen size in line, which Read falls back on when XGetGeometry
        // fails.
        XRRUpdateConfiguration(&event);
        return true;
    }
    // RRNotify carries the CRTC and output change events selected in the constructor.
    return event.type == randrEvent_ + RRNotify;
}

void BlackCovers::Show(const std::vector<RECT>& rects, ::Window saver) {
    ::Display* display = server_.display;
    // An unchanged list keeps the windows it has; only the restacking below runs again.
    if (!SameRects(rects, shown_)) {
        Hide();
        for (const RECT& rect : rects) {
            XSetWindowAttributes attributes{};
            attributes.background_pixel = BlackPixel(display, server_.screen);
            // Override-redirect keeps the window manager from placing or decorating the covers.
            attributes.override_redirect = True;
            // Without the grabs, input over a cover still reaches the saver.
            attributes.event_mask =
                KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
            ::Window cover =
                XCreateWindow(display, server_.root, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                              static_cast<unsigned>(rect.bottom - rect.top), 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
            XMapWindow(display, cover);
            windows_.push_back(cover);
        }
        shown_ = rects;
    }
    // Each cover just below the saver, so nothing of another program's shows between them.
    for (::Window cover : windows_) {
        XWindowChanges changes{};
        changes.sibling = saver;
        changes.stack_mode = Below;
        ErrorTrap trap(display);  // the saver's window may be going
        XConfigureWindow(display, cover, CWSibling | CWStackMode, &changes);
        // The outcome is ignored: a saver that is gone leaves nothing to stack against.
        trap.Failed();
    }
}

void BlackCovers::Hide() {
    for (::Window cover : windows_) {
        XDestroyWindow(server_.display, cover);
    }
    windows_.clear();
    // Clearing the rectangles makes the next Show build afresh.
    shown_.clear();
}

bool BlackCovers::Owns(::Window xwindow) const {
    return std::find(windows_.begin(), windows_.end(), xwindow) != windows_.end();
}

}  // namespace standin::x11
