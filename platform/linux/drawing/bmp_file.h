// Pictures in the bitmap format: the packed form a BITMAP resource holds (information header,
// colour table, pixel rows) and the file form (a 14-byte file header in front). One reader and
// one writer serve the picture loader, the add-on library tool and the program that draws the
// artwork.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/drawing/surface.h"

namespace standin {

// Pictures wider or taller than this are refused.
constexpr int PictureSideLimit = 16384;
// And so are pictures of more pixels than this (4096 x 4096), told from the header before
// anything is decoded: a few hundred bytes of run-length code or of compressed PNG can claim
// 16384 x 16384, which would take 256 MiB at 8 bits. The budget is 72 times the 640 x 360
// frame sheet, yet an 8-bit picture of it (16 MiB) still fits a library three times over.
constexpr std::int64_t PicturePixelBudget = 4096 * 4096;

// Whether a picture of this size may be decoded: each side from 1 to PictureSideLimit and no
// more than PicturePixelBudget pixels. On refusal `error` says which limit it broke.
bool PictureSizeAllowed(std::int64_t width, std::int64_t height, std::string& error);

// What the header of a picture says, checked against the data that follows it.
struct DibLayout {
    int width = 0;
    int height = 0;  // rows, whichever way they are stored
    bool topDown = false;
    int bits = 0;                   // 1, 4, 8, 24 or 32
    std::uint32_t compression = 0;  // 0 plain, 1 run-length 8-bit, 2 run-length 4-bit
    std::uint32_t tableEntries = 0;
    std::size_t tableOffset = 0;  // from the start of the information header
    std::size_t pixelOffset = 0;
    std::size_t pixelBytes = 0;
};

constexpr std::uint32_t DibPlain = 0;
constexpr std::uint32_t DibRunLength8 = 1;
constexpr std::uint32_t DibRunLength4 = 2;

// Which kind of check a refused picture failed, for callers that suggest a fix.
enum class DibFault { Damaged, Depth, Compression, Size };

// Reads the information header of a packed picture (`dib` starts with it) and checks it:
// depth, compression, size limits and pixel budget, and that the table and the pixels lie in
// `dib`. `pixelOffset` places the pixels when a file header says where they are; without it
// they follow the colour table. Nothing is decoded or allocated.
std::optional<DibLayout> ReadDibLayout(std::span<const std::uint8_t> dib, std::string& error,
                                       std::optional<std::size_t> pixelOffset = std::nullopt,
                                       DibFault* fault = nullptr);

// Reads a picture of 1, 4 or 8 bits (into an 8-bit surface with its colour table) or 24 or 32
// bits (into an XRGB surface), rows bottom-up or top-down; 8- and 4-bit pictures may also be
// run-length coded (bottom-up only), where pixels the coding skips are index 0. Other
// compressions and depths, sizes over the limits, pixel data shorter than the header claims
// and coded commands cut short give nothing, with the reason in `error`.
std::optional<Surface> DecodePackedDib(std::span<const std::uint8_t> dib, std::string& error);

// The file form: "BM", the file header's pixel offset honoured, then as DecodePackedDib.
std::optional<DibLayout> ReadBmpFileLayout(std::span<const std::uint8_t> file, std::string& error,
                                           DibFault* fault = nullptr);
std::optional<Surface> DecodeBmpFile(std::span<const std::uint8_t> file, std::string& error);

// An 8-bit surface as a file in the one layout the saver's pictures use: the 40-byte header,
// 72 dots per inch, the full 256-entry colour table, bottom-up rows padded to 4 bytes. Nothing
// for a surface of another depth.
std::vector<std::uint8_t> EncodeBmpFile(const Surface& picture);

}  // namespace standin
