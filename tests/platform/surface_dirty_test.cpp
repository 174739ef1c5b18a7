// The changed areas a surface records for a display: every drawing operation adds what it
// touched (clipped to the surface) to a short list of rectangles, and taking it starts afresh.
// Whole-surface fills and copies skip what they know is unchanged; random frames against a
// plain model check that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/text.h"
#include "replayable_seeds.h"

namespace standin {
void PrintTo(const DirtyRect& rect, std::ostream* out) {
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}
}  // namespace standin

namespace {

using standin::DamageList;
using standin::DirtyRect;
using standin::Surface;

std::vector<DirtyRect> Rects(const DamageList& list) {
    return std::vector<DirtyRect>(list.begin(), list.end());
}

void ExpectRect(const DamageList& actual, const DirtyRect& expected, const char* name) {
    ASSERT_EQ(actual.size(), 1) << name;
    const DirtyRect& only = *actual.begin();
    EXPECT_EQ(only.left, expected.left) << name;
    EXPECT_EQ(only.top, expected.top) << name;
    EXPECT_EQ(only.right, expected.right) << name;
    EXPECT_EQ(only.bottom, expected.bottom) << name;
}

struct DirtyCase {
    const char* name;
    void (*draw)(Surface& target, const Surface& picture);
    std::vector<DirtyRect> expected;
};

TEST(SurfaceDirty, EachDrawingOperationMarksTheClippedAreaItTouched) {
    static const DirtyCase cases[] = {
        {"fill inside",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{3, 4, 10, 9}, 0xFF);
         },
         {{3, 4, 10, 9}}},
        {"fill past every edge",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{-5, -5, 99, 99}, 1);
         },
         {{0, 0, 40, 30}}},
        {"fill outside",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{50, 50, 60, 60}, 1);
         },
         {}},
        {"copy clipped at the right and bottom",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 35, 25, 8, 8, p, 0, 0, 8, 8); },
         {{35, 25, 40, 30}}},
        {"copy clipped by the source",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 10, 10, 8, 8, p, 4, 6, 8, 8); },
         {{10, 10, 14, 12}}},
        {"stretch",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 2, 3, 16, 4, p, 0, 0, 8, 8); },
         {{2, 3, 18, 7}}},
        {"mirrored stretch",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 20, 10, -16, 4, p, 0, 0, 8, 8); },
         {{4, 10, 20, 14}}},
        {"close areas join",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{1, 1, 3, 3}, 1);
             standin::FillSurface(t, RECT{30, 20, 32, 25}, 1);
         },
         {{1, 1, 32, 25}}},
    };
    Surface picture = Surface::MakeXrgb(8, 8);
    for (const DirtyCase& c : cases) {
        Surface target = Surface::MakeXrgb(40, 30);
        EXPECT_TRUE(target.dirty.Empty()) << c.name;
        c.draw(target, picture);
        EXPECT_EQ(Rects(target.TakeDirty()), c.expected) << c.name;
        EXPECT_TRUE(target.dirty.Empty()) << c.name << ": taking it starts afresh";
    }
}

// Areas far apart (on a screen, a banner and a picture) stay apart; close ones, and one held
// by another, join; past the bound the pair that wastes least joins.
TEST(SurfaceDirty, TheListKeepsFarAreasApartWithinItsBound) {
    struct ListCase {
        const char* name;
        std::vector<DirtyRect> added;
        std::vector<DirtyRect> expected;
    };
    const ListCase cases[] = {
        {"far apart", {{0, 0, 100, 100}, {1000, 800, 1100, 900}}, {{0, 0, 100, 100}, {1000, 800, 1100, 900}}},
        {"side by side", {{0, 0, 100, 100}, {100, 0, 200, 100}}, {{0, 0, 200, 100}}},
        {"held by another", {{0, 0, 500, 500}, {10, 10, 20, 20}}, {{0, 0, 500, 500}}},
        {"rows of one picture", {{10, 0, 170, 1}, {12, 1, 168, 2}, {10, 2, 170, 3}}, {{10, 0, 170, 3}}},
        {"a join that reaches a third", {{0, 0, 100, 100}, {0, 200, 100, 300}, {0, 100, 100, 200}}, {{0, 0, 100, 300}}},
        {"empty", {{5, 5, 5, 9}}, {}},
    };
    for (const ListCase& c : cases) {
        DamageList list;
        for (const DirtyRect& area : c.added) {
            list.Add(area);
        }
        EXPECT_EQ(Rects(list), c.expected) << c.name;
    }

    // A grid of small areas 3000 pixels apart, then one more 500 below the first.
    DamageList list;
    std::vector<DirtyRect> added;
    for (int i = 0; i < DamageList::Capacity; ++i) {
        const int x = (i % 6) * 3000;
        const int y = (i / 6) * 3000;
        added.push_back({x, y, x + 10, y + 10});
    }
    added.push_back({0, 500, 10, 510});
    for (const DirtyRect& area : added) {
        list.Add(area);
    }
    EXPECT_EQ(list.size(), DamageList::Capacity);
    for (const DirtyRect& area : added) {
        EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const DirtyRect& r) {
            return r.left <= area.left && r.top <= area.top && r.right >= area.right && r.bottom >= area.bottom;
        })) << "an added area fell out";
    }
    // The last one and the first are the closest pair: they joined.
    EXPECT_EQ(Rects(list).front(), (DirtyRect{0, 0, 10, 510}));
}

