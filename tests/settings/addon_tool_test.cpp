// The add-on library tool end to end: pictures and names in, a library out that the stand-in
// loads, whose pictures stay valid after the library is released; bad input refused.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../platform/pe_fixture.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// The status is the tool's exit code, or -1 when it did not exit normally.
struct ToolRun {
    int status;
    std::string output;
};

// Runs the tool with `arguments` (paths without quotes in them), output and errors together.
ToolRun RunTool(const std::vector<std::string>& arguments) {
    // The tool's path is a string literal, pasted in single quotes. Each argument is quoted the
    // same way so spaces reach the tool unsplit.
    std::string command = "'" GLIMMERKINS_MAKE_ADDON "'";
    for (const std::string& a : arguments) {
        command += " '" + a + "'";
    }
    // Errors are merged into the output so tests can search one string for the tool's messages.
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> chunk;
    // Reads until fread returns 0 at end of output.
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
        output.append(chunk.data(), n);
    }
    const int status = ::pclose(pipe);
    // WIFEXITED separates a normal exit from death by a signal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Red rises from 0 across the width, green from 0 down the height, and blue stays at 200. So the
// top-left pixel is (0, 0, 200), and at 640 x 360 the bottom-right one is (639*255/640,
// 359*255/360, 200) = (254, 254, 200).
void WritePng(const fs::path& path, int width, int height) {
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            p[0] = std::uint8_t(x * 255 / width);
            p[1] = std::uint8_t(y * 255 / height);
            p[2] = 200;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng compute it from the width and the RGB format.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
}

// A PNG file of a few bytes whose header claims `width` x `height`: its pixel data is two bytes
// of a compressed stream, so all the tool may read of it is the header.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Each chunk is a big-endian length of the data alone, then the type, the data and a CRC-32
    // over the type and data.
    auto chunk = [&](const char* type, std::vector<std::uint8_t> data) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(std::uint8_t(data.size() >> shift));
        }
        data.insert(data.begin(), type, type + 4);
        // Bitwise CRC-32 with the reflected polynomial. 0u - (crc & 1) is all ones when the low
        // bit is set and zero otherwise, so the polynomial is XORed in without a branch.
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::uint8_t byte : data) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
            }
        }
        crc = ~crc;
        png.insert(png.end(), data.begin(), data.end());
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(std::uint8_t(crc >> shift));
        }
    };
    // The header gives big-endian width and height, 8 bits per channel, colour type 2 (RGB), and
    // zero compression, filter and interlace methods.
    chunk("IHDR", {std::uint8_t(width >> 24), std::uint8_t(width >> 16), std::uint8_t(width >> 8), std::uint8_t(width),
                   std::uint8_t(height >> 24), std::uint8_t(height >> 16), std::uint8_t(height >> 8),
                   std::uint8_t(height), 8, 2, 0, 0, 0});
    chunk("IDAT", {0x78, 0x9C});
    chunk("IEND", {});
    return png;
}

