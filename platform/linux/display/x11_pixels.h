// The pixel layout of the X server's images, and the conversion of the stand-in's XRGB rows
// into it. Most servers take XRGB as it is; 16- and 8-bit TrueColor screens get each
// channel scaled into its mask.
#pragma once

#include <cstdint>

namespace standin::x11 {

struct PixelFormat {
    int bitsPerPixel = 32;  // 8, 16 or 32 bits per pixel in the image
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0x00FF00;
    std::uint32_t blueMask = 0x0000FF;
    bool lsbFirst = true;  // byte order of a pixel in the image

    // Pixels of these sizes with non-empty masks can be written.
    bool Supported() const;
    // XRGB as this machine stores it: rows are copied unchanged.
    bool SameAsXrgb() const;
};

// One XRGB colour as the format's pixel value.
std::uint32_t PixelValue(const PixelFormat& format, std::uint32_t xrgb);

// Writes `count` pixels into `to` (count × bitsPerPixel / 8 bytes).
void ConvertRow(const PixelFormat& format, const std::uint32_t* from, std::uint8_t* to, int count);
// The same, one pixel at a time through PixelValue: the reference the fast path is held to.
void ConvertRowReference(const PixelFormat& format, const std::uint32_t* from, std::uint8_t* to, int count);

}  // namespace standin::x11
