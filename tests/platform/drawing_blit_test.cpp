// Copies and fills through the platform functions, checked pixel by pixel: clipping at the
// destination's and the source's edges, colour conversion from 8-bit pictures, stretching.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>

#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/platform.h"
#include "replayable_seeds.h"

namespace {

using standin::Surface;

// ChangedPixels counts pixels that differ from this colour, so no copied colour may equal it.
constexpr std::uint32_t Background = 0x777777;

// A 6 x 5 source whose every pixel has its own colour; the colour table's reserved byte is
// set, which must never reach a 32-bit surface.
Surface IndexedSource(int width = 6, int height = 5) {
    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        // Setting 0x800000 gives every entry a red byte of at least 0x80, so none can equal
        // Background's 0x77 red. The 0xAB top byte would show up in xrgb if a copy leaked the
        // colour table's reserved byte.
        palette[i] = 0xAB000000u | (static_cast<std::uint32_t>(i) * 0x010203u & 0x00FFFFFFu) | 0x800000u;
    }
    Surface picture = Surface::MakeIndexed(width, height, palette);
    for (std::size_t i = 0; i < picture.indices.size(); ++i) {
        // Index i is pixel i, so on the 6-wide source, pixel (x, y) has colour palette[y * 6 + x].
        // Pictures of more than 256 pixels wrap around.
        picture.indices[i] = static_cast<std::uint8_t>(i);
    }
    return picture;
}

// Converts through PixelXrgb, so the 32-bit copy shows exactly the colours of the 8-bit picture,
// and each case can expect the same pixels from either depth.
Surface XrgbCopyOf(const Surface& picture) {
    Surface copy = Surface::MakeXrgb(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            copy.xrgb[y * picture.width + x] = picture.PixelXrgb(x, y);
        }
    }
    return copy;
}

// A memory surface drawing on a fresh 32-bit picture filled with `fill`.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;

    // The brush is deleted right after the fill, which only works if FillRect is finished with it
    // when it returns.
    Canvas(int width, int height, std::uint32_t fill = Background) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        SelectObject(dc, bitmap);
        HBRUSH brush = standin::CreateSolidBrushXrgb(fill);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    // Reads the surface selected into dc, so later drawing through the HDC shows up here.
    Surface& Pixels() { return *standin::SurfaceOfDc(dc); }
};

// A memory surface with a picture of ours selected into it.
HDC PictureDc(Surface picture) {
    // The picture is moved into the bitmap, so the caller's copy is given up.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, standin::CreateIndexedBitmap(std::move(picture)));
    return dc;
}

// What a 1:1 copy must produce, written from its definition one destination pixel at a time.
Surface ReferenceCopy(Surface destination, int x, int y, int width, int height, const Surface& source, int sourceX,
                      int sourceY) {
    // Works in long long because the cases put positions and sizes at INT_MIN and INT_MAX, where
    // dx - x or sourceX + i would overflow int.
    for (long long dy = 0; dy < destination.height; ++dy) {
        for (long long dx = 0; dx < destination.width; ++dx) {
            const long long i = dx - x, j = dy - y;
            const long long sx = sourceX + i, sy = sourceY + j;
            // A pixel is copied only when it lies inside the requested rectangle and also maps
            // inside the source; every other pixel keeps its value, because destination is a copy
            // taken by value.
            if (i >= 0 && j >= 0 && i < width && j < height && sx >= 0 && sy >= 0 && sx < source.width &&
                sy < source.height) {
                destination.xrgb[dy * destination.width + dx] = source.PixelXrgb(int(sx), int(sy));
            }
        }
    }
    return destination;
}

int ChangedPixels(const Surface& surface) {
    int changed = 0;
    for (std::uint32_t pixel : surface.xrgb) {
        changed += pixel != Background;
    }
    return changed;
}

// The probe fields give one spot check apart from the full reference comparison; probeX -1 means
// nothing is copied and there is no probe.
struct ClipCase {
    const char* name;
    int x, y, width, height, sourceX, sourceY;
    int changed;         // pixels of the 10 x 8 destination that the copy reaches
    int probeX, probeY;  // one destination pixel that must be copied...
    int fromX, fromY;    // ...from this source pixel
};

