// Mode 1: the frames dropped one by one at random places, then the screen cleared and the
// banner shown. One cycle is 12 frame ticks and 1 banner tick.
#pragma once

#include "animation/drawing_surfaces.h"
#include "animation/frame_sheet.h"
#include "platform/platform.h"

struct RandomBlitStateRecord {
    FrameCounterRecord frameCounter;
    LONG bannerPending = 0;  // set once frame 11 is drawn: the next tick shows the banner
};

extern RandomBlitStateRecord RandomBlitState;

// One tick on WindowSurface within ClientArea, both made ready by the caller.
void RandomBlitTick(const PictureSurface& titleBanner);
