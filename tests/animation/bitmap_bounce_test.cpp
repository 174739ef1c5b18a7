// Bitmap Bounce: one frame bouncing over black around the banner, composed off screen.
#include "animation/bitmap_bounce.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "marked_pictures.h"

namespace {

class BitmapBounce : public testing::Test {
protected:
    void SetUp() override { marked::ResetAnimationState(); }
    void Run(int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            BitmapBounceTick(banner);
        }
    }
    // What the window shows after a tick: exactly one frame, whole where it fits, over the
    // banner in the middle, on black.
    void ExpectOnlyFrameAt(int frame, int x, int y) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " at (" << x << ", " << y << ")");
        const auto hits = marked::TopLeftMarkers();
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].frame, frame);
        EXPECT_EQ(hits[0].x, x);
        EXPECT_EQ(hits[0].y, y);
        marked::ExpectFrameAt(frame, x, y);
    }
    PictureSurface banner = marked::MakeBanner();
};

TEST_F(BitmapBounce, BouncesRoundAn800x600AreaAtSpeed5) {
    SaverSettings.redrawSpeed = 5;
    marked::MakeWindowSurface(800, 600);
    struct Expected {
        int tick;
        int frame;
        int x, y;
    };
    // Shown by the tick, which then moves it on; turns show the next frame from the tick
    // after, and the corner at tick 384 skips frame 6.
    const Expected expected[] = {
        {1, 0, 0, 0},       {2, 0, 5, 5},       {96, 0, 475, 475}, {97, 1, 480, 480},
        {128, 1, 635, 325}, {129, 2, 640, 320}, {193, 3, 320, 0},  {257, 4, 0, 320},
        {289, 5, 160, 480}, {384, 5, 635, 5},   {385, 7, 640, 0},
    };
    int tick = 0;
    for (const Expected& e : expected) {
        Run(e.tick - tick);
        tick = e.tick;
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        ExpectOnlyFrameAt(e.frame, e.x, e.y);
        marked::ExpectBannerAt(236, 260);
    }
    EXPECT_EQ(BounceState.positionX, 635);
    EXPECT_EQ(BounceState.positionY, 5);
    EXPECT_EQ(BounceState.frameCounter.frameNumber, 7);
}

TEST_F(BitmapBounce, FrameCoversTheBannerAndNothingTrails) {
    SaverSettings.redrawSpeed = 5;
    marked::MakeWindowSurface(800, 600);
    BounceState.positionX = 300;  // over the banner's top-left corner at (236, 260)
    BounceState.positionY = 200;
    Run(1);
    ExpectOnlyFrameAt(0, 300, 200);
    EXPECT_EQ(marked::Pixel(300 + 159, 200 + 119), marked::BottomRight(0));
    EXPECT_EQ(marked::Pixel(236, 260), marked::Colour(marked::BannerTopLeftIndex));
    Run(1);
    ExpectOnlyFrameAt(0, 305, 205);
    EXPECT_EQ(marked::Pixel(300, 200 + 50), marked::Black) << "the last tick's frame is gone";
}