// "negative source": a 4 x 4 copy from (-2, -1) keeps only source columns 0 and 1 and rows 0 to 2,
// so 2 x 3 = 6 pixels reach destination columns 2 and 3 and rows 1 to 3, and (2, 1) is source (0,
// 0). "enormous size" maps each destination pixel to the source pixel with the same coordinates,
// so all 30 source pixels land.
const ClipCase ClipCases[] = {
    {"inside", 2, 1, 4, 3, 1, 1, 12, 2, 1, 1, 1},
    {"negative destination", -2, -1, 6, 5, 0, 0, 16, 0, 0, 2, 1},
    {"past right and bottom", 8, 6, 6, 5, 0, 0, 4, 9, 7, 1, 1},
    {"source past its edges", 0, 0, 6, 5, 3, 2, 9, 2, 2, 5, 4},
    {"negative source", 0, 0, 4, 4, -2, -1, 6, 2, 1, 0, 0},
    {"both clipped at once", -1, 6, 8, 8, 2, 0, 6, 0, 6, 3, 0},
    {"enormous size", -5, -5, INT_MAX, INT_MAX, -5, -5, 30, 5, 4, 5, 4},
    {"right of destination", 10, 0, 3, 3, 0, 0, 0, -1, -1, 0, 0},
    {"source beyond picture", 0, 0, 3, 3, 6, 0, 0, -1, -1, 0, 0},
    {"near the int limit", INT_MAX - 1, INT_MAX - 1, 5, 5, 0, 0, 0, -1, -1, 0, 0},
    {"far negative", INT_MIN, INT_MIN, 5, 5, INT_MIN, INT_MIN, 0, -1, -1, 0, 0},
    {"zero size", 0, 0, 0, 3, 0, 0, 0, -1, -1, 0, 0},
};

// Lets gtest show a case by its name instead of dumping the struct's bytes.
void PrintTo(const ClipCase& c, std::ostream* out) {
    *out << c.name;
}

class StretchBltClipping : public testing::TestWithParam<std::tuple<ClipCase, int>> {};

TEST_P(StretchBltClipping, CopiesExactlyThePixelsInsideBothSurfaces) {
    const auto& [c, sourceBits] = GetParam();
    const Surface indexed = IndexedSource();
    // Each case runs once from the 8-bit picture and once from its 32-bit copy.
    const Surface source = sourceBits == 8 ? indexed : XrgbCopyOf(indexed);
    Canvas canvas(10, 8);
    HDC sourceDc = PictureDc(source);

    ASSERT_TRUE(
        StretchBlt(canvas.dc, c.x, c.y, c.width, c.height, sourceDc, c.sourceX, c.sourceY, c.width, c.height, SRCCOPY));

    const Surface& result = canvas.Pixels();
    EXPECT_EQ(ChangedPixels(result), c.changed);
    if (c.probeX >= 0) {
        // The palette entry is masked because the reserved byte must not appear in the 32-bit
        // result.
        EXPECT_EQ(result.PixelXrgb(c.probeX, c.probeY), indexed.palette[c.fromY * 6 + c.fromX] & 0x00FFFFFFu);
    }
    Surface blank = Surface::MakeXrgb(10, 8);
    for (auto& pixel : blank.xrgb) {
        pixel = Background;
    }
    // The whole 10 x 8 result must match the reference, not just the probe and the count.
    EXPECT_EQ(result.xrgb, ReferenceCopy(blank, c.x, c.y, c.width, c.height, source, c.sourceX, c.sourceY).xrgb);
}

INSTANTIATE_TEST_SUITE_P(Cases, StretchBltClipping,
                         testing::Combine(testing::ValuesIn(ClipCases), testing::Values(8, 32)), [](const auto& info) {
                             // Parameter names may only hold letters, digits and underscores, so
                             // "past right and bottom" becomes "past_right_and_bottom_from_8bit".
                             std::string name = std::get<0>(info.param).name;
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name + "_from_" + std::to_string(std::get<1>(info.param)) + "bit";
                         });

TEST(StretchBlt, RandomOneToOneCopiesMatchTheReference) {
    for (std::uint32_t seed : ReplayableSeeds("GLIMMERKINS_BLIT_SEED", 300)) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_BLIT_SEED=" << seed << ")");
        std::mt19937 random(seed);
        // between(low, high) is inclusive at both ends, so widths of 0 are drawn and empty copies
        // are tested too.
        auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        Surface destination = Surface::MakeXrgb(between(1, 50), between(1, 50));
        for (auto& pixel : destination.xrgb) {
            pixel = random() & 0x00FFFFFFu;
        }
        Surface source = IndexedSource(between(1, 40), between(1, 40));
        for (auto& index : source.indices) {
            index = static_cast<std::uint8_t>(random());
        }
        if (random() % 2) {
            source = XrgbCopyOf(source);
        }
        // The ranges let the rectangle start well outside either surface on every side and run
        // past the far edges.
        const int x = between(-45, 55), y = between(-45, 55), width = between(0, 60), height = between(0, 60);
        const int sourceX = between(-45, 45), sourceY = between(-45, 45);
        const Surface expected = ReferenceCopy(destination, x, y, width, height, source, sourceX, sourceY);
        // Calls CopySurface directly with equal source and destination sizes, so it takes the 1:1
        // path, with no HDC involved.
        standin::CopySurface(destination, x, y, width, height, source, sourceX, sourceY, width, height);
        ASSERT_EQ(destination.xrgb, expected.xrgb)
            << "copy " << width << "x" << height << " to (" << x << "," << y << ") from (" << sourceX << "," << sourceY
            << ") of a " << source.bitsPerPixel << "-bit source";
    }
}

