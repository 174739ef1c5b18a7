#include "animation/bitmap_bounce.h"

#include <algorithm>

#include "animation/signed_arithmetic.h"
#include "animation/title_banner.h"
#include "settings/settings_store.h"

BounceStateRecord BounceState;

// The black fills cover the client area and, after the client area has shrunk, the rest of
// the larger buffer too: a frame overhanging the smaller area would otherwise stay in the
// buffer and come back into view if the area grew again. While the size is unchanged this is
// exactly the client area.
static void BlackOutBackBuffer() {
    const RECT whole = {0, 0, std::max(ClientArea.right, BounceState.backBufferWidth),
                        std::max(ClientArea.bottom, BounceState.backBufferHeight)};
    FillRect(BounceState.BackBuffer, &whole, BlackBrush());
}

// Puts a fresh picture of width × height into the back buffer and blacks it out. The size is
// recorded even when the platform refuses the picture, so a failure is not retried on every
// tick; only a later, larger client area tries again.
static void SizeBackBuffer(LONG width, LONG height) {
    BounceState.backBufferWidth = width;
    BounceState.backBufferHeight = height;
    HBITMAP picture = CreateCompatibleBitmap(WindowSurface, width, height);
    if (picture == nullptr) {
        return;
    }
    SelectObject(BounceState.BackBuffer, picture);
    if (BounceState.backBufferPicture != nullptr) {
        DeleteObject(BounceState.backBufferPicture);  // no longer selected anywhere
    }
    BounceState.backBufferPicture = picture;
    BlackOutBackBuffer();
}

// The back buffer is made once, at the client size of the first tick. If the client area
// later grows past that size it is made again, large enough for both the old and the new
// size: otherwise the part of the window beyond the first size would be copied from outside
// the buffer and show whatever the window held before. An unchanged or smaller client area
// keeps the buffer it has.
static void MakeBackBufferReady() {
    if (BounceState.backBufferReady == 0) {
        BounceState.BackBuffer = CreateCompatibleDC(nullptr);
        BounceState.backBufferReady = 1;
        SizeBackBuffer(ClientArea.right, ClientArea.bottom);
        return;
    }
    if (ClientArea.right > BounceState.backBufferWidth || ClientArea.bottom > BounceState.backBufferHeight) {
        SizeBackBuffer(std::max(ClientArea.right, BounceState.backBufferWidth),
                       std::max(ClientArea.bottom, BounceState.backBufferHeight));
    }
}

void BitmapBounceTick(const PictureSurface& titleBanner) {
    MakeBackBufferReady();

    FrameCounterRecord& counter = BounceState.frameCounter;
    if (counter.frameNumber >= FramesPerCycle) {
        ResetFrameCounter(counter);  // after frame 11, or a corner that skipped one
    }
    SelectFrameCell(counter);

    DrawTitleBanner(BounceState.BackBuffer, ClientArea, titleBanner);
    StretchBlt(BounceState.BackBuffer, BounceState.positionX, BounceState.positionY, FrameWidth, FrameHeight,
               FrameSheetSurface.surface, counter.sourceX, counter.sourceY, FrameWidth, FrameHeight, SRCCOPY);
    StretchBlt(WindowSurface, 0, 0, ClientArea.right, ClientArea.bottom, BounceState.BackBuffer, 0, 0, ClientArea.right,
               ClientArea.bottom, SRCCOPY);
    BlackOutBackBuffer();

    const LONG speed = SaverSettings.redrawSpeed;
    // Each turn moves on to the next frame; a corner turns both axes and so skips one.
    if (MoveAxis(BounceState.positionX, BounceState.directionX, ClientArea.right, FrameWidth, speed)) {
        counter.frameNumber += 1;
    }
    if (MoveAxis(BounceState.positionY, BounceState.directionY, ClientArea.bottom, FrameHeight, speed)) {
        counter.frameNumber += 1;
    }
}
