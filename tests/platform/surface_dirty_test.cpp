// The changed area a surface records for a display: every drawing operation unions in what
// it touched (clipped to the surface), and taking it starts afresh. Whole-surface fills and
// copies skip what they know is unchanged; random frames against a plain model check that.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/text.h"
#include "replayable_seeds.h"

namespace {

using standin::DirtyRect;
using standin::Surface;

struct DirtyCase {
    const char* name;
    void (*draw)(Surface& target, const Surface& picture);
    DirtyRect expected;
};

void ExpectRect(const DirtyRect& actual, const DirtyRect& expected, const char* name) {
    EXPECT_EQ(actual.left, expected.left) << name;
    EXPECT_EQ(actual.top, expected.top) << name;
    EXPECT_EQ(actual.right, expected.right) << name;
    EXPECT_EQ(actual.bottom, expected.bottom) << name;
}

TEST(SurfaceDirty, EachDrawingOperationMarksTheClippedAreaItTouched) {
    static const DirtyCase cases[] = {
        {"fill inside",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{3, 4, 10, 9}, 0xFF);
         },
         {3, 4, 10, 9}},
        {"fill past every edge",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{-5, -5, 99, 99}, 1);
         },
         {0, 0, 40, 30}},
        {"fill outside",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{50, 50, 60, 60}, 1);
         },
         {0, 0, 0, 0}},
        {"copy clipped at the right and bottom",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 35, 25, 8, 8, p, 0, 0, 8, 8); },
         {35, 25, 40, 30}},
        {"copy clipped by the source",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 10, 10, 8, 8, p, 4, 6, 8, 8); },
         {10, 10, 14, 12}},
        {"stretch",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 2, 3, 16, 4, p, 0, 0, 8, 8); },
         {2, 3, 18, 7}},
        {"mirrored stretch",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 20, 10, -16, 4, p, 0, 0, 8, 8); },
         {4, 10, 20, 14}},
        {"two operations join",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{1, 1, 3, 3}, 1);
             standin::FillSurface(t, RECT{30, 20, 32, 25}, 1);
         },
         {1, 1, 32, 25}},
    };
    Surface picture = Surface::MakeXrgb(8, 8);
    for (const DirtyCase& c : cases) {
        Surface target = Surface::MakeXrgb(40, 30);
        EXPECT_TRUE(target.dirty.Empty()) << c.name;
        c.draw(target, picture);
        ExpectRect(target.TakeDirty(), c.expected, c.name);
        EXPECT_TRUE(target.dirty.Empty()) << c.name << ": taking it starts afresh";
    }
}

TEST(SurfaceDirty, TextMarksWithinItsClipAndResizeMarksEverything) {
    Surface target = Surface::MakeXrgb(100, 40);
    standin::text::DrawTextLine(target, RECT{10, 5, 60, 25}, 12, 6, "Wg", 0xFFFFFF);
    DirtyRect text = target.TakeDirty();
    if (standin::text::LineHeight() > 0) {  // a machine without fonts draws nothing
        EXPECT_FALSE(text.Empty());
    }
    EXPECT_GE(text.left, 10);
    EXPECT_GE(text.top, 5);
    EXPECT_LE(text.right, 60);
    EXPECT_LE(text.bottom, 25);

    target.MarkDirty(90, 30, 100, 40);
    target.Resize(50, 20);
    ExpectRect(target.TakeDirty(), {0, 0, 50, 20}, "resize");
}

// A back buffer shown in its window every frame: only what differs is written and marked.
TEST(SurfaceDirty, AWholeSurfaceCopyMarksOnlyThePixelsThatChanged) {
    Surface window = Surface::MakeXrgb(40, 30);
    Surface buffer = Surface::MakeXrgb(40, 30);
    buffer.xrgb[3 * 40 + 5] = 0x123456;
    buffer.xrgb[10 * 40 + 20] = 0xABCDEF;
    standin::CopySurface(window, 0, 0, 40, 30, buffer, 0, 0, 40, 30);
    EXPECT_EQ(window.xrgb, buffer.xrgb);
    ExpectRect(window.TakeDirty(), {5, 3, 21, 11}, "first copy");

    standin::CopySurface(window, 0, 0, 40, 30, buffer, 0, 0, 40, 30);
    EXPECT_TRUE(window.TakeDirty().Empty()) << "the same picture again changes nothing";

    buffer.xrgb[29 * 40 + 39] = 0xFFFFFF;
    standin::CopySurface(window, 0, 0, 40, 30, buffer, 0, 0, 40, 30);
    EXPECT_EQ(window.xrgb, buffer.xrgb);
    ExpectRect(window.TakeDirty(), {39, 29, 40, 30}, "the last pixel");
}

