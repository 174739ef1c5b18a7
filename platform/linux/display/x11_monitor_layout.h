// Which part of the X screen is the platform's screen and which parts are covered black: the
// platform has one screen with its origin at the primary monitor's top left, while the X
// screen may span several monitors. Kept apart from the server so it can be tested without one.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace standin::x11 {

// What the server tells about its monitors, in X screen coordinates.
struct MonitorLayout {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<RECT> randrOutputs;          // the active outputs' CRTCs
    std::optional<RECT> randrPrimaryOutput;  // the primary output's CRTC, when one is set and lit
    std::vector<RECT> xineramaHeads;         // in the server's order; empty without Xinerama
    // RandR 1.5's monitors: the ones the user defined (xrandr --setmonitor) and one for every
    // other lit output; empty when the server is older.
    std::vector<RECT> randrMonitors;
    // The monitor flagged primary, else the one showing the primary output.
    std::optional<std::size_t> randrPrimaryMonitor;
};

struct ScreenPlan {
    RECT primary{};            // the platform's screen, in X screen coordinates
    std::vector<RECT> covers;  // every other monitor, to be covered black
};

// The primary monitor is RandR's primary monitor, else its primary output, else Xinerama's
// first head, else the whole X screen. Where the server has RandR's monitors they stand for
// RandR entirely: a user's monitors split an output, so its CRTC is not a monitor. The covers
// are every monitor RandR or Xinerama knows, clipped to the X screen; one that then shows
// nothing, lies within the primary one (a clone) or repeats another is left out. The whole X
// screen as the primary has no covers.
ScreenPlan PlanScreen(const MonitorLayout& layout);

}  // namespace standin::x11
