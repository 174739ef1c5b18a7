#include "animation/random_blit.h"

#include <cstdint>

#include "animation/saver_random.h"
#include "animation/signed_arithmetic.h"
#include "animation/title_banner.h"

RandomBlitStateRecord RandomBlitState;

// A random place on one axis: the next random value modulo (extent − frame extent), the
// remainder taking the dividend's sign as in truncating division. With a client area
// smaller than a frame the divisor is negative and the places fall in 0..frame − extent −1,
// overhanging the far edge.
//
// A client area exactly one frame wide (or high) makes the divisor zero and leaves no range
// of places; the frame then fills that axis exactly, so the only place is 0. The random
// value is still taken, so the sequence stays aligned with every other size: tick n always
// uses the same two values whatever the window's size.
static LONG RandomPlace(LONG extent, LONG frameExtent) {
    const std::int64_t value = NextRandom();
    const std::int64_t divisor = ExactDifference(extent, frameExtent);
    if (divisor == 0) {
        return 0;
    }
    return static_cast<LONG>(value % divisor);
}

static void BannerTick(const PictureSurface& titleBanner) {
    FillRect(WindowSurface, &ClientArea, BlackBrush());
    RandomBlitState.bannerPending = 0;
    DrawTitleBanner(WindowSurface, ClientArea, titleBanner);
}

static void FrameTick() {
    FrameCounterRecord& counter = RandomBlitState.frameCounter;
    SelectFrameCell(counter);
    const LONG x = RandomPlace(ClientArea.right, FrameWidth);  // x first, then y
    const LONG y = RandomPlace(ClientArea.bottom, FrameHeight);
    StretchBlt(WindowSurface, x, y, FrameWidth, FrameHeight, FrameSheetSurface.surface, counter.sourceX,
               counter.sourceY, FrameWidth, FrameHeight, SRCCOPY);
    counter.frameNumber += 1;
    if (counter.frameNumber >= FramesPerCycle) {
        ResetFrameCounter(counter);
        RandomBlitState.bannerPending = 1;
    }
}

void RandomBlitTick(const PictureSurface& titleBanner) {
    if (RandomBlitState.bannerPending != 0) {
        BannerTick(titleBanner);
    } else {
        FrameTick();
    }
}
