// The surfaces the animation shares: the window's own surface, the measured client area
// and memory surfaces holding loaded pictures.
#pragma once

#include "platform/platform.h"

struct PictureSurface {
    HDC surface = nullptr;
    HBITMAP picture = nullptr;
    LONG width = 0;  // recorded for the frame sheet only
    LONG height = 0;
};

extern HDC WindowSurface;
extern RECT ClientArea;
extern PictureSurface FrameSheetSurface;

// Makes a memory surface, selects the picture into it and keeps both in the record.
void SelectIntoNewSurface(PictureSurface& target, HBITMAP picture);

// The platform's stock black brush, for the fills that black out a surface.
HBRUSH BlackBrush();