TEST(SurfaceDirty, TextMarksWithinItsClipAndResizeMarksEverything) {
    Surface target = Surface::MakeXrgb(100, 40);
    standin::text::DrawTextLine(target, RECT{10, 5, 60, 25}, 12, 6, "Wg", 0xFFFFFF);
    DirtyRect text = target.TakeDirty().Bounds();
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
// step both surfaces hold exactly what plain per-pixel operations give, every window pixel
// that changed since the display last looked lies inside one of the areas marked as changed,
// and no list of areas grows past its bound. A quarter of the seeds use screens large enough
// for small pictures far apart to be listed apart, so that the bound is reached and pairs join.
TEST(SurfaceDirty, RandomBackBufferedFramesMatchAPlainModel) {
    for (std::uint32_t seed : ReplayableSeeds("GLIMMERKINS_BLIT_SEED", 200)) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_BLIT_SEED=" << seed << ")");
        std::mt19937 random(seed);
        auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        const bool large = seed % 4 == 0;
        const int width = large ? between(600, 1280) : between(1, 48);
        const int height = large ? between(400, 960) : between(1, 36);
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
        std::vector<char> covered(static_cast<std::size_t>(width) * height);
        for (int step = 0; step < 80; ++step) {
            Surface& target = random() % 4 == 0 ? window : buffer;
            standin::PixelVector& model = &target == &window ? windowModel : bufferModel;
            const int action = between(0, 9);
            if (action == 0) {  // clear the whole surface
                const std::uint32_t colour = colours[random() % 3];
                standin::FillSurface(target, RECT{0, 0, width, height}, colour);
                fillModel(model, 0, 0, width, height, colour);
            } else if (action == 1) {  // fill part of it
                const int left = between(-5, width);
                const int top = between(-5, height);
                const RECT box{left, top, left + between(0, std::max(width / 3, 8)),
                               top + between(0, std::max(height / 3, 8))};
                const std::uint32_t colour = colours[random() % 3];
                standin::FillSurface(target, box, colour);
                fillModel(model, box.left, box.top, box.right, box.bottom, colour);
            } else if (action <= 6) {  // draw the picture somewhere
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
            } else if (action == 7) {  // write a pixel directly, announcing it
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
            for (const DamageList* list : {&window.dirty, &window.drawnSinceClear, &buffer.drawnSinceClear}) {
                ASSERT_LE(list->size(), DamageList::Capacity) << "step " << step;
            }
            if (random() % 4 == 0) {
                std::fill(covered.begin(), covered.end(), 0);
                for (const DirtyRect& area : window.TakeDirty()) {
                    ASSERT_TRUE(area.left >= 0 && area.top >= 0 && area.right <= width && area.bottom <= height);
                    for (int y = area.top; y < area.bottom; ++y) {
                        std::fill_n(covered.begin() + y * width + area.left, area.right - area.left, 1);
                    }
                }
                for (int i = 0; i < width * height; ++i) {
                    ASSERT_TRUE(shown[i] == window.xrgb[i] || covered[i])
                        << "step " << step << ": pixel (" << i % width << ", " << i / width << ") changed unmarked";
                }
                shown = window.xrgb;
            }
        }
    }
}

}  // namespace