TEST_F(BitmapBounce, SmallAndTightAreasTurnOnEveryTick) {
    struct Case {
        const char* name;
        LONG width, height, speed;
    };
    const Case cases[] = {
        {"smaller than a frame", 100, 80, 3},
        {"exactly one frame", 160, 120, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marked::ResetAnimationState();
        SaverSettings.redrawSpeed = c.speed;
        marked::MakeWindowSurface(c.width, c.height);
        // Both axes turn every tick: frames 0, 2, …, 10, then frame 0 again.
        for (int tick = 0; tick < 8; ++tick) {
            const int frame = (tick % 6) * 2;
            const int place = (tick % 2) * c.speed;
            Run(1);
            SCOPED_TRACE(testing::Message() << "tick " << tick + 1);
            ExpectOnlyFrameAt(frame, place, place);
        }
    }
}

TEST_F(BitmapBounce, ZeroAndNegativeSpeeds) {
    SaverSettings.redrawSpeed = 0;
    marked::MakeWindowSurface(800, 600);
    Run(50);
    ExpectOnlyFrameAt(0, 0, 0);

    marked::ResetAnimationState();
    SaverSettings.redrawSpeed = -7;
    marked::MakeWindowSurface(800, 600);
    Run(1);
    ExpectOnlyFrameAt(0, 0, 0);
    Run(2);
    marked::ExpectFrameAt(0, -14, -14);  // up and to the left, never turning
    EXPECT_EQ(BounceState.positionX, -21);
    EXPECT_EQ(BounceState.directionX, 1);
    Run(30);
    EXPECT_TRUE(marked::TopLeftMarkers().empty());
    EXPECT_EQ(marked::Pixel(0, 0), marked::Black) << "the frame has left; the banner stays alone";
    marked::ExpectBannerAt(236, 260);
    EXPECT_EQ(BounceState.frameCounter.frameNumber, 0);
}

TEST_F(BitmapBounce, PositionsSaturateAtTheEndsOfThe32BitRange) {
    marked::MakeWindowSurface(800, 600);
    struct Case {
        LONG speed;
        LONG startX;
        LONG directionX;
        LONG endX;
        LONG endDirectionX;
    };
    const Case cases[] = {
        {-7, INT32_MIN + 3, 1, INT32_MIN, 1},  // runs away leftwards and stays out of sight
        {INT32_MIN, 0, 0, INT32_MAX, 0},       // 0 − (−2^31) does not fit either
        {INT32_MAX, 100, 1, INT32_MAX, 0},     // past the right limit: turns as usual
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed);
        SaverSettings.redrawSpeed = c.speed;
        BounceState.positionX = c.startX;
        BounceState.directionX = c.directionX;
        BounceState.positionY = 0;
        BounceState.directionY = 1;
        Run(1);
        EXPECT_EQ(BounceState.positionX, c.endX);
        EXPECT_EQ(BounceState.directionX, c.endDirectionX);
    }
}

TEST_F(BitmapBounce, BackBufferIsMadeOnceAndAgainOnlyWhenTheAreaGrows) {
    SaverSettings.redrawSpeed = 5;
    marked::MakeWindowSurface(400, 300);
    Run(1);
    ASSERT_NE(BounceState.BackBuffer, nullptr);
    const HDC buffer = BounceState.BackBuffer;
    const HBITMAP firstPicture = BounceState.backBufferPicture;
    Run(20);
    EXPECT_EQ(BounceState.backBufferPicture, firstPicture) << "same size: made once";

    // A larger window whose new part holds something else: after one tick it must show
    // black and the banner at its new place, not what was there.
    marked::ResizeWindowSurface(800, 600);
    marked::Paint(800, 600, marked::White);
    Run(1);
    EXPECT_EQ(BounceState.BackBuffer, buffer);
    EXPECT_NE(BounceState.backBufferPicture, firstPicture);
    EXPECT_EQ(marked::Pixel(799, 599), marked::Black);
    EXPECT_EQ(marked::Pixel(420, 20), marked::Black);
    marked::ExpectBannerAt(236, 260);
    ExpectOnlyFrameAt(0, 105, 105);

    // Shrinking keeps the buffer; a frame overhanging the smaller area must not come back
    // into view when the area grows again.
    const HBITMAP grownPicture = BounceState.backBufferPicture;
    marked::ResizeWindowSurface(200, 150);
    BounceState.positionX = 150;
    BounceState.positionY = 100;
    Run(1);
    EXPECT_EQ(BounceState.backBufferPicture, grownPicture);
    marked::ExpectFrameAt(0, 150, 100);  // then both axes turn: frame 2 comes next
    marked::ResizeWindowSurface(800, 600);
    BounceState.positionX = 600;
    BounceState.positionY = 400;
    Run(1);
    EXPECT_EQ(BounceState.backBufferPicture, grownPicture);
    ExpectOnlyFrameAt(2, 600, 400);
    EXPECT_EQ(marked::Pixel(250, 150), marked::Black) << "the overhang of the smaller area came back";
}

}  // namespace
