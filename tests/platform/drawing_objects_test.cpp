// The drawing objects behind handles: making, selecting, describing and freeing them, and
// what every function does with a handle that is not what it expects.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/drawing/gdi_objects.h"
#include "platform/platform.h"

namespace {

using standin::Surface;

Surface SmallPicture(int width, int height) {
    std::array<std::uint32_t, 256> palette{};
    palette[1] = 0x336699;
    return Surface::MakeIndexed(width, height, palette);
}

// Checks the size limits of CreateCompatibleBitmap. Each side must run from 1 to 16384, and the
// total size is capped as well. For example, 8192 x 8193 at 4 bytes a pixel is 268,468,224 bytes,
// one 32,768-byte row more than 8192 x 8192. A bitmap that is made reports its own size at 32 bits
// per pixel and starts all black.
TEST(DrawingObjects, CompatibleBitmapSizes) {
    struct Case {
        int width, height;
        bool made;
    };
    const Case cases[] = {
        {1, 1, true},      {640, 360, true},  {16384, 1, true},      {1, 16384, true},
        {0, 5, false},     {5, 0, false},     {-1, 5, false},        {5, -1, false},
        {16385, 1, false}, {1, 16385, false}, {16384, 16384, false}, {8192, 8193, false},  // one row past 256 MiB
    };
    // A fresh memory DC serves only as the reference for creation; none of the bitmaps is selected
    // into it.
    HDC reference = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        HBITMAP bitmap = CreateCompatibleBitmap(reference, c.width, c.height);
        // Compares presence rather than value: a refused size must give null, and an accepted one
        // any non-null handle.
        EXPECT_EQ(bitmap != nullptr, c.made);
        if (bitmap) {
            BITMAP record{};
            // GetObjectA returns the number of bytes it wrote, so a full record must be reported
            // as exactly its size.
            ASSERT_EQ(GetObjectA(bitmap, sizeof record, &record), static_cast<int>(sizeof record));
            EXPECT_EQ(record.bmWidth, c.width);
            EXPECT_EQ(record.bmHeight, c.height);
            EXPECT_EQ(record.bmBitsPixel, 32);
            auto pixels = standin::SurfaceOfBitmap(bitmap);
            // Every pixel must be zero. The product is taken in long to compare with the signed
            // count that std::count returns.
            EXPECT_EQ(std::count(pixels->xrgb.begin(), pixels->xrgb.end(), 0u),
                      static_cast<long>(c.width) * c.height);  // black
            // Each bitmap is freed before the next case; an unselected bitmap must delete with
            // success.
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
}

// Checks that GetObjectA fills a BITMAP for buffers of several sizes. Sizes of 24 or more give the
// record, and a larger buffer gets only the record's bytes. Sizes under 24, zero or negative give
// nothing. No byte past the reported count may change.
TEST(DrawingObjects, GetObjectDescribesPicturesForEveryBufferSize) {
    HBITMAP indexed = standin::CreateIndexedBitmap(SmallPicture(5, 3));
    HBITMAP full = CreateCompatibleBitmap(nullptr, 5, 3);
    struct Case {
        HBITMAP bitmap;
        int size;
        int returned;
        int bitsPixel, widthBytes;
    };
    // Width bytes follow from the depth. Five pixels at 8 bits are 5 bytes, padded to 8, and at 32
    // bits they are 20, already a multiple of four.
    const Case cases[] = {
        {indexed, 32, 32, 8, 8},  // rows of an 8-bit picture are padded to four bytes
        {indexed, 24, 24, 8, 8},  // the record as laid out with four-byte pointers
        {full, 24, 24, 32, 20},  {full, 100, 32, 32, 20},
        {full, 23, 0, 0, 0},  // too small for the width and height: nothing written
        {full, 0, 0, 0, 0},      {full, -5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", " << (c.bitmap == full ? "32" : "8") << "-bit");
        unsigned char buffer[64];
        // The sentinel fill makes any byte written beyond the reported count show up as changed.
        std::memset(buffer, 0xCC, sizeof buffer);
        ASSERT_EQ(GetObjectA(c.bitmap, c.size, buffer), c.returned);
        // When the call returns 0, this loop checks the whole buffer.
        for (int i = c.returned; i < static_cast<int>(sizeof buffer); ++i) {
            ASSERT_EQ(buffer[i], 0xCC) << "byte " << i << " written past what was reported";
        }
        if (c.returned > 0) {
            BITMAP record{};
            // Only the reported bytes are copied into a zeroed record, so the fields beyond a
            // 24-byte answer stay zero.
            std::memcpy(&record, buffer, c.returned);
            EXPECT_EQ(record.bmType, 0);
            EXPECT_EQ(record.bmWidth, 5);
            EXPECT_EQ(record.bmHeight, 3);
            EXPECT_EQ(record.bmWidthBytes, c.widthBytes);
            EXPECT_EQ(record.bmPlanes, 1);
            EXPECT_EQ(record.bmBitsPixel, c.bitsPixel);
        }
    }
    // A null buffer with size 0 acts as a size query and returns the full record size, unlike the
    // zero-size case with a buffer, which returns 0.
    EXPECT_EQ(GetObjectA(full, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
}

// Each SelectObject returns what it displaced. Selecting back the first return therefore restores
// the one-pixel default. Brushes swap the same way, and a fresh DC starts with the stock white
// brush.
TEST(DrawingObjects, SelectObjectSwapsPicturesAndBrushes) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(standin::SurfaceOfDc(dc), nullptr);  // only the one-pixel default so far
    HBITMAP first = CreateCompatibleBitmap(dc, 4, 4);
    HBITMAP second = standin::CreateIndexedBitmap(SmallPicture(2, 2));

    HGDIOBJ original = SelectObject(dc, first);
    // The displaced default must be a real handle, since it is selected back in later.
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(standin::SurfaceOfDc(dc), standin::SurfaceOfBitmap(first));
    EXPECT_EQ(SelectObject(dc, second), first);
    EXPECT_EQ(standin::SurfaceOfDc(dc), standin::SurfaceOfBitmap(second));
    EXPECT_EQ(SelectObject(dc, original), second);  // the default goes back in
    EXPECT_EQ(standin::SurfaceOfDc(dc), nullptr);

    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    HGDIOBJ previousBrush = SelectObject(dc, black);
    // Stock objects are shared, so the starting brush can be compared to the stock white brush by
    // handle.
    EXPECT_EQ(previousBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, previousBrush), black);
}

// Checks that a bitmap can sit in only one DC at a time. Selecting it into a second DC gives null,
// and DeleteObject fails while it is selected. Deleting the holding DC releases it. A selected
// brush likewise cannot be deleted until it is swapped out.
TEST(DrawingObjects, PictureIsInOneSurfaceAtATimeAndNotFreedWhileThere) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(nullptr, 3, 3);
    ASSERT_NE(SelectObject(a, picture), nullptr);
    EXPECT_EQ(SelectObject(b, picture), nullptr);
    EXPECT_FALSE(DeleteObject(picture));
    EXPECT_NE(standin::SurfaceOfBitmap(picture), nullptr);  // still there

    ASSERT_TRUE(DeleteDC(a));  // lets go of the picture
    EXPECT_NE(SelectObject(b, picture), nullptr);
    // Selecting another bitmap into b displaces picture, which releases it without deleting b.
    HGDIOBJ other = CreateCompatibleBitmap(nullptr, 1, 1);
    SelectObject(b, other);
    EXPECT_TRUE(DeleteObject(picture));

    HBRUSH brush = standin::CreateSolidBrushXrgb(0x123456);
    // The return is the brush b held before, kept so that it can be put back.
    HGDIOBJ stockWhite = SelectObject(b, brush);
    EXPECT_FALSE(DeleteObject(brush));
    // Putting the previous brush back releases the solid brush, and only then does its delete
    // succeed.
    SelectObject(b, stockWhite);
    EXPECT_TRUE(DeleteObject(brush));
}

// A DC made over an existing surface draws straight into that shared surface, and SelectObject
// refuses bitmaps on it. A null surface gives no DC.
TEST(DrawingObjects, WindowSurfaceDrawsOnItsOwnPixelsOnly) {
    auto pixels = std::make_shared<Surface>(Surface::MakeXrgb(4, 2));
    HDC dc = standin::CreateSurfaceDc(pixels);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(standin::SurfaceOfDc(dc), pixels);
    EXPECT_EQ(SelectObject(dc, CreateCompatibleBitmap(dc, 2, 2)), nullptr);  // no picture goes into a window
    RECT all{0, 0, 4, 2};
    HBRUSH brush = standin::CreateSolidBrushXrgb(0xFF00FF);
    EXPECT_NE(FillRect(dc, &all, brush), 0);
    // The pixel at (3, 1) is the last one inside the 4 x 2 rectangle; it is read through the
    // test's own pointer to show the DC shares those pixels.
    EXPECT_EQ(pixels->PixelXrgb(3, 1), 0xFF00FFu);
    EXPECT_EQ(standin::CreateSurfaceDc(nullptr), nullptr);
}

// Each stock brush comes back as the same handle on every call. DeleteObject reports success on
// it, yet the brush stays usable. The null brush has no colour, so BrushColour returns false for
// it.
TEST(DrawingObjects, StockObjectsAreSharedAndNeverFreed) {
    struct Case {
        int index;
        bool solid;
        std::uint32_t colour;
    };
    const Case cases[] = {{WHITE_BRUSH, true, 0xFFFFFF},  {LTGRAY_BRUSH, true, 0xC0C0C0}, {GRAY_BRUSH, true, 0x808080},
                          {DKGRAY_BRUSH, true, 0x404040}, {BLACK_BRUSH, true, 0x000000},  {NULL_BRUSH, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        HBRUSH brush = static_cast<HBRUSH>(GetStockObject(c.index));
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(GetStockObject(c.index), brush);
        EXPECT_TRUE(DeleteObject(brush));
        // The starting value differs from every expected colour, so a solid brush whose colour was
        // never written would fail.
        std::uint32_t colour = 0xDEAD;
        ASSERT_EQ(standin::BrushColour(brush, colour), c.solid);  // still alive after the delete
        if (c.solid) {
            EXPECT_EQ(colour, c.colour);
        }
    }
    // Out-of-range indices, including the one just past NULL_BRUSH, return null rather than any
    // stock object.
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(NULL_BRUSH + 1), nullptr);
    EXPECT_EQ(GetStockObject(1000), nullptr);
}

// Handles that must be refused: none, forged, freed, and of the wrong kind (a surface is
// never freed by DeleteObject, only by DeleteDC).
struct BadHandles {
    // Each field holds one bad handle, offered wherever that handle type is expected.
    HDC dc;
    HBITMAP bitmap;
    HBRUSH brush;
};

// Builds the named rows of bad handles. The freed handles come from objects made and deleted here.
// The live objects are created only to be passed under the wrong handle type, and they stay alive
// for the whole test.
std::vector<std::pair<const char*, BadHandles>> MakeBadHandles() {
    HDC freedDc = CreateCompatibleDC(nullptr);
    DeleteDC(freedDc);
    HBITMAP freedBitmap = CreateCompatibleBitmap(nullptr, 1, 1);
    DeleteObject(freedBitmap);
    HBRUSH freedBrush = standin::CreateSolidBrushXrgb(1);
    DeleteObject(freedBrush);
    // The freed slots are taken again by new objects; the old handles must stay dead.
    CreateCompatibleDC(nullptr);
    CreateCompatibleBitmap(nullptr, 1, 1);
    standin::CreateSolidBrushXrgb(2);

    // These objects are alive, so a function must check the kind of handle, not only that it
    // exists, in order to refuse them.
    HDC realDc = CreateCompatibleDC(nullptr);
    HBITMAP realBitmap = CreateCompatibleBitmap(nullptr, 1, 1);
    HBRUSH realBrush = standin::CreateSolidBrushXrgb(3);
    // Turns integers into pointers, giving handles at addresses that were never issued.
    auto forged = [](std::uintptr_t value) { return reinterpret_cast<void*>(value); };
    return {
        {"null", {nullptr, nullptr, nullptr}},
        {"forged small", {HDC(forged(0x1234)), HBITMAP(forged(0x1234)), HBRUSH(forged(0x1234))}},
        {"forged large", {HDC(forged(~std::uintptr_t{0})), HBITMAP(forged(0x7FFFFFFF0001)), HBRUSH(forged(1))}},
        {"freed", {freedDc, freedBitmap, freedBrush}},
        {"wrong kind", {HDC(realBitmap), HBITMAP(realDc), HBRUSH(realDc)}},
        {"brush for a surface", {HDC(realBrush), HBITMAP(realDc), HBRUSH(realDc)}},
    };
}

// Passes every row of bad handles to every function, in each handle position. Each call must fail
// in its own way, by returning null, 0 or false. The good DC, brush and bitmap are reused across
// all rows.
TEST(DrawingObjects, EveryFunctionRefusesBadHandles) {
    HDC goodDc = CreateCompatibleDC(nullptr);
    SelectObject(goodDc, CreateCompatibleBitmap(nullptr, 4, 4));
    HBRUSH goodBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HBITMAP goodBitmap = CreateCompatibleBitmap(nullptr, 2, 2);
    RECT rect{0, 0, 2, 2};
    for (const auto& [name, bad] : MakeBadHandles()) {
        SCOPED_TRACE(name);
        unsigned char buffer[32];
        const bool isNull = bad.dc == nullptr;
        // CreateCompatibleDC and CreateCompatibleBitmap accept a null DC, as the other tests use,
        // so only non-null bad DCs are expected to fail there.
        if (!isNull) {
            EXPECT_EQ(CreateCompatibleDC(bad.dc), nullptr);
            EXPECT_EQ(CreateCompatibleBitmap(bad.dc, 2, 2), nullptr);
        }
        EXPECT_EQ(SelectObject(bad.dc, goodBitmap), nullptr);
        // Passed as a generic handle, so SelectObject must find out for itself that the handle is
        // not a live bitmap.
        EXPECT_EQ(SelectObject(goodDc, HGDIOBJ(bad.bitmap)), nullptr);
        EXPECT_EQ(SelectObject(goodDc, HGDIOBJ(bad.brush)), nullptr);
        EXPECT_EQ(FillRect(bad.dc, &rect, goodBrush), 0);
        EXPECT_EQ(FillRect(goodDc, &rect, bad.brush), 0);
        // The bad DC is tried both as the destination and, on the next line, as the source.
        EXPECT_FALSE(StretchBlt(bad.dc, 0, 0, 2, 2, goodDc, 0, 0, 2, 2, SRCCOPY));
        EXPECT_FALSE(StretchBlt(goodDc, 0, 0, 2, 2, bad.dc, 0, 0, 2, 2, SRCCOPY));
        EXPECT_EQ(GetObjectA(bad.bitmap, sizeof buffer, buffer), 0);
        EXPECT_FALSE(DeleteDC(bad.dc));
        EXPECT_FALSE(DeleteObject(bad.bitmap));
        EXPECT_EQ(standin::SurfaceOfDc(bad.dc), nullptr);
        EXPECT_EQ(standin::SurfaceOfBitmap(bad.bitmap), nullptr);
        std::uint32_t colour = 0;
        EXPECT_FALSE(standin::BrushColour(bad.brush, colour));
    }
    // A null rectangle fails even with a good DC and a good brush.
    EXPECT_EQ(FillRect(goodDc, nullptr, goodBrush), 0);
}

// Checks that a memory DC with only its default picture accepts fills and copies in both
// directions, all reporting success. Selecting a null handle into it gives null.
TEST(DrawingObjects, FreshMemorySurfaceDrawsHarmlesslyOnItsDefault) {
    // Drawing before any picture is selected, as a failed back-buffer set-up does.
    HDC dc = CreateCompatibleDC(nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, CreateCompatibleBitmap(nullptr, 50, 50));
    // The rectangle spans -100 to 100 on both axes, so the fill must be clipped on every side.
    RECT big{-100, -100, 100, 100};
    EXPECT_NE(FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    // The destination starts at (-10, -10), so the copy hangs off the top and left of the default.
    EXPECT_TRUE(StretchBlt(dc, -10, -10, 50, 50, source, 0, 0, 50, 50, SRCCOPY));
    EXPECT_TRUE(StretchBlt(source, 0, 0, 50, 50, dc, 0, 0, 50, 50, SRCCOPY));
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
}

// Indexed pictures are refused when the index array is not width times height long, or when the
// width is zero. A whole picture keeps 8 bits per pixel.
TEST(DrawingObjects, IndexedPicturesMustBeWhole) {
    Surface torn = SmallPicture(4, 4);
    // A 4 x 4 picture needs 16 indices, so 3 makes it torn.
    torn.indices.resize(3);
    EXPECT_EQ(standin::CreateIndexedBitmap(torn), nullptr);
    EXPECT_EQ(standin::CreateIndexedBitmap(SmallPicture(0, 4)), nullptr);
    HBITMAP whole = standin::CreateIndexedBitmap(SmallPicture(4, 4));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(standin::SurfaceOfBitmap(whole)->bitsPerPixel, 8);
}

}  // namespace
