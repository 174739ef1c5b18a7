// LoadImageA of the program's four pictures, and the picture reader on good and bad input.
#include <gtest/gtest.h>

#include <set>

#include "pe_fixture.h"
#include "platform/linux/drawing/bmp_file.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/platform.h"

namespace {

// Loads a bitmap resource of the running program as a DIB section and returns the surface behind
// it, or null when LoadImageA refuses the id.
std::shared_ptr<standin::Surface> LoadProgramPicture(int id) {
    HANDLE picture =
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    return picture ? standin::SurfaceOfBitmap(static_cast<HBITMAP>(picture)) : nullptr;
}

TEST(LoadImage, ProgramPicturesKeepTheirSizeDepthAndReservedColours) {
    const struct {
        int id, width, height;
    } table[] = {{108, 160, 120}, {109, 160, 120}, {110, 640, 360}, {133, 331, 82}};
    for (auto c : table) {
        auto surface = LoadProgramPicture(c.id);
        ASSERT_TRUE(surface) << c.id;
        EXPECT_EQ(surface->width, c.width) << c.id;
        EXPECT_EQ(surface->height, c.height) << c.id;
        EXPECT_EQ(surface->bitsPerPixel, 8) << c.id;
        // Entries 0, 7, 248 and 255 must hold black, light grey, dark grey and white in every
        // picture.
        EXPECT_EQ(surface->palette[0], 0x000000u) << c.id;
        EXPECT_EQ(surface->palette[7], 0xC0C0C0u) << c.id;
        EXPECT_EQ(surface->palette[248], 0x808080u) << c.id;
        EXPECT_EQ(surface->palette[255], 0xFFFFFFu) << c.id;
        // A picture is more than a flat fill.
        std::set<std::uint8_t> used(surface->indices.begin(), surface->indices.end());
        // More than 64 distinct indices shows real picture content, where a flat fill would use
        // one.
        EXPECT_GT(used.size(), 64u) << c.id;
    }
    // The two 160x120 pictures must share one colour table, entry for entry.
    EXPECT_EQ(LoadProgramPicture(108)->palette, LoadProgramPicture(109)->palette);
    // The banner's last column lies outside its drawn part and is black.
    auto banner = LoadProgramPicture(133);
    for (int y = 0; y < banner->height; ++y) {
        // Column 330 is the last of the banner's 331 columns, checked on every row.
        ASSERT_EQ(banner->PixelXrgb(330, y), 0u) << y;
    }
}

// The sheet is one looping animation: every frame differs from the one after it, the last
// from the first included, so no step of the loop stands still.
TEST(LoadImage, EveryFrameOfTheSheetDiffersFromTheNext) {
    // Sheet 110 is 640x360, a grid of 4 columns by 3 rows of 160x120 frames.
    auto sheet = LoadProgramPicture(110);
    ASSERT_TRUE(sheet);
    auto changed = [&](int a, int b) {
        int count = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                // Frame a sits at column a % 4 and row a / 4, so frame 6 starts at x = 320 and y =
                // 120; count adds one for each pixel whose colour differs.
                count += sheet->PixelXrgb(a % 4 * 160 + x, a / 4 * 120 + y) !=
                         sheet->PixelXrgb(b % 4 * 160 + x, b / 4 * 120 + y);
            }
        }
        return count;
    };
    for (int frame = 0; frame < 12; ++frame) {
        // The bound 160 * 120 / 50 is 384 pixels, 2% of a frame, and (frame + 1) % 12 makes frame
        // 11 compare with frame 0.
        EXPECT_GT(changed(frame, (frame + 1) % 12), 160 * 120 / 50) << "frame " << frame;
    }
}

