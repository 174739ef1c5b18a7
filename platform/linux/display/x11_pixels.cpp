/*
 * Converts XRGB pixels (red in bits 16 to 23, green 8 to 15, blue 0 to 7) into the server's pixel
 * format given by channel masks, bits per pixel and byte order. ConvertRow copies a row as it is
 * when the format already matches the machine's XRGB, and otherwise goes pixel by pixel through
 * PixelValue and StorePixel.
 */
#include "platform/linux/display/x11_pixels.h"

#include <bit>
#include <cstring>

namespace standin::x11 {

namespace {

// An 8-bit channel scaled to the width of `mask` and moved to its place, rounded.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const std::uint32_t largest = mask >> shift;
    // For the red mask 0xF800 the shift is 11 and largest 31; 255 becomes 31, i.e. 0xF800, and 128
    // becomes (3968 + 127) / 255 = 16, i.e. 0x8000.
    return static_cast<std::uint32_t>((std::uint64_t{value} * largest + 127) / 255) << shift & mask;
}

void StorePixel(const PixelFormat& format, std::uint32_t value, std::uint8_t* to) {
    const int bytes = format.bitsPerPixel / 8;
    for (int i = 0; i < bytes; ++i) {
        // With 16 bits, value 0xF800 is written as bytes 00 F8 when lsbFirst and F8 00 otherwise.
        const int shift = format.lsbFirst ? 8 * i : 8 * (bytes - 1 - i);
        to[i] = static_cast<std::uint8_t>(value >> shift);
    }
}

}  // namespace

bool PixelFormat::Supported() const {
    // Packed 24-bit pixels are not accepted.
    return (bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 32) && redMask != 0 && greenMask != 0 &&
           blueMask != 0;
}

bool PixelFormat::SameAsXrgb() const {
    // A plain copy is right only when the server's byte order is the machine's own.
    return bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0x00FF00 && blueMask == 0x0000FF &&
           lsbFirst == (std::endian::native == std::endian::little);
}

std::uint32_t PixelValue(const PixelFormat& format, std::uint32_t xrgb) {
    return Channel((xrgb >> 16) & 0xFF, format.redMask) | Channel((xrgb >> 8) & 0xFF, format.greenMask) |
           Channel(xrgb & 0xFF, format.blueMask);
}

// `to` must have room for `count` times the bytes of one pixel.
void ConvertRowReference(const PixelFormat& format, const std::uint32_t* from, std::uint8_t* to, int count) {
    const int bytes = format.bitsPerPixel / 8;
    for (int x = 0; x < count; ++x) {
        StorePixel(format, PixelValue(format, from[x]), to + static_cast<std::size_t>(x) * bytes);
    }
}

void ConvertRow(const PixelFormat& format, const std::uint32_t* from, std::uint8_t* to, int count) {
    if (count <= 0) {
        return;
    }
    if (format.SameAsXrgb()) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        return;
    }
    ConvertRowReference(format, from, to, count);
}

}  // namespace standin::x11
