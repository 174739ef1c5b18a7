/*
 * Each tick moves the whole frame sheet 10 pixels on each axis, turning at the edges, then copies
 * it at its new place without erasing, so earlier copies remain as trails.
 */
#include "animation/bitmap_trails.h"

#include "animation/drawing_surfaces.h"
#include "animation/signed_arithmetic.h"

TrailsStateRecord TrailsState;

void BitmapTrailsTick() {
    // Each axis turns on its own, and on a turning tick the copy lands past the limit.
    MoveAxis(TrailsState.positionX, TrailsState.directionX, ClientArea.right, FrameSheetSurface.width, TrailsStep);
    MoveAxis(TrailsState.positionY, TrailsState.directionY, ClientArea.bottom, FrameSheetSurface.height, TrailsStep);
    StretchBlt(WindowSurface, TrailsState.positionX, TrailsState.positionY, FrameSheetSurface.width,
               FrameSheetSurface.height, FrameSheetSurface.surface, 0, 0, FrameSheetSurface.width,
               FrameSheetSurface.height, SRCCOPY);
}
