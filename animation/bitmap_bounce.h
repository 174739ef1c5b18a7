// Mode 3: one frame bouncing over a black client area around the banner, moving by the
// redraw speed on each axis and switching frame at every bounce. Each tick is composed in
// the back buffer and copied to the window in one piece.
#pragma once

#include "animation/drawing_surfaces.h"
#include "animation/frame_sheet.h"
#include "platform/platform.h"

struct BounceStateRecord {
    FrameCounterRecord frameCounter;
    LONG positionX = 0;
    LONG positionY = 0;
    LONG directionX = 1;  // 1 while positionX grows, 0 while it shrinks
    LONG directionY = 1;
    HDC BackBuffer = nullptr;
    HBITMAP backBufferPicture = nullptr;
    LONG backBufferWidth = 0;  // the size last asked for, made or not
    LONG backBufferHeight = 0;
    LONG backBufferReady = 0;  // set after the first attempt to make it; never cleared
};

extern BounceStateRecord BounceState;

// One tick on WindowSurface within ClientArea, at the redraw speed of SaverSettings.
void BitmapBounceTick(const PictureSurface& titleBanner);