TEST(LoadImage, RefusesWhatItCannotServe) {
    const HINSTANCE self = GetModuleHandleA(nullptr);
    // Id 111 belongs only to the test library, not to the program, and id 1 is absent.
    EXPECT_EQ(LoadImageA(self, MAKEINTRESOURCEA(111), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    EXPECT_EQ(LoadImageA(self, MAKEINTRESOURCEA(1), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    // A null module is not taken as the program, the text name FRAMES is refused, and type 1 is
    // not IMAGE_BITMAP.
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(110), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    EXPECT_EQ(LoadImageA(self, "FRAMES", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    EXPECT_EQ(LoadImageA(self, MAKEINTRESOURCEA(110), 1, 0, 0, LR_CREATEDIBSECTION), nullptr);
}

// A packed picture: 40-byte header, `tableEntries` colours, then the rows as given.
std::vector<std::uint8_t> PackedDib(int width, int height, int bits, std::uint32_t tableEntries,
                                    const std::vector<std::uint8_t>& rows, std::uint32_t compression = 0) {
    std::vector<std::uint8_t> b = fixture::PictureHeader(width, height, bits, compression, 0, tableEntries);
    // With bits of 8 or fewer and no count given, the full table of 1 << bits entries is written:
    // 4 bits gives 16. Deeper pictures with a count of 0 get no table.
    const std::uint32_t entries = bits <= 8 && tableEntries == 0 ? (1u << bits) : tableEntries;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Each entry is written at the current end of the buffer; entry 3 is 0x303030, and entry
        // 16 wraps back to 0.
        fixture::Put32(b, b.size(), 0x00010101u * (i * 16 % 256));  // grey ramp: entry i is i*16
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Every depth encodes the same 3x2 picture, read both from bottom-up rows and from the same rows
// reversed under a negative height.
TEST(PictureReader, ReadsEveryDepthInBothRowOrders) {
    // Each case is 3x2: top row then bottom row of the colours below, as XRGB.
    const std::vector<std::uint32_t> expected = {0x000000, 0x101010, 0x202020, 0x303030, 0x101010, 0x000000};
    struct Case {
        int bits;
        std::uint32_t tableEntries;
        // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes, stored as
        // 12.
        std::vector<std::uint8_t> bottomUpRows;  // stored bottom row first, each padded to 4 bytes
    };
    // In the 4-bit case the first stored row 0x31, 0x00 holds the nibbles 3, 1, 0, the bottom row
    // 0x303030, 0x101010, 0; the next row 0x01, 0x20 holds 0, 1, 2, the top row.
    const Case cases[] = {
        {1, 2, {0b10000000, 0, 0, 0, 0b01000000, 0, 0, 0}},  // only two colours: 0 and 1
        {4, 0, {0x31, 0x00, 0, 0, 0x01, 0x20, 0, 0}},
        {8, 4, {3, 1, 0, 0, 0, 1, 2, 0}},
        {24, 0, {0x30, 0x30, 0x30, 0x10, 0x10, 0x10, 0,    0,    0,    0, 0, 0,
                 0,    0,    0,    0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0, 0, 0}},
        {32, 0, {0x30, 0x30, 0x30, 0, 0x10, 0x10, 0x10, 0, 0,    0,    0,    0,
                 0,    0,    0,    0, 0x10, 0x10, 0x10, 0, 0x20, 0x20, 0x20, 0}},
    };
    for (const Case& c : cases) {
        const std::size_t rowBytes = c.bottomUpRows.size() / 2;
        // The top-down copy swaps the two halves, so top-down and bottom-up input describe the
        // same picture.
        std::vector<std::uint8_t> topDownRows(c.bottomUpRows.begin() + long(rowBytes), c.bottomUpRows.end());
        topDownRows.insert(topDownRows.end(), c.bottomUpRows.begin(), c.bottomUpRows.begin() + long(rowBytes));
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, " << (topDown ? "top-down" : "bottom-up"));
            std::string error;
            auto surface = standin::DecodePackedDib(
                PackedDib(3, topDown ? -2 : 2, c.bits, c.tableEntries, topDown ? topDownRows : c.bottomUpRows), error);
            ASSERT_TRUE(surface) << error;
            ASSERT_EQ(surface->width, 3);
            ASSERT_EQ(surface->height, 2);
            // Depths up to 8 come back as 8-bit indices; 24 and 32 bits are widened to 32.
            EXPECT_EQ(surface->bitsPerPixel, c.bits <= 8 ? 8 : 32);
            std::vector<std::uint32_t> seen;
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 3; ++x) {
                    seen.push_back(surface->PixelXrgb(x, y));
                }
            }
            if (c.bits == 1) {
                // The 1-bit table has only 0 and 0x101010. The second stored byte 0b01000000 makes
                // the top row 0, 1, 0, and the first 0b10000000 makes the bottom row 1, 0, 0.
                EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 0x101010, 0, 0x101010, 0, 0}));
            } else {
                EXPECT_EQ(seen, expected);
            }
        }
    }
}

TEST(PictureReader, RefusesBadPictures) {
    const std::vector<std::uint8_t> row8(4 * 2, 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> planes = PackedDib(3, 2, 8, 0, row8);
    // Offset 12 of the 40-byte header is the plane count, which must be 1.
    fixture::Put16(planes, 12, 2);
    std::vector<std::uint8_t> oldHeader = PackedDib(3, 2, 8, 0, row8);
    // A size field of 12 claims the short core header in place of the 40-byte one.
    fixture::Put32(oldHeader, 0, 12);
    std::vector<std::uint8_t> hugeHeader = PackedDib(3, 2, 8, 0, row8);
    fixture::Put32(hugeHeader, 0, 0xFFFFFFFF);
    // A table with no rows is 40 + 256 * 4 = 1064 bytes; the cut to 100 below leaves 15 whole
    // entries.
    const std::vector<std::uint8_t> tableOnly = PackedDib(3, 2, 8, 0, {});
    // row8 is two padded 4-byte rows of a 3x2 8-bit picture, so 7 bytes is one short. INT32_MIN
    // has no positive counterpart in 32 bits, so its top-down height cannot be taken. The last
    // case claims 16384 * 16384 = 268435456 pixel bytes while supplying 8.
    const Case cases[] = {
        {"shorter than a header", std::vector<std::uint8_t>(39, 0)},
        {"12-byte header", oldHeader},
        {"header larger than the data", hugeHeader},
        {"two planes", planes},
        {"8-bit run-length coding of a 4-bit picture", PackedDib(3, 2, 4, 0, row8, 1)},
        {"bit fields", PackedDib(3, 2, 32, 0, std::vector<std::uint8_t>(24, 0), 3)},
        {"16 bits", PackedDib(3, 2, 16, 0, std::vector<std::uint8_t>(16, 0))},
        {"zero width", PackedDib(0, 2, 8, 0, row8)},
        {"negative width", PackedDib(-3, 2, 8, 0, row8)},
        {"zero height", PackedDib(3, 0, 8, 0, row8)},
        {"too wide", PackedDib(16385, 1, 8, 0, row8)},
        {"too tall top-down", PackedDib(1, -16385, 8, 0, row8)},
        {"most negative height", PackedDib(1, INT32_MIN, 8, 0, row8)},
        {"more colours than 8 bits hold", PackedDib(3, 2, 8, 257, row8)},
        {"rows cut short", PackedDib(3, 2, 8, 0, std::vector<std::uint8_t>(7, 0))},
        {"colour table cut short", std::vector<std::uint8_t>(tableOnly.begin(), tableOnly.begin() + 100)},
        {"pixels of 16384 squared claimed by a few bytes", PackedDib(16384, 16384, 8, 0, row8)},
    };
    for (const Case& c : cases) {
        std::string error;
        // Each refusal must return null and also leave text in error.
        EXPECT_FALSE(standin::DecodePackedDib(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace
