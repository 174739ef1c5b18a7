// The screen as a display shows it, composed from the windows' own pixels.
#pragma once

#include "platform/linux/drawing/surface.h"
#include "platform/platform.h"

namespace standin {

// Draws the visible windows of ours onto `screen` (XRGB, the screen's size): previews inside
// other programs' windows first, then top-level windows from the bottom up, each with its
// frame and its children clipped to it.
void ComposeWindows(Surface& screen);

// One window as a display that mirrors it shows it: its frame (top-level windows), its
// client pixels and its children, on a surface of the whole window's size.
Surface ComposeWindow(HWND window);

}  // namespace standin
