/*
 * Turns a MonitorLayout into a ScreenPlan by choosing the rectangle that becomes the platform's
 * screen and listing the other monitors to cover. The helpers compare and clip rectangles whose
 * right and bottom edges are exclusive. PlanScreen uses nothing but its argument, so it can run
 * without a server.
 */
#include "platform/linux/display/x11_monitor_layout.h"

#include <algorithm>

namespace standin::x11 {

namespace {

// Also true of the inverted rectangles clipping leaves, e.g. a head at left 2000 on a 1920-wide
// screen clips to left 2000, right 1920.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Shared edges count as inside, so a monitor equal to the primary one is taken for a clone.
bool Within(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The result may be inverted when `r` lies off the screen; callers test it with Empty.
RECT ClipToScreen(const RECT& r, int width, int height) {
    return RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width),
                std::min<LONG>(r.bottom, height)};
}

}  // namespace

ScreenPlan PlanScreen(const MonitorLayout& layout) {
    const int width = layout.screenWidth;
    const int height = layout.screenHeight;
    ScreenPlan plan;
    plan.primary = RECT{0, 0, width, height};
    const bool byMonitors = !layout.randrMonitors.empty();
    const std::vector<RECT>& randr = byMonitors ? layout.randrMonitors : layout.randrOutputs;
    std::optional<RECT> randrPrimary = layout.randrPrimaryOutput;
    // The output-based primary is dropped here; an index past the list leaves no RandR primary, so
    // Xinerama's first head is tried.
    if (byMonitors) {
        randrPrimary.reset();
        if (layout.randrPrimaryMonitor && *layout.randrPrimaryMonitor < layout.randrMonitors.size()) {
            randrPrimary = layout.randrMonitors[*layout.randrPrimaryMonitor];
        }
    }
    if (randrPrimary && !Empty(ClipToScreen(*randrPrimary, width, height))) {
        plan.primary = ClipToScreen(*randrPrimary, width, height);
    } else if (!layout.xineramaHeads.empty() && !Empty(ClipToScreen(layout.xineramaHeads.front(), width, height))) {
        plan.primary = ClipToScreen(layout.xineramaHeads.front(), width, height);
    } else {
        // With no usable primary the whole X screen stays the platform's screen and nothing is
        // covered.
        return plan;
    }
    // Either source may know monitors the other does not (a nested server's RandR knows one
    // output while its Xinerama has every head).
    for (const std::vector<RECT>* monitors : {&randr, &layout.xineramaHeads}) {
        for (const RECT& monitor : *monitors) {
            const RECT clipped = ClipToScreen(monitor, width, height);
            const bool repeated = std::any_of(plan.covers.begin(), plan.covers.end(),
                                              [&](const RECT& cover) { return Same(cover, clipped); });
            if (!Empty(clipped) && !Within(clipped, plan.primary) && !repeated) {
                plan.covers.push_back(clipped);
            }
        }
    }
    return plan;
}

}  // namespace standin::x11
