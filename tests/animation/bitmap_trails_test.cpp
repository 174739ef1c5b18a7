// Bitmap Trails: the whole sheet sliding 10 pixels a tick, turning at the edges, never erased.
#include "animation/bitmap_trails.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "marked_pictures.h"

namespace {

class BitmapTrails : public testing::Test {
protected:
    void SetUp() override { marked::ResetAnimationState(); }
};

// The sheet copied 1:1 whole, its top-left corner at (x, y).
void ExpectSheetAt(int x, int y) {
    SCOPED_TRACE(testing::Message() << "sheet at (" << x << ", " << y << ")");
    marked::ExpectFrameAt(0, x, y);
    marked::ExpectFrameAt(11, x + 480, y + 240);
}

TEST_F(BitmapTrails, TurnsAtTheEdgesOf800x600) {
    struct Expected {
        int tick;
        int x, y;
        LONG directionX, directionY;
    };
    const Expected expected[] = {
        {1, 10, 10, 1, 1},   {15, 150, 150, 1, 1}, {16, 160, 160, 0, 1}, {17, 150, 170, 0, 1},
        {24, 80, 240, 0, 0}, {32, 0, 160, 1, 0},   {33, 10, 150, 1, 0},
    };
    marked::MakeWindowSurface(800, 600);
    int tick = 0;
    for (const Expected& e : expected) {
        while (tick < e.tick) {
            BitmapTrailsTick();
            ++tick;
        }
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        ExpectSheetAt(e.x, e.y);
        EXPECT_EQ(TrailsState.directionX, e.directionX);
        EXPECT_EQ(TrailsState.directionY, e.directionY);
    }
    // Nothing is erased: the first copy's top-left corner is still there.
    EXPECT_EQ(marked::Pixel(10, 10), marked::TopLeft(0));
}

TEST_F(BitmapTrails, PositionsPerAxisForTightAndLooseLimits) {
    struct Case {
        const char* name;
        LONG width, height;            // client area
        int sheetWidth, sheetHeight;   // picture's own size
        std::vector<POINT> positions;  // ticks 1, 2, ...
    };
    const Case cases[] = {
        {"picture wider than the client", 400, 300, 640, 360, {{10, 10}, {0, 0}, {10, 10}, {0, 0}}},
        {"largest area that alternates", 650, 370, 640, 360, {{10, 10}, {0, 0}, {10, 10}}},
        {"limit 25 overshoots to 30",
         665,
         385,
         640,
         360,
         {{10, 10}, {20, 20}, {30, 30}, {20, 20}, {10, 10}, {0, 0}, {10, 10}}},
        {"a picture's own size sets the limits", 800, 600, 300, 570, {{10, 10}, {20, 20}, {30, 30}, {40, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marked::ResetAnimationState();
        FrameSheetSurface = marked::MakeSheet(c.sheetWidth, c.sheetHeight);
        marked::MakeWindowSurface(c.width, c.height);
        for (std::size_t tick = 0; tick < c.positions.size(); ++tick) {
            BitmapTrailsTick();
            EXPECT_EQ(TrailsState.positionX, c.positions[tick].x) << "tick " << tick + 1;
            EXPECT_EQ(TrailsState.positionY, c.positions[tick].y) << "tick " << tick + 1;
            EXPECT_EQ(marked::Pixel(c.positions[tick].x, c.positions[tick].y), marked::TopLeft(0))
                << "tick " << tick + 1;
        }
        // The whole picture is drawn at its own size, beyond the frame grid too.
        const int farX = TrailsState.positionX + c.sheetWidth - 1;
        const int farY = TrailsState.positionY + c.sheetHeight - 1;
        if (marked::Inside(farX, farY) && (c.sheetWidth > 640 || c.sheetHeight > 360)) {
            EXPECT_EQ(marked::Pixel(farX, farY), marked::Colour(marked::OutsideGridIndex));
        }
    }
}

TEST_F(BitmapTrails, ResizedClientAreaTakesEffectOnTheNextTick) {
    marked::MakeWindowSurface(800, 600);
    for (int tick = 0; tick < 10; ++tick) {
        BitmapTrailsTick();  // to (100, 100), moving right and down
    }
    // Shrinking to 700 × 600 brings the horizontal limit to 60: the next step, 110, is past
    // it and turns; the vertical axis goes on.
    marked::ResizeWindowSurface(700, 600);
    BitmapTrailsTick();
    EXPECT_EQ(TrailsState.positionX, 110);
    EXPECT_EQ(TrailsState.directionX, 0);
    EXPECT_EQ(TrailsState.directionY, 1);
    ExpectSheetAt(110, 110);
    // Moving left it goes on down to 0 whatever the size.
    marked::ResizeWindowSurface(300, 600);
    for (int tick = 0; tick < 10; ++tick) {
        BitmapTrailsTick();
    }
    EXPECT_EQ(TrailsState.positionX, 10);
    EXPECT_EQ(TrailsState.directionX, 0);
    BitmapTrailsTick();
    EXPECT_EQ(TrailsState.positionX, 0);
    EXPECT_EQ(TrailsState.directionX, 1);
}

TEST_F(BitmapTrails, ExtremeSizesStayDefined) {
    // A limit beyond the 32-bit range must neither wrap round nor let the position do so.
    FrameSheetSurface.width = 10;
    FrameSheetSurface.height = 10;
    WindowSurface = nullptr;  // nothing to draw on; only the arithmetic is under test
    ClientArea = {0, 0, INT32_MAX, INT32_MAX};
    TrailsState.positionX = INT32_MAX - 5;
    TrailsState.positionY = INT32_MAX - 30;
    BitmapTrailsTick();
    EXPECT_EQ(TrailsState.positionX, INT32_MAX);
    EXPECT_EQ(TrailsState.directionX, 0);
    EXPECT_EQ(TrailsState.positionY, INT32_MAX - 20);
    EXPECT_EQ(TrailsState.directionY, 1);

    FrameSheetSurface.width = INT32_MAX;  // client minus picture: far below the 32-bit range
    ClientArea = {0, 0, -10, 0};
    TrailsState = TrailsStateRecord{};
    BitmapTrailsTick();
    EXPECT_EQ(TrailsState.positionX, 10);
    EXPECT_EQ(TrailsState.directionX, 0);
}

}  // namespace
