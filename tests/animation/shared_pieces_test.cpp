// The frame grid, the random source and the banner's place.
#include <gtest/gtest.h>

#include "animation/frame_sheet.h"
#include "animation/saver_random.h"
#include "animation/title_banner.h"
#include "marked_pictures.h"

namespace {

// ResetFrameCounter is run on a counter left at frame 7, row 240, so its clearing shows. Each
// frame number then gives the corner (frameNumber % 4 × 160, frameNumber / 4 × 120); frame 6, for
// example, is (320, 120).
TEST(FrameSheet, CountingThroughACycleVisitsEveryCellInReadingOrder) {
    const POINT origins[12] = {{0, 0},     {160, 0},   {320, 0}, {480, 0},   {0, 120},   {160, 120},
                               {320, 120}, {480, 120}, {0, 240}, {160, 240}, {320, 240}, {480, 240}};
    FrameCounterRecord counter;
    counter.frameNumber = 7;
    counter.sourceY = 240;
    ResetFrameCounter(counter);
    EXPECT_EQ(counter.frameNumber, 0);
    EXPECT_EQ(counter.sourceX, 0);
    EXPECT_EQ(counter.sourceY, 0);
    for (LONG frame = 0; frame < FramesPerCycle; ++frame) {
        counter.frameNumber = frame;
        SelectFrameCell(counter);
        EXPECT_EQ(counter.sourceX, origins[frame].x) << "frame " << frame;
        EXPECT_EQ(counter.sourceY, origins[frame].y) << "frame " << frame;
    }
}

// Every value lies in 0..32767. The 25th and 26th values, 292 and 12382, match the random blit
// test's tick-14 place (292, 382) on 800 × 600, which is 292 % 640 and 12382 % 480.
TEST(SaverRandom, FreshSequenceIsTheFixedOne) {
    const LONG firstTwelve[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464, 5705, 28145};
    SaverRandom = SaverRandomRecord{};
    LONG values[26];
    for (LONG& value : values) {
        value = NextRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(values[i], firstTwelve[i]) << "value " << i + 1;
    }
    EXPECT_EQ(values[24], 292);
    EXPECT_EQ(values[25], 12382);

    // Nothing seeds it: starting again gives the same values.
    SaverRandom = SaverRandomRecord{};
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(NextRandom(), values[i]) << "value " << i + 1;
    }
}

// Each corner is half the width less 164 and half the height less 40, with halves rounded down, so
// 801 gives 236 just as 800 does. Small areas give negative corners, and ExpectBannerAt checks
// only pixels inside the area, so the banner is seen clipped there, not moved.
TEST(TitleBanner, SitsJustRightOfAndBelowTheCentreAndIsClippedNotMoved) {
    struct Case {
        LONG width, height;
        int x, y;
    };
    const Case cases[] = {
        {800, 600, 236, 260}, {640, 480, 156, 200}, {801, 600, 236, 260}, {200, 150, -64, 35}, {120, 60, -104, -10},
    };
    const PictureSurface banner = marked::MakeBanner();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        marked::MakeWindowSurface(c.width, c.height);
        DrawTitleBanner(WindowSurface, ClientArea, banner);
        marked::ExpectBannerAt(c.x, c.y);
        // Only the banner was drawn: just outside its rectangle stays black.
        if (marked::Inside(c.x - 1, c.y + 10)) {
            EXPECT_EQ(marked::Pixel(c.x - 1, c.y + 10), marked::Black);
        }
        if (marked::Inside(c.x + 10, c.y + 82)) {
            EXPECT_EQ(marked::Pixel(c.x + 10, c.y + 82), marked::Black);
        }
    }
}

}  // namespace
