// Which monitor is the platform's screen and which are covered black, from what the server
// reports about its monitors.
#include "platform/linux/display/x11_monitor_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using standin::x11::MonitorLayout;
using standin::x11::PlanScreen;

// RECT has no equality operator, so the four edges are compared one by one.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The cases settle the order in which the screen is chosen. First comes RandR's primary monitor,
// taken by index among the user's monitors. Next is the monitor showing RandR's primary output,
// then Xinerama's first head, and last the whole X screen. A primary that is empty or outside the
// screen is skipped.
TEST(X11MonitorLayout, ThePrimaryMonitorIsTheScreenAndTheOthersAreCovered) {
    // The right monitor is shorter (1024 rows), so the strip of screen below it belongs to no
    // monitor.
    const RECT left{0, 0, 1920, 1080};
    const RECT right{1920, 0, 3200, 1024};
    // One output split by the user into two monitors (xrandr --setmonitor).
    const RECT output{0, 0, 2560, 720};
    // The two halves are what the user's split of the single output gives.
    const RECT first{0, 0, 1280, 720};
    const RECT second{1280, 0, 2560, 720};
    struct Case {
        const char* what;
        MonitorLayout layout;
        RECT primary;
        std::vector<RECT> covers;
    };
    // Covers are clipped to the screen: 1920..3200 on a 3000-wide screen becomes 1920..3000.
    // Monitors inside the primary are dropped, and duplicates appear once. When the primary is the
    // whole screen, every monitor lies inside it, so nothing is covered.
    const Case cases[] = {
        {"one X screen, nothing more known", {800, 600, {}, {}, {}, {}, {}}, {0, 0, 800, 600}, {}},
        {"RandR's primary on the right", {3200, 1080, {left, right}, right, {left, right}, {}, {}}, right, {left}},
        {"RandR's primary before Xinerama's first head",
         {3200, 1080, {left, right}, left, {right, left}, {}, {}},
         left,
         {right}},
        {"no RandR primary: Xinerama's first head",
         {3200, 1080, {left, right}, {}, {right, left}, {}, {}},
         right,
         {left}},
        {"a primary without picture falls to Xinerama",
         {3200, 1080, {left, right}, RECT{0, 0, 0, 0}, {left, right}, {}, {}},
         left,
         {right}},
        {"a primary beyond the screen falls to the whole screen",
         {1920, 1080, {left}, RECT{4000, 0, 5000, 800}, {}, {}, {}},
         {0, 0, 1920, 1080},
         {}},
        {"a monitor reaching past the screen is clipped",
         {3000, 1080, {left, right}, left, {}, {}, {}},
         left,
         {{1920, 0, 3000, 1024}}},
        {"a clone within the primary is not covered",
         {1920, 1080, {left, {0, 0, 1280, 1024}}, left, {}, {}, {}},
         left,
         {}},
        {"two outputs showing the same part are covered once",
         {3200, 1080, {left, right, right}, left, {}, {}, {}},
         left,
         {right}},
        {"RandR knows one output, Xinerama both heads",
         {3200, 1080, {left}, left, {left, right}, {}, {}},
         left,
         {right}},
        {"the whole screen covers nothing", {3200, 1080, {left, right}, {}, {}, {}, {}}, {0, 0, 3200, 1080}, {}},
        {"a monitor above and left of the primary",
         {2560, 2048, {{0, 0, 1280, 1024}, {1280, 1024, 2560, 2048}}, RECT{1280, 1024, 2560, 2048}, {}, {}, {}},
         {1280, 1024, 2560, 2048},
         {{0, 0, 1280, 1024}}},
        {"the user's monitors, none primary: Xinerama's first head, not the output they split",
         {2560, 720, {output}, {}, {first, second}, {first, second}, {}},
         first,
         {second}},
        {"the monitor showing the primary output, not the output's whole CRTC",
         {2560, 720, {output}, output, {first, second}, {first, second}, 0},
         first,
         {second}},
        {"RandR's primary monitor before its primary output and Xinerama",
         {2560, 720, {output}, output, {first, second}, {first, second}, 1},
         second,
         {first}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plan holds the chosen primary rectangle and the rectangles to cover, in the order
        // the test expects.
        const standin::x11::ScreenPlan plan = PlanScreen(c.layout);
        EXPECT_TRUE(Same(plan.primary, c.primary))
            << plan.primary.left << "," << plan.primary.top << " " << plan.primary.right << "," << plan.primary.bottom;
        // Stops this case here on a count mismatch so the loop below never indexes past either
        // list.
        ASSERT_EQ(plan.covers.size(), c.covers.size());
        for (std::size_t i = 0; i < c.covers.size(); ++i) {
            EXPECT_TRUE(Same(plan.covers[i], c.covers[i])) << "cover " << i;
        }
    }
}

}  // namespace
