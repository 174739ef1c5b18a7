// Run-length coded 8- and 4-bit pictures: every command of the coding, bottom-up rows, and
// streams that are cut short, overrun the picture or disagree with the header.
#include <gtest/gtest.h>

#include <vector>

#include "pe_fixture.h"
#include "platform/linux/drawing/bmp_file.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t Rle8 = 1;
constexpr std::uint32_t Rle4 = 2;

// A packed coded picture: 40-byte header, a full table for its depth (entry i is 0x0i0i0i + 1
// so that no entry is black), then the stream. `sizeImage` < 0 stores the stream's true size.
std::vector<std::uint8_t> CodedDib(int width, int height, std::uint32_t compression,
                                   const std::vector<std::uint8_t>& stream, long sizeImage = -1, int bits = 0) {
    if (bits == 0) {
        bits = compression == Rle8 ? 8 : 4;
    }
    std::vector<std::uint8_t> b = fixture::PictureHeader(
        width, height, bits, compression, std::uint32_t(sizeImage < 0 ? long(stream.size()) : sizeImage), 0);
    const std::uint32_t entries = bits <= 8 ? 1u << bits : 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        fixture::Put32(b, b.size(), 0x00010101u * i + 1);
    }
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

struct GoodCase {
    const char* name;
    std::uint32_t compression;
    int width, height;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> topRowFirst;  // expected indices
    long sizeImage = -1;
};

