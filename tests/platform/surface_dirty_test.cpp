// The changed areas a surface records for a display: every drawing operation adds what it
// touched (clipped to the surface) to a short list of rectangles, and taking it starts afresh.
// Whole-surface fills and copies skip what they know is unchanged; random frames against a
// plain model check that.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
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

// Window memory whose display shows 8-bit pictures from copies of its own, as the X11 display
// does: draws of pictures onto the window are then put off too.
class PictureShowingStore : public standin::PixelStore {
public:
    std::uint32_t* Allocate(std::size_t count) override {
        return static_cast<std::uint32_t*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(std::uint32_t)));
    }
    bool Release(std::uint32_t* pixels) override {
        std::free(pixels);
        return true;
    }
    bool ShowsPictures() const override { return true; }
};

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

// A back buffer that puts off drawing a picture, and clearing it when it will likely get it
// again, and a window that skips comparing what both hold alike: a tick draws the picture (the same place every time),
// shows the buffer and clears it. Whatever happens to the picture between ticks, the window
// must show the picture as it is now.
TEST(SurfaceDirty, APictureDrawnAgainShowsItsChangesWhateverBecameOfIt) {
    struct Case {
        const char* name;
        void (*between)(std::unique_ptr<Surface>& picture, Surface& other, Surface& buffer);
    };
    const Case cases[] = {
        {"unchanged", [](std::unique_ptr<Surface>&, Surface&, Surface&) {}},
        {"a pixel changed", [](std::unique_ptr<Surface>& p, Surface&, Surface&) { p->indices[7] ^= 1; }},
        {"a colour changed", [](std::unique_ptr<Surface>& p, Surface&, Surface&) { p->palette[1] = 0x00ABCDEF; }},
        {"replaced by a copy of another", [](std::unique_ptr<Surface>& p, Surface& other, Surface&) { *p = other; }},
        {"a copy of it drawn, then it changed",
         [](std::unique_ptr<Surface>& p, Surface&, Surface& buffer) {
             Surface copy = *p;
             copy.indices[3] ^= 1;
             standin::CopySurface(buffer, 3, 2, copy.width, copy.height, copy, 0, 0, copy.width, copy.height);
             standin::FillSurface(buffer, RECT{0, 0, buffer.width, buffer.height}, 0);
             p->indices[5] ^= 1;
         }},
        {"moved away, a new one made in its place",
         [](std::unique_ptr<Surface>& p, Surface& other, Surface&) {
             Surface gone = std::move(*p);
             *p = Surface::MakeIndexed(gone.width, gone.height, other.palette);
             p->indices = gone.indices;
         }},
        {"freed, a new one made",
         [](std::unique_ptr<Surface>& p, Surface&, Surface&) {
             Surface kept = *p;
             p.reset();
             kept.palette[2] = 0x00123456;
             p = std::make_unique<Surface>(kept);
         }},
        {"the buffer read where the picture was",
         [](std::unique_ptr<Surface>&, Surface&, Surface& buffer) {
             EXPECT_EQ(buffer.PixelXrgb(4, 3), 0u) << "the clear is put off, not undone";
         }},
    };
    auto makePicture = [](std::uint32_t tint) {
        std::array<std::uint32_t, 256> palette{};
        for (int i = 0; i < 4; ++i) {
            palette[i] = 0xFF000000u | (tint * static_cast<std::uint32_t>(i + 1));  // junk in the fourth byte
        }
        Surface picture = Surface::MakeIndexed(6, 4, palette);
        for (std::size_t i = 0; i < picture.indices.size(); ++i) {
            picture.indices[i] = static_cast<std::uint8_t>(i % 4);
        }
        return picture;
    };
    for (const Case& c : cases) {
        auto picture = std::make_unique<Surface>(makePicture(0x000A0B0C));
        Surface other = makePicture(0x00302010);
        Surface buffer = Surface::MakeXrgb(16, 10);
        buffer.mayPutOffWork = true;
        Surface window = Surface::MakeXrgb(16, 10);
        auto tick = [&] {
            const Surface& p = *picture;
            standin::CopySurface(buffer, 3, 2, p.width, p.height, p, 0, 0, p.width, p.height);
            standin::CopySurface(window, 0, 0, 16, 10, buffer, 0, 0, 16, 10);
            standin::FillSurface(buffer, RECT{0, 0, 16, 10}, 0);
            standin::PixelVector expected(16 * 10);
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    expected[(y + 2) * 16 + x + 3] = p.palette[p.indices[y * p.width + x]] & 0x00FFFFFFu;
                }
            }
            const Surface& shown = window;
            EXPECT_EQ(shown.xrgb, expected) << c.name;
        };
        tick();
        tick();
        c.between(picture, other, buffer);
        tick();
        tick();
    }
}

