// PNG files of surfaces: what is written reads back the same, and every bad file or path
// ends in a clear error with nothing half-written and the target surface untouched.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/linux/drawing/png_file.h"

namespace {

using standin::Surface;
namespace fs = std::filesystem;

// Gives each test its own folder under the test temporary directory, named after the test. The
// folder is wiped both before and after the test, so files left by an earlier or crashed run
// cannot change the results.
class PngFiles : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) /
                  ("glimmerkins-png-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// The fixed seed makes the same pixels on every run. The top byte is masked to zero, leaving only
// the colour bytes.
Surface RandomXrgb(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    Surface surface = Surface::MakeXrgb(width, height);
    for (auto& pixel : surface.xrgb) {
        pixel = random() & 0x00FFFFFFu;
    }
    return surface;
}

// A sentinel surface that a failed read must leave as it was.
Surface Sentinel() {
    Surface surface = Surface::MakeXrgb(2, 1);
    surface.xrgb = {0x111111, 0x222222};
    return surface;
}

// Writes each surface, checks that no temporary file is left, reads the file back and compares
// every pixel. The 32-bit input and the 8-bit input both read back as 32-bit.
TEST_F(PngFiles, RoundTripKeepsEveryPixelOfBothDepths) {
    const Surface colour = RandomXrgb(37, 23, 5);
    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x030507);  // reserved byte set
    }
    Surface indexed = Surface::MakeIndexed(5, 4, palette);
    for (std::size_t i = 0; i < indexed.indices.size(); ++i) {
        // Gives the 5 x 4 picture the indices 0, 13, 26 and so on up to 247, all distinct.
        indexed.indices[i] = static_cast<std::uint8_t>(i * 13);
    }
    for (const Surface* original : std::array<const Surface*, 2>{&colour, &indexed}) {
        SCOPED_TRACE(original->bitsPerPixel);
        std::string error;
        ASSERT_TRUE(standin::WritePng(*original, PathOf("shot.png"), error)) << error;
        EXPECT_FALSE(fs::exists(PathOf("shot.png.partial")));
        Surface read;
        ASSERT_TRUE(standin::ReadPng(PathOf("shot.png"), read, error)) << error;
        ASSERT_EQ(read.width, original->width);
        ASSERT_EQ(read.height, original->height);
        EXPECT_EQ(read.bitsPerPixel, 32);
        for (int y = 0; y < read.height; ++y) {
            for (int x = 0; x < read.width; ++x) {
                ASSERT_EQ(read.PixelXrgb(x, y), original->PixelXrgb(x, y)) << x << "," << y;
            }
        }
    }
}

// Writing fails with a non-empty error in three cases: zero width, a pixel array shorter than
// width times height, and a folder that does not exist. In the last case the error must name the
// folder.
TEST_F(PngFiles, WritingRefusesEmptySurfacesAndUnwritablePaths) {
    std::string error;
    EXPECT_FALSE(standin::WritePng(Surface::MakeXrgb(0, 5), PathOf("empty.png"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(PathOf("empty.png")));

    Surface torn = Surface::MakeXrgb(4, 4);
    torn.xrgb.resize(3);
    error.clear();
    EXPECT_FALSE(standin::WritePng(torn, PathOf("torn.png"), error));
    EXPECT_FALSE(error.empty());

    const std::string missing = PathOf("no/such/folder/shot.png");
    error.clear();
    EXPECT_FALSE(standin::WritePng(RandomXrgb(2, 2, 1), missing, error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;

    // A failed write leaves an earlier file with that name as it was.
    std::ofstream(PathOf("keep.png")) << "old";
    fs::create_directory(PathOf("keep.png.partial"));  // the temporary cannot be made
    error.clear();
    EXPECT_FALSE(standin::WritePng(RandomXrgb(2, 2, 1), PathOf("keep.png"), error));
    std::ifstream kept(PathOf("keep.png"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

// Writes a grey 8-bit PNG through libpng's simplified API, with values ramping from 0 to 255. The
// guard on the divisor keeps a one-pixel image from dividing by zero.
void WriteGrey(const std::string& path, png_uint_32 width, png_uint_32 height) {
    std::vector<png_byte> grey(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        // For 2 x 1 this gives 0 * 255 / 1 = 0 and 1 * 255 / 1 = 255, the black and white that the
        // grey test expects.
        grey[i] = static_cast<png_byte>(i * 255 / (grey.size() > 1 ? grey.size() - 1 : 1));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    // A fatal assertion in this void helper ends only the helper; the calling test carries on.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, grey.data(), 0, nullptr), 0) << image.message;
}

// A grey value becomes XRGB with all three colour bytes equal to it.
TEST_F(PngFiles, OtherColourTypesReadAsXrgb) {
    WriteGrey(PathOf("grey.png"), 2, 1);
    Surface read;
    std::string error;
    ASSERT_TRUE(standin::ReadPng(PathOf("grey.png"), read, error)) << error;
    EXPECT_EQ(std::vector<std::uint32_t>(read.xrgb.begin(), read.xrgb.end()),
              (std::vector<std::uint32_t>{0x000000, 0xFFFFFF}));
}

// Reading fails for a missing file, a file that is not a PNG, an empty file and a file cut to half
// its length, each with an error naming the file. A file 16385 pixels wide fails with "too large".
// In every case the target keeps its sentinel contents.
TEST_F(PngFiles, BadFilesAreRefusedWithAReason) {
    std::string error;
    ASSERT_TRUE(standin::WritePng(RandomXrgb(40, 30, 2), PathOf("good.png"), error)) << error;
    const auto size = fs::file_size(PathOf("good.png"));
    {
        std::ifstream good(PathOf("good.png"), std::ios::binary);
        // Keeps the first half of the good file's bytes, so the signature is intact but the image
        // data is cut short.
        std::string bytes(size / 2, '\0');
        good.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(PathOf("truncated.png"), std::ios::binary) << bytes;
    }
    std::ofstream(PathOf("garbage.png"), std::ios::binary) << "this is not a picture at all";
    std::ofstream(PathOf("zero.png"), std::ios::binary);
    WriteGrey(PathOf("wide.png"), 16385, 1);

    const std::pair<const char*, const char*> cases[] = {
        {"missing.png", "missing.png"},     {"garbage.png", "garbage.png"}, {"zero.png", "zero.png"},
        {"truncated.png", "truncated.png"}, {"wide.png", "too large"},
    };
    for (const auto& [name, mention] : cases) {
        SCOPED_TRACE(name);
        Surface target = Sentinel();
        error.clear();
        EXPECT_FALSE(standin::ReadPng(PathOf(name), target, error));
        EXPECT_NE(error.find(mention), std::string::npos) << error;
        EXPECT_EQ(target.xrgb, Sentinel().xrgb);
        EXPECT_EQ(target.width, 2);
    }
}

}  // namespace