// A surface too large to stay in the caches (a 4K screen) takes 8-bit pictures with streaming
// stores, which write whole cache lines only: every place along a row, and both edges.
TEST(StretchBlt, PicturesOnASurfaceLargerThanTheCachesMatchTheReference) {
    // 4100 x 1100 x 4 bytes makes the destination about 18 MB.
    Surface destination = Surface::MakeXrgb(4100, 1100);  // 18 MB
    for (std::size_t i = 0; i < destination.xrgb.size(); ++i) {
        // A multiplied index gives neighbouring pixels different values, so a write to the wrong
        // place does not go unseen.
        destination.xrgb[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
    }
    for (std::uint32_t seed : ReplayableSeeds("GLIMMERKINS_BLIT_SEED", 24)) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_BLIT_SEED=" << seed << ")");
        std::mt19937 random(seed);
        auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        Surface source = IndexedSource(between(1, 200), between(1, 40));
        for (auto& index : source.indices) {
            index = static_cast<std::uint8_t>(random());
        }
        // x reaches from 100 pixels left of the surface to past its right edge, so rows get cut at
        // both edges and start at every place within a cache line.
        const int x = between(-100, 4120), y = between(-30, 1110);
        const Surface expected = ReferenceCopy(destination, x, y, source.width, source.height, source, 0, 0);
        standin::CopySurface(destination, x, y, source.width, source.height, source, 0, 0, source.width, source.height);
        // Compared with ==, so a failure does not print two 4.5-million-pixel vectors.
        ASSERT_TRUE(destination.xrgb == expected.xrgb)
            << "copy " << source.width << "x" << source.height << " to (" << x << "," << y << ")";
    }
}

TEST(StretchBlt, CopyWithinOneSurfaceReadsTheOriginalPixels) {
    Canvas canvas(8, 8);
    for (std::size_t i = 0; i < canvas.Pixels().xrgb.size(); ++i) {
        // Each pixel holds its own index, so a pixel read after it has been overwritten is seen.
        canvas.Pixels().xrgb[i] = static_cast<std::uint32_t>(i);
    }
    const Surface before = canvas.Pixels();
    // Overlapping moves in both directions: a naive forward copy would smear pixels.
    ASSERT_TRUE(StretchBlt(canvas.dc, 1, 1, 6, 6, canvas.dc, 0, 0, 6, 6, SRCCOPY));
    // ReferenceCopy takes `before` as both destination and source, so it reads only the pixels
    // from before the copy.
    EXPECT_EQ(canvas.Pixels().xrgb, ReferenceCopy(before, 1, 1, 6, 6, before, 0, 0).xrgb);
    const Surface middle = canvas.Pixels();
    // This move goes up and to the left, the reverse of the first, so overlap handling is checked
    // in both directions.
    ASSERT_TRUE(StretchBlt(canvas.dc, 0, 0, 7, 7, canvas.dc, 1, 1, 7, 7, SRCCOPY));
    EXPECT_EQ(canvas.Pixels().xrgb, ReferenceCopy(middle, 0, 0, 7, 7, middle, 1, 1).xrgb);
}

