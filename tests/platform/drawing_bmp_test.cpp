// The BMP file reader and writer shared by the picture loader, the add-on library tool and the
// artwork program: the committed pictures come back byte for byte, the file header's pixel
// offset is honoured, and broken file headers are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pe_fixture.h"
#include "platform/linux/drawing/bmp_file.h"

namespace {

std::vector<std::uint8_t> ReadSourceFile(const std::string& name) {
    std::ifstream file(std::string(GLIMMERKINS_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(BmpFile, CommittedPicturesReadAndWriteBackByteForByte) {
    for (const char* name : {"about.bmp", "preview.bmp", "frames.bmp", "banner.bmp"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = ReadSourceFile(name);
        ASSERT_GT(bytes.size(), 1078u);
        std::string error;
        std::optional<standin::Surface> picture = standin::DecodeBmpFile(bytes, error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->bitsPerPixel, 8);
        EXPECT_EQ(standin::EncodeBmpFile(*picture), bytes);
    }
}

// A file whose pixels do not follow the colour table directly: a gap, as after a longer header's
// colour profile, and a table shorter than the depth allows.
TEST(BmpFile, PixelsAreReadWhereTheFileHeaderPlacesThem) {
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    std::vector<std::uint8_t> header = fixture::PictureHeader(3, 2, 8, 0, 0, 2);
    file.insert(file.end(), header.begin(), header.end());
    fixture::Put32(file, file.size(), 0x112233);
    fixture::Put32(file, file.size(), 0x445566);
    file.resize(file.size() + 16, 0xEE);  // the gap
    fixture::Put32(file, 10, std::uint32_t(file.size()));
    file.insert(file.end(), {1, 0, 1, 0, 0, 1, 0, 0});  // bottom row first
    std::string error;
    std::optional<standin::Surface> picture = standin::DecodeBmpFile(file, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->indices, (std::vector<std::uint8_t>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(picture->palette[1], 0x445566u);
    EXPECT_EQ(picture->palette[2], 0u);

    // Written back in the one layout: the full table, no gap.
    const std::vector<std::uint8_t> written = standin::EncodeBmpFile(*picture);
    EXPECT_EQ(written.size(), 14u + 40 + 1024 + 4 * 2);
    std::optional<standin::Surface> again = standin::DecodeBmpFile(written, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->indices, picture->indices);
    EXPECT_EQ(again->palette, picture->palette);
}

TEST(BmpFile, RefusesBrokenFileHeaders) {
    const std::vector<std::uint8_t> good = fixture::BmpFile(2, 2, 8, 0, 1024, 8);
    std::string error;
    ASSERT_TRUE(standin::DecodeBmpFile(good, error)) << error;
    std::vector<std::uint8_t> notBm = good;
    notBm[1] = 'A';
    std::vector<std::uint8_t> offsetInHeader = good;
    fixture::Put32(offsetInHeader, 10, 13);
    std::vector<std::uint8_t> offsetPastEnd = good;
    fixture::Put32(offsetPastEnd, 10, std::uint32_t(good.size()) + 1);
    std::vector<std::uint8_t> rowsCut = good;
    fixture::Put32(rowsCut, 10, std::uint32_t(good.size()) - 4);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"shorter than a file header", {'B', 'M', 0, 0}},
        {"no BM", notBm},
        {"pixels inside the file header", offsetInHeader},
        {"pixels past the end", offsetPastEnd},
        {"rows cut short", rowsCut},
        {"over the pixel budget", fixture::BmpFile(4097, 4096, 8, 1, 1024, 2)},
    };
    for (const auto& c : cases) {
        error.clear();
        EXPECT_FALSE(standin::DecodeBmpFile(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace
