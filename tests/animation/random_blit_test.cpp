// Random Blit: frames piled up at random places, then a black screen with the banner.
#include "animation/random_blit.h"

#include <gtest/gtest.h>

#include "animation/saver_random.h"
#include "marked_pictures.h"

namespace {

class RandomBlit : public testing::Test {
protected:
    void SetUp() override { marked::ResetAnimationState(); }
    PictureSurface banner = marked::MakeBanner();
};

struct FirstFrames {
    LONG width, height;
    POINT places[3];
};

// The first three frames' places for a fresh process, including client areas smaller than
// one frame (negative divisors: the frames overhang and are clipped) and areas exactly one
// frame wide or high (no range on that axis: the frame sits at 0 there, and the random value
// is still used up, so the other axis matches the larger areas).
const FirstFrames firstFrameCases[] = {
    {800, 600, {{41, 227}, {574, 100}, {609, 364}}}, {640, 480, {{41, 107}, {94, 220}, {449, 244}}},
    {100, 80, {{41, 27}, {34, 20}, {29, 4}}},        {160, 600, {{0, 227}, {0, 100}, {0, 364}}},
    {800, 120, {{41, 0}, {574, 0}, {609, 0}}},       {160, 120, {{0, 0}, {0, 0}, {0, 0}}},
};

TEST_F(RandomBlit, FirstFramesLandAtTheirPlacesAndPileUp) {
    for (const FirstFrames& c : firstFrameCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        marked::ResetAnimationState();
        marked::MakeWindowSurface(c.width, c.height);
        for (int frame = 0; frame < 3; ++frame) {
            RandomBlitTick(banner);
        }
        // Later frames cover earlier ones where they overlap, so check the last one whole and
        // the earlier ones by their top-left markers where nothing later covers them.
        marked::ExpectFrameAt(2, c.places[2].x, c.places[2].y);
        for (int frame = 0; frame < 2; ++frame) {
            const POINT at = c.places[frame];
            const POINT later = c.places[frame + 1];
            const bool covered = at.x >= later.x && at.x < later.x + 160 && at.y >= later.y && at.y < later.y + 120;
            if (!covered) {
                EXPECT_EQ(marked::Pixel(at.x, at.y), marked::TopLeft(frame)) << "frame " << frame;
            }
        }
        EXPECT_EQ(RandomBlitState.frameCounter.frameNumber, 3);
    }
}

TEST_F(RandomBlit, ThirteenTickCycleEndsWithTheBannerOnBlack) {
    marked::MakeWindowSurface(800, 600);
    for (int tick = 1; tick <= 12; ++tick) {
        RandomBlitTick(banner);
        // Each frame tick draws the next cell whole, wherever it lands.
        const auto hits = marked::TopLeftMarkers();
        bool found = false;
        for (const auto& hit : hits) {
            if (hit.frame == tick - 1) {
                found = true;
                marked::ExpectFrameAt(hit.frame, hit.x, hit.y);
            }
        }
        EXPECT_TRUE(found) << "tick " << tick;
    }
    EXPECT_EQ(RandomBlitState.frameCounter.frameNumber, 0);
    EXPECT_EQ(RandomBlitState.frameCounter.sourceX, 0);
    EXPECT_EQ(RandomBlitState.frameCounter.sourceY, 0);
    EXPECT_EQ(RandomBlitState.bannerPending, 1);

    const DWORD randomBefore = SaverRandom.state;
    RandomBlitTick(banner);  // tick 13
    EXPECT_EQ(SaverRandom.state, randomBefore) << "the banner tick takes no random value";
    EXPECT_EQ(RandomBlitState.bannerPending, 0);
    EXPECT_TRUE(marked::TopLeftMarkers().empty()) << "the banner tick clears every frame";
    marked::ExpectBannerAt(236, 260);
    EXPECT_EQ(marked::Pixel(0, 0), marked::Black);
    EXPECT_EQ(marked::Pixel(799, 599), marked::Black);

    RandomBlitTick(banner);  // tick 14: frame 0 again, from the 25th and 26th values
    marked::ExpectFrameAt(0, 292, 382);
    EXPECT_EQ(RandomBlitState.frameCounter.frameNumber, 1);
}

TEST_F(RandomBlit, EmptyClientAreaDrawsNothingButKeepsCounting) {
    marked::MakeWindowSurface(0, 0);
    for (int tick = 1; tick <= 13; ++tick) {
        RandomBlitTick(banner);
    }
    // 12 frame ticks took 24 values, the banner tick none.
    SaverRandomRecord expected;
    std::swap(expected, SaverRandom);
    for (int i = 0; i < 24; ++i) {
        NextRandom();
    }
    EXPECT_EQ(expected.state, SaverRandom.state);
    EXPECT_EQ(RandomBlitState.frameCounter.frameNumber, 0);
    EXPECT_EQ(RandomBlitState.bannerPending, 0);
}

}  // namespace