// Each destination pixel takes the source pixel under its centre. Halving, destination columns 0
// and 1 have centres 0.5 and 1.5, which scale to source 1.0 and 3.0 on source row 1, giving 0x11
// and 0x13. Doubling, centres 0.25, 0.75, 1.25 and 1.75 give source columns 0, 0, 1 and 1.
TEST(StretchBlt, UnequalSizesSampleTheNearestSourcePixel) {
    // 4 x 4 source, each pixel (x, y) coloured 0x10 * y + x.
    Surface source = Surface::MakeXrgb(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            source.xrgb[y * 4 + x] = 0x10 * y + x;
        }
    }
    struct Case {
        const char* name;
        int width, height, sourceWidth, sourceHeight;
        std::vector<std::uint32_t> firstRow;  // destination row 0, columns 0..width-1
    };
    const Case cases[] = {
        {"double", 8, 8, 4, 4, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"halve", 2, 2, 4, 4, {0x11, 0x13}},
        {"mirror horizontally", -4, 4, 4, 4, {3, 2, 1, 0}},
        {"mirror source too cancels", -4, 4, -4, 4, {0, 1, 2, 3}},
        {"mirror vertically", 4, -4, 4, 4, {0x30, 0x31, 0x32, 0x33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface destination = Surface::MakeXrgb(8, 8);
        for (auto& pixel : destination.xrgb) {
            pixel = Background;
        }
        // A negative size spans the rectangle to the left of (or above) its position.
        const int x = c.width < 0 ? -c.width : 0, y = c.height < 0 ? -c.height : 0;
        const int sourceX = c.sourceWidth < 0 ? -c.sourceWidth : 0, sourceY = c.sourceHeight < 0 ? -c.sourceHeight : 0;
        standin::CopySurface(destination, x, y, c.width, c.height, source, sourceX, sourceY, c.sourceWidth,
                             c.sourceHeight);
        for (std::size_t column = 0; column < c.firstRow.size(); ++column) {
            EXPECT_EQ(destination.xrgb[column], c.firstRow[column]) << "column " << column;
        }
        // All source colours are at most 0x33, so every covered pixel differs from Background and
        // is counted.
        const int covered = std::abs(c.width) * std::abs(c.height);
        EXPECT_EQ(ChangedPixels(destination), covered);
    }
}

// Any operation other than SRCCOPY makes StretchBlt return false and leaves the destination as it
// was.
TEST(StretchBlt, OnlySourceCopyIsSupported) {
    Canvas destination(4, 4);
    HDC source = PictureDc(IndexedSource());
    const DWORD others[] = {0x00EE0086 /* paint */, 0x008800C6 /* and */, 0x00000042 /* black */};
    for (DWORD operation : others) {
        EXPECT_FALSE(StretchBlt(destination.dc, 0, 0, 4, 4, source, 0, 0, 4, 4, operation));
    }
    EXPECT_EQ(ChangedPixels(destination.Pixels()), 0);
}

// The palette has only red, green and blue at indices 1 to 3; the other 253 entries are black.
TEST(StretchBlt, EightBitDestinationTakesTheNearestPaletteEntries) {
    std::array<std::uint32_t, 256> palette{};
    palette[1] = 0xFF0000;
    palette[2] = 0x00FF00;
    palette[3] = 0x0000FF;
    HBITMAP bitmap = standin::CreateIndexedBitmap(Surface::MakeIndexed(3, 1, palette));
    HDC target = CreateCompatibleDC(nullptr);
    SelectObject(target, bitmap);
    Surface colours = Surface::MakeXrgb(3, 1);
    // 0x0010F0 is nearest to blue (index 3), 0xE01010 to red (1) and 0x20E020 to green (2), and
    // each is farther from black, giving {3, 1, 2}.
    colours.xrgb = {0x0010F0, 0xE01010, 0x20E020};
    HDC source = PictureDc(colours);
    ASSERT_TRUE(StretchBlt(target, 0, 0, 3, 1, source, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(standin::SurfaceOfBitmap(bitmap)->indices, (std::vector<std::uint8_t>{3, 1, 2}));
}

struct FillCase {
    const char* name;
    RECT rect;
    RECT filled;  // the part of the 10 x 8 surface that must change (empty when left == right)
};

// RECT right and bottom are exclusive. For the inverted, empty and outside cases, filled has left
// == right, so the inside test below is never true.
const FillCase FillCases[] = {
    {"inside", {2, 2, 5, 4}, {2, 2, 5, 4}},
    {"negative corner", {-3, -3, 2, 2}, {0, 0, 2, 2}},
    {"past right and bottom", {8, 6, 20, 20}, {8, 6, 10, 8}},
    {"whole range of int", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 10, 8}},
    {"inverted", {5, 5, 2, 2}, {0, 0, 0, 0}},
    {"empty", {3, 3, 3, 5}, {0, 0, 0, 0}},
    {"outside", {10, 0, 12, 8}, {0, 0, 0, 0}},
};

TEST(FillRect, FillsOnlyTheRectangleInsideTheSurface) {
    HBRUSH brush = standin::CreateSolidBrushXrgb(0x00AA55);
    for (const FillCase& c : FillCases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 8);
        // FillRect reports success even when nothing inside the surface is filled.
        EXPECT_NE(FillRect(canvas.dc, &c.rect, brush), 0);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool inside =
                    x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
                ASSERT_EQ(canvas.Pixels().PixelXrgb(x, y), inside ? 0x00AA55u : Background) << x << "," << y;
            }
        }
    }
}

TEST(FillRect, HollowBrushDrawsNothingAndStockBlackClears) {
    Canvas canvas(4, 4);
    RECT all{0, 0, 4, 4};
    // A NULL_BRUSH fill succeeds but changes nothing.
    EXPECT_NE(FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
    EXPECT_EQ(ChangedPixels(canvas.Pixels()), 0);
    EXPECT_NE(FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    // The stock black brush must write exactly 0, with no reserved byte set.
    for (std::uint32_t pixel : canvas.Pixels().xrgb) {
        ASSERT_EQ(pixel, 0u);
    }
}

}  // namespace