// Frames as a back-buffered animation draws them, at random: clear the buffer (or part of it),
// draw pictures on it, show it in the window, now and then write pixels directly. After every
// step both surfaces hold exactly what plain per-pixel operations give, and every window pixel
// that changed since the display last looked lies inside the area marked as changed.
TEST(SurfaceDirty, RandomBackBufferedFramesMatchAPlainModel) {
    for (std::uint32_t seed : ReplayableSeeds("GLIMMERKINS_BLIT_SEED", 200)) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_BLIT_SEED=" << seed << ")");
        std::mt19937 random(seed);
        auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        const int width = between(1, 48);
        const int height = between(1, 36);
        Surface buffer = Surface::MakeXrgb(width, height);
        Surface window = Surface::MakeXrgb(width, height);
        standin::PixelVector bufferModel(buffer.xrgb);
        standin::PixelVector windowModel(window.xrgb);
        standin::PixelVector shown(window.xrgb);  // what the display last took
        Surface picture = Surface::MakeXrgb(between(1, 12), between(1, 12));
        for (auto& pixel : picture.xrgb) {
            pixel = random() % 3 == 0 ? 0 : random() & 0x00FFFFFFu;
        }
        const std::uint32_t colours[] = {0x000000, 0x000000, 0x336699};
        auto fillModel = [&](standin::PixelVector& model, int left, int top, int right, int bottom,
                             std::uint32_t colour) {
            for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
                for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                    model[y * width + x] = colour;
                }
            }
        };
        for (int step = 0; step < 60; ++step) {
            Surface& target = random() % 4 == 0 ? window : buffer;
            standin::PixelVector& model = &target == &window ? windowModel : bufferModel;
            const int action = between(0, 5);
            if (action == 0) {  // clear the whole surface
                const std::uint32_t colour = colours[random() % 3];
                standin::FillSurface(target, RECT{0, 0, width, height}, colour);
                fillModel(model, 0, 0, width, height, colour);
            } else if (action == 1) {  // fill part of it
                const RECT box{between(-5, width), between(-5, height), between(0, width + 5), between(0, height + 5)};
                const std::uint32_t colour = colours[random() % 3];
                standin::FillSurface(target, box, colour);
                fillModel(model, box.left, box.top, box.right, box.bottom, colour);
            } else if (action == 2) {  // draw the picture somewhere
                const int x = between(-picture.width, width);
                const int y = between(-picture.height, height);
                standin::CopySurface(target, x, y, picture.width, picture.height, picture, 0, 0, picture.width,
                                     picture.height);
                for (int py = 0; py < picture.height; ++py) {
                    for (int px = 0; px < picture.width; ++px) {
                        if (x + px >= 0 && x + px < width && y + py >= 0 && y + py < height) {
                            model[(y + py) * width + x + px] = picture.xrgb[py * picture.width + px];
                        }
                    }
                }
            } else if (action == 3) {  // write a pixel directly, announcing it
                const int at = between(0, width * height - 1);
                target.Forget();
                target.xrgb[at] = model[at] = random() & 0x00FFFFFFu;
                target.MarkDirty(at % width, at / width, at % width + 1, at / width + 1);
            } else {  // show the buffer
                standin::CopySurface(window, 0, 0, width, height, buffer, 0, 0, width, height);
                windowModel = bufferModel;
            }
            ASSERT_EQ(buffer.xrgb, bufferModel) << "step " << step << " action " << action;
            ASSERT_EQ(window.xrgb, windowModel) << "step " << step << " action " << action;
            if (random() % 2 == 0) {
                const DirtyRect marked = window.TakeDirty();
                for (int i = 0; i < width * height; ++i) {
                    const int x = i % width;
                    const int y = i / width;
                    const bool inside = x >= marked.left && x < marked.right && y >= marked.top && y < marked.bottom;
                    ASSERT_TRUE(shown[i] == window.xrgb[i] || inside)
                        << "step " << step << ": pixel (" << x << ", " << y << ") changed unmarked";
                }
                shown = window.xrgb;
            }
        }
    }
}

}  // namespace
