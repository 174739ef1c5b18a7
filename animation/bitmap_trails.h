// Mode 2: the whole frame sheet sliding diagonally, 10 pixels a tick on each axis, turning
// at the edges and never erased, so that it leaves trails.
#pragma once

#include "platform/platform.h"

constexpr LONG TrailsStep = 10;

struct TrailsStateRecord {
    LONG positionX = 0;
    LONG positionY = 0;
    LONG directionX = 1;  // 1 while positionX grows, 0 while it shrinks
    LONG directionY = 1;
};

extern TrailsStateRecord TrailsState;

// One tick on WindowSurface within ClientArea, drawing FrameSheetSurface at its own size.
void BitmapTrailsTick();
