// The screen as a display shows it, composed from the windows' own pixels.
#pragma once

#include "platform/linux/drawing/surface.h"

namespace standin {

// Draws the visible windows of ours onto `screen` (XRGB, the screen's size): previews inside
// other programs' windows first, then top-level windows from the bottom up, each with its
// frame and its children clipped to it.
void ComposeWindows(Surface& screen);

}  // namespace standin
