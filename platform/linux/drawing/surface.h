// A block of pixels that the stand-in draws on: window surfaces and compatible bitmaps are
// 32-bit XRGB (X = 0), loaded pictures keep their 8-bit indices and colour table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace standin {

struct Surface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;             // 32 or 8
    std::vector<std::uint32_t> xrgb;   // 32-bit pixels, top row first, width per row
    std::vector<std::uint8_t> indices; // 8-bit pixels, top row first, width per row
    std::array<std::uint32_t, 256> palette{};  // XRGB colours of the 8-bit indices

    static Surface MakeXrgb(int width, int height);  // filled with black
    static Surface MakeIndexed(int width, int height, const std::array<std::uint32_t, 256>& palette);
    void Resize(int newWidth, int newHeight);        // 32-bit only; keeps the overlapping pixels
    std::uint32_t PixelXrgb(int x, int y) const;     // colour at (x, y) whatever the depth
};

}  // namespace standin
