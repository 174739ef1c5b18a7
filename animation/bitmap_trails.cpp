#include "animation/bitmap_trails.h"

#include "animation/drawing_surfaces.h"
#include "animation/signed_arithmetic.h"

TrailsStateRecord TrailsState;

// Moves one axis by a step and flips the direction at the limit. The position is not
// clamped: the tick that turns draws at the place that crossed the limit. The limit
// (client extent − picture extent) is compared exactly, so no size can wrap it round.
static void MoveAxis(LONG& position, LONG& direction, LONG clientExtent, LONG pictureExtent) {
    const std::int64_t limit = ExactDifference(clientExtent, pictureExtent);
    if (direction != 0) {
        position = SaturatingAdd(position, TrailsStep);
        if (position >= limit) {
            direction = 0;
        }
    } else {
        position = SaturatingSubtract(position, TrailsStep);
        if (position <= 0) {
            direction = 1;
        }
    }
}

void BitmapTrailsTick() {
    MoveAxis(TrailsState.positionX, TrailsState.directionX, ClientArea.right, FrameSheetSurface.width);
    MoveAxis(TrailsState.positionY, TrailsState.directionY, ClientArea.bottom, FrameSheetSurface.height);
    StretchBlt(WindowSurface, TrailsState.positionX, TrailsState.positionY, FrameSheetSurface.width,
               FrameSheetSurface.height, FrameSheetSurface.surface, 0, 0, FrameSheetSurface.width,
               FrameSheetSurface.height, SRCCOPY);
}