// A window whose display shows pictures itself never writes a picture a tick shows from its
// back buffer; when the picture moves on, what lay beneath it must be made right where it did
// not lie beneath as the clear colour, and may be left where it did.
TEST(SurfaceDirty, APictureMovingOnLeavesTheWindowRightWhateverLayBeneathIt) {
    struct Case {
        const char* name;
        void (*before)(Surface& window);
    };
    const Case cases[] = {
        {"the clear colour", [](Surface&) {}},
        {"a fill of another colour",
         [](Surface& window) {
             standin::FillSurface(window, RECT{1, 1, 5, 4}, 0x336699);
         }},
        {"a pixel written directly",
         [](Surface& window) {
             window.Forget();
             window.xrgb[2 * 20 + 3] = 0xABCDEF;
             window.MarkDirty(3, 2, 4, 3);
         }},
    };
    std::array<std::uint32_t, 256> palette{};
    palette[1] = 0x00FF00;
    palette[2] = 0x0000FF;
    for (const Case& c : cases) {
        Surface window = Surface::MakeXrgb(20, 20, std::make_shared<PictureShowingStore>());
        Surface buffer = Surface::MakeXrgb(20, 20);
        buffer.mayPutOffWork = true;
        Surface picture = Surface::MakeIndexed(6, 6, palette);
        for (std::size_t i = 0; i < picture.indices.size(); ++i) {
            picture.indices[i] = static_cast<std::uint8_t>(1 + i % 2);
        }
        standin::FillSurface(window, RECT{0, 0, 20, 20}, 0);  // as the saver starts: both black
        standin::FillSurface(buffer, RECT{0, 0, 20, 20}, 0);
        c.before(window);
        for (int at : {0, 2, 9}) {  // a tick: draw, show, clear
            standin::CopySurface(buffer, at, at, 6, 6, picture, 0, 0, 6, 6);
            standin::CopySurface(window, 0, 0, 20, 20, buffer, 0, 0, 20, 20);
            standin::FillSurface(buffer, RECT{0, 0, 20, 20}, 0);
        }
        standin::PixelVector expected(window.xrgb);
        std::fill(expected.begin(), expected.end(), 0u);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                expected[(9 + y) * 20 + 9 + x] = palette[picture.indices[y * 6 + x]];
            }
        }
        const Surface& shown = window;
        EXPECT_EQ(shown.xrgb, expected) << c.name;
    }
}