// An 8-bit run-length coded BMP file as ImageMagick writes one: the 124-byte form of the
// information header, the full colour table, each row as runs of up to 255 equal indices.
std::vector<std::uint8_t> RunLengthBmp(const standin::Surface& picture) {
    std::vector<std::uint8_t> stream;
    // BMP rows are stored bottom row first. Each run is a count byte followed by an index byte.
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::uint8_t* row = &picture.indices[std::size_t(y) * picture.width];
        for (int x = 0; x < picture.width;) {
            int run = 1;
            // A run stops at 255 because its count must fit in one byte.
            while (x + run < picture.width && run < 255 && row[x + run] == row[x]) {
                ++run;
            }
            stream.insert(stream.end(), {std::uint8_t(run), row[x]});
            x += run;
        }
        // 0, 0 ends a row; after the last row, 0, 1 ends the picture.
        stream.insert(stream.end(), {0, 0});
    }
    stream.insert(stream.end(), {0, 1});
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    // Pixel data starts after the 14-byte file header, the 124-byte information header and 256
    // four-byte colours: 1162 bytes in.
    fixture::Put32(file, 10, 14 + 124 + 256 * 4);
    std::vector<std::uint8_t> header =
        fixture::PictureHeader(picture.width, picture.height, 8, 1, std::uint32_t(stream.size()), 0);
    // The size field is set to 124 first. The resize then zero-fills the fields past the short
    // header.
    fixture::Put32(header, 0, 124);
    header.resize(124, 0);
    file.insert(file.end(), header.begin(), header.end());
    // The offset at byte 10 assumes exactly 256 colours follow.
    for (std::uint32_t colour : picture.palette) {
        fixture::Put32(file, file.size(), colour);
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// Yields null when the module has no bitmap with that id.
std::shared_ptr<standin::Surface> LoadPicture(HMODULE module, int id) {
    HANDLE picture = LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    return picture ? standin::SurfaceOfBitmap(static_cast<HBITMAP>(picture)) : nullptr;
}

// LoadStringA stops at the 64-byte buffer, so longer texts come back cut.
std::string LoadText(HMODULE module, UINT id) {
    char buffer[64];
    LoadStringA(module, id, buffer, sizeof buffer);
    return buffer;
}

class AddonTool : public testing::Test {
protected:
    // Creates the sub-folder inside the test's fresh home folder if needed and returns its path.
    fs::path Folder(const std::string& name) const {
        fs::create_directories(home_.path() / name);
        return home_.path() / name;
    }
    FreshWindowsDirectory home_;
};

// The 1- and 2- prefixes order the pictures as ids 111 and 112, and names.txt names them in that
// order. The upper-case .PNG extension is still read as PNG. The UTF-8 name comes back in the ANSI
// code page: é is 0xE9 and € is 0x80. Text 1112 holds the picture count, and no id 113 exists with
// two pictures.
TEST_F(AddonTool, LibraryFromBmpAndPngLoadsAndOutlivesRelease) {
    const fs::path pictures = Folder("pictures");
    fs::copy_file(GLIMMERKINS_SOURCE_DIR "/resources/frames.bmp", pictures / "1-critters.bmp");
    WritePng(pictures / "2-Gradient.PNG", 640, 360);
    std::ofstream(pictures / "names.txt") << "Critters at night\r\nCaf\xC3\xA9 \xE2\x82\xAC \"gradient\"\r\n";
    const ToolRun run = RunTool({pictures.string(), "-o", (home_.path() / "zuzuzud.dll").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;

    const HMODULE library = LoadLibraryA("zuzuzud.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadText(library, 1112), "2");
    EXPECT_EQ(LoadText(library, 1009), "Critters at night");
    EXPECT_EQ(LoadText(library, 1010), "Caf\xE9 \x80 \"gradient\"");
    auto sheet = LoadPicture(library, 111);
    auto gradient = LoadPicture(library, 112);
    EXPECT_EQ(LoadPicture(library, 113), nullptr);
    // The module is gone after release, yet sheet and gradient are checked below, so the pictures
    // must not depend on it.
    ASSERT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandleA("zuzuzud.dll"), nullptr);

    // The BMP went in as it was: same table and pixels as the program's own sheet.
    auto original = LoadPicture(GetModuleHandleA(nullptr), 110);
    ASSERT_TRUE(sheet && gradient && original);
    EXPECT_EQ(sheet->palette, original->palette);
    EXPECT_EQ(sheet->indices, original->indices);
    // The PNG became an 8-bit picture with the reserved colours in place and its colours kept
    // close to the original (corners: blue-ish top left, yellow-ish bottom right).
    EXPECT_EQ(gradient->bitsPerPixel, 8);
    EXPECT_EQ(gradient->width, 640);
    EXPECT_EQ(gradient->height, 360);
    // The fixed colours must sit at indices 0, 9, 246 and 255 whatever the PNG holds.
    EXPECT_EQ(gradient->palette[0], 0x000000u);
    EXPECT_EQ(gradient->palette[9], 0xA6CAF0u);
    EXPECT_EQ(gradient->palette[246], 0xFFFBF0u);
    EXPECT_EQ(gradient->palette[255], 0xFFFFFFu);
    // Each channel may differ by less than 24 from the expected value.
    auto near = [](std::uint32_t xrgb, int r, int g, int b) {
        return std::abs(int(xrgb >> 16 & 255) - r) < 24 && std::abs(int(xrgb >> 8 & 255) - g) < 24 &&
               std::abs(int(xrgb & 255) - b) < 24;
    };
    EXPECT_TRUE(near(gradient->PixelXrgb(0, 0), 0, 0, 200)) << std::hex << gradient->PixelXrgb(0, 0);
    EXPECT_TRUE(near(gradient->PixelXrgb(639, 359), 254, 254, 200)) << std::hex << gradient->PixelXrgb(639, 359);
}

TEST_F(AddonTool, NamesDefaultToFileNamesAndCountCanBeGiven) {
    const fs::path pictures = Folder("plain");
    WritePng(pictures / "Sunset.png", 160, 120);
    // --count -1 is stored as the text "-1". With no names.txt, the name is the file name without
    // its extension.
    const ToolRun run = RunTool({pictures.string(), "--count", "-1", "-o", (home_.path() / "zuzuzud.dll").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    // 160 x 120 differs from 640 x 360, so a warning naming the size is expected, yet the exit
    // status stays 0.
    EXPECT_NE(run.output.find("160 x 120"), std::string::npos) << "a size warning: " << run.output;
    const HMODULE library = LoadLibraryA("zuzuzud.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadText(library, 1112), "-1");
    EXPECT_EQ(LoadText(library, 1009), "Sunset");
    FreeLibrary(library);
}

// ImageMagick's 8-bit BMP is run-length coded: it goes in decoded, pixel for pixel.
TEST_F(AddonTool, RunLengthCodedBmpIsStoredDecoded) {
    auto original = LoadPicture(GetModuleHandleA(nullptr), 110);
    ASSERT_TRUE(original);
    const fs::path pictures = Folder("coded");
    // The decoded sheet from the program itself is coded again, so any decoding error shows
    // against known pixels.
    fixture::WriteFile(pictures / "sheet.bmp", RunLengthBmp(*original));
    const ToolRun run = RunTool({pictures.string(), "-o", (home_.path() / "zuzuzud.dll").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const HMODULE library = LoadLibraryA("zuzuzud.dll");
    ASSERT_NE(library, nullptr);
    auto sheet = LoadPicture(library, 111);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->palette, original->palette);
    EXPECT_EQ(sheet->indices, original->indices);
    FreeLibrary(library);
}

// Each case gets its own folder, with the library path beside it. Refusal means exit status 1, a
// message containing the case's text, and no library file left behind.
TEST_F(AddonTool, RefusesWhatItCannotUseAndWritesNothing) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& folder);
        const char* says;
    };
    const Case cases[] = {
        {"24-bit BMP",
         [](const fs::path& f) { fixture::WriteFile(f / "deep.bmp", fixture::BmpFile(1, 2, 24, 0, 0, 4 * 2)); },
         "24-bit"},
        {"JPEG inside a BMP",
         [](const fs::path& f) { fixture::WriteFile(f / "packed.bmp", fixture::BmpFile(2, 2, 8, 4, 1024, 8)); },
         "-compress None"},
        // Sizes are judged from the header, before any pixel is decoded or allocated.
        {"PNG claiming 16384 x 16384 in a few bytes",
         [](const fs::path& f) { fixture::WriteFile(f / "bomb.png", PngHeaderOnly(16384, 16384)); },
         "scale it to 640 x 360"},
        {"PNG one pixel over the budget",
         [](const fs::path& f) { fixture::WriteFile(f / "wide.png", PngHeaderOnly(4097, 4096)); },
         "scale it to 640 x 360"},
        {"run-length BMP claiming 16384 x 16384",
         [](const fs::path& f) { fixture::WriteFile(f / "bomb.bmp", fixture::BmpFile(16384, 16384, 8, 1, 1024, 2)); },
         "scale it to 640 x 360"},
        {"empty folder", [](const fs::path&) {}, "no pictures"},
        {"only a names file", [](const fs::path& f) { std::ofstream(f / "names.txt") << "Lonely\n"; }, "no pictures"},
        // Four pictures at the budget make more than the 64 MiB library the saver loads.
        {"library over the module limit",
         [](const fs::path& f) {
             for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) {
                 // Each picture is 4096 x 4096 at one byte per pixel, 16 MiB, so four make 64 MiB
                 // before any header and go past the limit.
                 fixture::WriteFile(f / name, fixture::BmpFile(4096, 4096, 8, 1, 1024, 2));
             }
         },
         "loads none over 64 MiB; scale the pictures to 640 x 360"},
        {"text file", [](const fs::path& f) { std::ofstream(f / "notes.jpg") << "not a picture"; }, "neither"},
        {"damaged PNG",
         [](const fs::path& f) {
             // A 16-byte cut: the signature, a length claiming 13 bytes and the IHDR type, with no
             // header data after it.
             std::ofstream(f / "cut.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
         },
         "PNG"},
        {"more names than pictures",
         [](const fs::path& f) {
             WritePng(f / "one.png", 640, 360);
             std::ofstream(f / "names.txt") << "One\nTwo\n";
         },
         "1 pictures but 2 names"},
    };
    for (const Case& c : cases) {
        // The case's index in the table gives each folder a distinct name.
        const fs::path folder = Folder(std::string("bad-") + std::to_string(&c - cases));
        c.prepare(folder);
        const fs::path output = folder.parent_path() / (folder.filename().string() + ".dll");
        const ToolRun run = RunTool({folder.string(), "-o", output.string()});
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE(fs::exists(output)) << c.name;
    }
    // Usage errors, an unknown option or no arguments, exit with status 2 rather than the 1 of
    // refused input.
    EXPECT_EQ(RunTool({"--bogus"}).status, 2);
    EXPECT_EQ(RunTool({}).status, 2);
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: make_addon"), std::string::npos);
}

}  // namespace