TEST(RunLengthPictures, DecodeEveryCommandAtBothDepths) {
    const GoodCase cases[] = {
        // The example stream of the format's public description: runs, a padded literal run,
        // a move right and up, end of line, end of picture.
        {"8: documented example",
         Rle8,
         20,
         3,
         {0x03, 0x04, 0x05, 0x06, 0x00, 0x03, 0x45, 0x56, 0x67, 0x00, 0x02, 0x78,
          0x00, 0x02, 0x05, 0x01, 0x02, 0x78, 0x00, 0x00, 0x09, 0x1E, 0x00, 0x01},
         {0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0,    0,
          0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0x78, 0x78,
          0x04, 0x04, 0x04, 0x06, 0x06, 0x06, 0x06, 0x06, 0x45, 0x56, 0x67, 0x78, 0x78, 0, 0, 0, 0, 0, 0,    0}},
        // The pad byte after an odd literal run is skipped, not read as a command.
        {"8: odd literal run then a run", Rle8, 4, 1, {0x00, 0x03, 1, 2, 3, 0x00, 0x01, 9, 0x00, 0x01}, {1, 2, 3, 9}},
        {"8: even literal run has no pad", Rle8, 5, 1, {0x00, 0x04, 1, 2, 3, 4, 0x01, 9, 0x00, 0x01}, {1, 2, 3, 4, 9}},
        // Runs and literal runs past the row's end are cut there, not wrapped to the next row,
        // and the literal run's remaining bytes are still consumed.
        {"8: run past the row end", Rle8, 3, 2, {0x05, 8, 0x00, 0x00, 0x01, 2, 0x00, 0x01}, {2, 0, 0, 8, 8, 8}},
        {"8: literal run past the row end",
         Rle8,
         2,
         2,
         {0x00, 0x03, 1, 2, 3, 0x00, 0x00, 0x00, 0x01, 9, 0x00, 0x01},
         {9, 0, 1, 2}},
        {"8: move past the right edge drops the rest of the row",
         Rle8,
         3,
         2,
         {0x01, 1, 0x00, 0x02, 0xFF, 0x00, 0x02, 5, 0x00, 0x00, 0x01, 7},
         {7, 0, 0, 1, 0, 0}},
        {"8: move above the top ends the picture",
         Rle8,
         2,
         2,
         {0x01, 1, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x05},
         {0, 0, 1, 0}},
        {"8: end of line past the top ends the picture", Rle8, 2, 1, {0x00, 0x00, 0x02, 5, 0x00, 0x03}, {0, 0}},
        {"8: stream ends without its end mark", Rle8, 2, 2, {0x02, 3}, {0, 0, 3, 3}},
        {"8: no size given reads the rest", Rle8, 2, 1, {0x01, 4, 0x01, 5}, {4, 5}, 0},
        {"8: a smaller size ends the stream early", Rle8, 2, 1, {0x01, 4, 0x01, 5}, {4, 0}, 2},
        // Runs take the high then the low index in turn; literal runs count pixels, two to a byte.
        {"4: run alternates high and low", Rle4, 5, 1, {0x05, 0x12, 0x00, 0x01}, {1, 2, 1, 2, 1}},
        {"4: odd literal run, three bytes padded to four",
         Rle4,
         8,
         1,
         {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x02, 0x77, 0x00, 0x01},
         {1, 2, 3, 4, 5, 7, 7, 0}},
        {"4: three pixels in two bytes need no pad",
         Rle4,
         4,
         1,
         {0x00, 0x03, 0xAB, 0xC0, 0x01, 0xF0, 0x00, 0x01},
         {0xA, 0xB, 0xC, 0xF}},
        {"4: end of line and move",
         Rle4,
         4,
         3,
         {0x02, 0x34, 0x00, 0x00, 0x03, 0x56, 0x00, 0x02, 0x00, 0x01, 0x01, 0xE0, 0x00, 0x01},
         {0, 0, 0, 0xE, 5, 6, 5, 0, 3, 4, 0, 0}},
        {"4: literal run past the row end",
         Rle4,
         3,
         2,
         {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x00, 0x02, 0x66, 0x00, 0x01},
         {6, 6, 0, 1, 2, 3}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto surface =
            standin::DecodePackedDib(CodedDib(c.width, c.height, c.compression, c.stream, c.sizeImage), error);
        ASSERT_TRUE(surface) << error;
        EXPECT_EQ(surface->width, c.width);
        EXPECT_EQ(surface->height, c.height);
        EXPECT_EQ(surface->bitsPerPixel, 8);
        EXPECT_EQ(surface->indices, c.topRowFirst);
    }
}

TEST(RunLengthPictures, KeepTheirColourTable) {
    std::string error;
    auto four = standin::DecodePackedDib(CodedDib(2, 1, Rle4, {0x02, 0xF3, 0x00, 0x01}), error);
    ASSERT_TRUE(four) << error;
    EXPECT_EQ(four->PixelXrgb(0, 0), 0x0F0F10u);
    EXPECT_EQ(four->PixelXrgb(1, 0), 0x030304u);
    EXPECT_EQ(four->palette[15], 0x0F0F10u);
    EXPECT_EQ(four->palette[16], 0u);  // a 4-bit table has 16 entries
    auto eight = standin::DecodePackedDib(CodedDib(2, 1, Rle8, {0x01, 0xC8, 0x00, 0x01}), error);
    ASSERT_TRUE(eight) << error;
    EXPECT_EQ(eight->PixelXrgb(0, 0), 0xC8C8C9u);
    EXPECT_EQ(eight->PixelXrgb(1, 0), 0x000001u);  // untouched pixels are index 0, not black
}

TEST(RunLengthPictures, RefuseMalformedStreamsAndHeaders) {
    const std::vector<std::uint8_t> blank = {0x00, 0x01};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"top-down", CodedDib(2, -2, Rle8, blank)},
        {"8-bit coding of a 4-bit picture", CodedDib(2, 2, Rle8, blank, -1, 4)},
        {"4-bit coding of an 8-bit picture", CodedDib(2, 2, Rle4, blank, -1, 8)},
        {"8-bit coding of a 24-bit picture", CodedDib(2, 2, Rle8, blank, -1, 24)},
        {"unknown compression", CodedDib(2, 2, 7, blank)},
        {"too wide", CodedDib(16385, 1, Rle8, blank)},
        {"too tall", CodedDib(1, 16385, Rle4, blank)},
        {"size larger than the data", CodedDib(2, 2, Rle8, blank, 3)},
        {"size of 4 GiB", CodedDib(2, 2, Rle8, blank, 0xFFFFFFFF)},
        {"lone count byte", CodedDib(2, 2, Rle8, {0x01, 4, 0x02})},
        {"lone escape byte", CodedDib(2, 2, Rle4, {0x00})},
        {"move cut short", CodedDib(4, 4, Rle8, {0x00, 0x02, 0x01})},
        {"8-bit literal run cut short", CodedDib(8, 1, Rle8, {0x00, 0x05, 1, 2, 3, 4})},
        {"4-bit literal run cut short", CodedDib(8, 1, Rle4, {0x00, 0x05, 0x12, 0x34})},
        {"size cuts a literal run", CodedDib(4, 1, Rle8, {0x00, 0x03, 1, 2, 3, 0x00, 0x00, 0x01}, 4)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(standin::DecodePackedDib(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// A few bytes of coding can claim any size: the size is held against the pixel budget from the
// header, before anything is allocated, so that a claim of 16384 x 16384 costs nothing.
TEST(RunLengthPictures, SizeIsHeldAgainstThePixelBudgetBeforeDecoding) {
    const struct {
        int width, height;
        bool loads;
    } cases[] = {
        {4096, 4096, true},   {16384, 1024, true}, {1, 16384, true},      {4097, 4096, false},
        {16384, 1025, false}, {8192, 8192, false}, {16384, 16384, false}, {16385, 1, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::string error;
        auto surface = standin::DecodePackedDib(CodedDib(c.width, c.height, Rle8, {0x00, 0x01}), error);
        EXPECT_EQ(bool(surface), c.loads) << error;
        if (surface) {
            EXPECT_EQ(surface->indices.size(), std::size_t(c.width) * std::size_t(c.height));
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// An add-on library made by other tools may carry coded pictures; LoadImageA serves them.
TEST(RunLengthPictures, LoadFromALibrary) {
    FreshWindowsDirectory home;
    fixture::WriteFile(home.path() / "codedpix.dll",
                       fixture::BuildImage(fixture::BuildTree(
                           {{2, 111, 0x409, CodedDib(3, 2, Rle8, {0x03, 0x02, 0x00, 0x00, 0x01, 0x05, 0x00, 0x01})},
                            {2, 112, 0x409, CodedDib(3, -2, Rle8, {0x00, 0x01})},
                            {2, 113, 0x409, CodedDib(16384, 16384, Rle8, {0x00, 0x01})}})));
    const HMODULE library = LoadLibraryA("codedpix.dll");
    ASSERT_NE(library, nullptr);
    HANDLE picture = LoadImageA(library, MAKEINTRESOURCEA(111), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(LoadImageA(library, MAKEINTRESOURCEA(112), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    EXPECT_EQ(LoadImageA(library, MAKEINTRESOURCEA(113), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr)
        << "over the pixel budget";
    auto surface = standin::SurfaceOfBitmap(static_cast<HBITMAP>(picture));
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->indices, (std::vector<std::uint8_t>{5, 0, 0, 2, 2, 2}));
    EXPECT_EQ(surface->PixelXrgb(0, 0), 0x050506u);
    DeleteObject(picture);
    FreeLibrary(library);
}

}  // namespace