// Frames as a back-buffered animation draws them, at random: clear the buffer (or part of it),
// draw pictures on it, show it in the window, now and then write pixels directly. After every
// step both surfaces hold exactly what plain per-pixel operations give, every window pixel
// that changed since the display last looked lies inside one of the areas marked as changed,
// and no list of areas grows past its bound. A quarter of the seeds use screens large enough
// for small pictures far apart to be listed apart, so that the bound is reached and pairs join.
//
// The surfaces also remember which 8-bit pictures their areas hold, and most buffers put off
// drawing and clearing them: so the steps include whole ticks that draw a picture where it was last time,
// changes to a picture's pixels and colour table, a picture replaced by a copy of another,
// reads of single pixels and copies out of the window. Half of the checks read copies of the
// surfaces, so that what a surface put off lasts into the next steps.
//
// In a third of the seeds the window's display shows pictures itself: the window puts off its
// picture draws as well, and the display sends the changed areas partly from memory, partly
// from the pictures, without writing what was put off, and areas the window knows to be one
// colour as fills. There the screen it would show is checked whole against the model.
TEST(SurfaceDirty, RandomBackBufferedFramesMatchAPlainModel) {
    for (std::uint32_t seed : ReplayableSeeds("GLIMMERKINS_BLIT_SEED", 200)) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_BLIT_SEED=" << seed << ")");
        std::mt19937 random(seed);
        auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        const bool large = seed % 4 == 0;
        const int width = large ? between(600, 1280) : between(1, 48);
        const int height = large ? between(400, 960) : between(1, 36);
        Surface buffer = Surface::MakeXrgb(width, height);
        buffer.mayPutOffWork = seed % 8 != 1;
        const bool showsPictures = seed % 3 == 2;
        Surface window =
            Surface::MakeXrgb(width, height, showsPictures ? std::make_shared<PictureShowingStore>() : nullptr);
        // The display copies most pictures, but not every one (too large, refused by the server).
        const bool showsEveryPicture = seed % 6 != 5;
        standin::PixelVector bufferModel(buffer.xrgb);
        standin::PixelVector windowModel(window.xrgb);
        standin::PixelVector shown(window.xrgb);  // what the display last took
        Surface picture = Surface::MakeXrgb(between(1, 12), between(1, 12));
        for (auto& pixel : picture.xrgb) {
            pixel = random() % 3 == 0 ? 0 : random() & 0x00FFFFFFu;
        }
        // 8-bit pictures (the fourth byte of a colour table is junk a copy must not carry),
        // and the few places they are drawn at, partly outside the picture or the surface.
        std::array<Surface, 2> indexed;
        for (Surface& one : indexed) {
            std::array<std::uint32_t, 256> palette{};
            for (auto& colour : palette) {
                colour = random();
            }
            one = Surface::MakeIndexed(between(1, 16), between(1, 12), palette);
            for (auto& index : one.indices) {
                index = static_cast<std::uint8_t>(random() % 6);
            }
        }
        struct Place {
            int which, x, y, sourceX, sourceY, width, height;
        };
        // The places after the first lie close to it, as a picture moving a few pixels a frame.
        std::array<Place, 3> places{};
        for (Place& place : places) {
            place.which = between(0, 1);
            const Surface& one = indexed[place.which];
            place.x = &place == &places[0] ? between(-one.width, width) : places[0].x + between(-4, 4);
            place.y = &place == &places[0] ? between(-one.height, height) : places[0].y + between(-4, 4);
            place.sourceX = between(-2, one.width - 1);
            place.sourceY = between(-2, one.height - 1);
            place.width = between(1, one.width + 2);
            place.height = between(1, one.height + 2);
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
        auto drawIndexed = [&](Surface& target, standin::PixelVector& model, const Place& place) {
            const Surface& one = indexed[place.which];
            standin::CopySurface(target, place.x, place.y, place.width, place.height, one, place.sourceX, place.sourceY,
                                 place.width, place.height);
            for (int py = 0; py < place.height; ++py) {
                for (int px = 0; px < place.width; ++px) {
                    const int sx = place.sourceX + px;
                    const int sy = place.sourceY + py;
                    const int x = place.x + px;
                    const int y = place.y + py;
                    if (sx >= 0 && sx < one.width && sy >= 0 && sy < one.height && x >= 0 && x < width && y >= 0 &&
                        y < height) {
                        model[y * width + x] = one.palette[one.indices[sy * one.width + sx]] & 0x00FFFFFFu;
                    }
                }
            }
        };
        auto show = [&] {
            standin::CopySurface(window, 0, 0, width, height, buffer, 0, 0, width, height);
            windowModel = bufferModel;
        };
        std::vector<char> covered(static_cast<std::size_t>(width) * height);
        for (int step = 0; step < 80; ++step) {
            Surface& target = random() % 4 == 0 ? window : buffer;
            standin::PixelVector& model = &target == &window ? windowModel : bufferModel;
            const int action = between(0, 15);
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
            } else if (action <= 4) {  // draw the picture somewhere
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
            } else if (action <= 6) {  // draw an 8-bit picture at one of its places
                drawIndexed(target, model, places[random() % places.size()]);
            } else if (action <= 8) {  // a tick: the same picture where it was, another one, show, clear
                drawIndexed(buffer, bufferModel, places[0]);
                drawIndexed(buffer, bufferModel, places[between(1, 2)]);
                show();
                standin::FillSurface(buffer, RECT{0, 0, width, height}, 0);
                fillModel(bufferModel, 0, 0, width, height, 0);
            } else if (action == 9) {  // change a picture's pixel or colour
                Surface& one = indexed[random() % 2];
                if (random() % 2 == 0) {
                    one.indices[random() % one.indices.size()] = static_cast<std::uint8_t>(random() % 6);
                } else {
                    one.palette[random() % 6] = random();
                }
            } else if (action == 10) {  // one picture becomes a copy of the other, then differs from it
                const int to = between(0, 1);
                indexed[to] = indexed[1 - to];
                indexed[to].palette[random() % 6] = random();
            } else if (action == 11) {  // write a pixel directly, announcing it
                const int at = between(0, width * height - 1);
                target.Forget();
                target.xrgb[at] = model[at] = random() & 0x00FFFFFFu;
                target.MarkDirty(at % width, at / width, at % width + 1, at / width + 1);
            } else if (action == 12) {  // read a pixel
                const int x = between(0, width - 1);
                const int y = between(0, height - 1);
                ASSERT_EQ(target.PixelXrgb(x, y), model[y * width + x]) << "step " << step;
            } else if (action == 13) {  // copy part of the window into the buffer
                const int x = between(-4, width);
                const int y = between(-4, height);
                const int w = between(1, std::max(width / 2, 1));
                const int h = between(1, std::max(height / 2, 1));
                const int sx = between(0, width - 1);
                const int sy = between(0, height - 1);
                standin::CopySurface(buffer, x, y, w, h, window, sx, sy, w, h);
                for (int py = 0; py < h; ++py) {
                    for (int px = 0; px < w; ++px) {
                        if (x + px >= 0 && x + px < width && y + py >= 0 && y + py < height && sx + px < width &&
                            sy + py < height) {
                            bufferModel[(y + py) * width + x + px] = windowModel[(sy + py) * width + sx + px];
                        }
                    }
                }
            } else {  // show the buffer
                show();
            }
            if (random() % (large ? 4 : 2) == 0) {
                const Surface bufferCopy = buffer;  // reading a copy leaves what was put off in place
                const Surface windowCopy = window;
                ASSERT_EQ(bufferCopy.xrgb, bufferModel) << "step " << step << " action " << action;
                ASSERT_EQ(windowCopy.xrgb, windowModel) << "step " << step << " action " << action;
            } else {
                ASSERT_EQ(buffer.xrgb, bufferModel) << "step " << step << " action " << action;
                ASSERT_EQ(window.xrgb, windowModel) << "step " << step << " action " << action;
            }
            for (const DamageList* list : {&window.dirty, &window.drawnSinceClear, &buffer.drawnSinceClear}) {
                ASSERT_LE(list->size(), DamageList::Capacity) << "step " << step;
            }
            if (showsPictures && random() % 4 == 0) {
                const DamageList changed = window.TakeDirty();
                const std::uint32_t* memory = window.xrgb.Unsettled();
                standin::SendShown(
                    window.xrgb, changed,
                    [&](const standin::HeldPicture& entry) { return showsEveryPicture || entry.area.left % 2 == 0; },
                    [&](const DirtyRect& piece) {
                        // As the display does: a piece of a colour the window knows is filled
                        // with it, without reading memory.
                        const std::optional<std::uint32_t> known = window.KnownColourOf(piece);
                        for (int y = piece.top; y < piece.bottom; ++y) {
                            for (int x = piece.left; x < piece.right; ++x) {
                                shown[y * width + x] = known ? *known : memory[y * width + x];
                            }
                        }
                    },
                    [&](bool /*copy*/, const standin::HeldPicture& entry, const DirtyRect& part) {
                        for (int y = part.top; y < part.bottom; ++y) {
                            for (int x = part.left; x < part.right; ++x) {
                                const int sx = entry.sourceX + x - entry.area.left;
                                const int sy = entry.sourceY + y - entry.area.top;
                                shown[y * width + x] =
                                    (*entry.pictureColours)[(*entry.pictureIndices)[sy * entry.pictureWidth + sx]];
                            }
                        }
                    });
                ASSERT_EQ(shown, windowModel) << "step " << step << ": the screen after sending what changed";
            } else if (random() % 4 == 0) {
                std::fill(covered.begin(), covered.end(), 0);
                for (const DirtyRect& area : window.TakeDirty()) {
                    ASSERT_TRUE(area.left >= 0 && area.top >= 0 && area.right <= width && area.bottom <= height);
                    for (int y = area.top; y < area.bottom; ++y) {
                        std::fill_n(covered.begin() + y * width + area.left, area.right - area.left, 1);
                    }
                }
                const Surface& seen = window;  // reading: what the window remembers stays
                for (int i = 0; i < width * height; ++i) {
                    ASSERT_TRUE(shown[i] == seen.xrgb[i] || covered[i])
                        << "step " << step << ": pixel (" << i % width << ", " << i / width << ") changed unmarked";
                }
                shown = window.xrgb;
            }
        }
    }
}

}  // namespace
