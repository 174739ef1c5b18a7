#include "platform/linux/display/x11_pixels.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace standin::x11 {

namespace {

// An 8-bit channel scaled to the width of `mask` and moved to its place, rounded.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const std::uint32_t largest = mask >> shift;
    return static_cast<std::uint32_t>((std::uint64_t{value} * largest + 127) / 255) << shift & mask;
}

void StorePixel(const PixelFormat& format, std::uint32_t value, std::uint8_t* to) {
    const int bytes = format.bitsPerPixel / 8;
    for (int i = 0; i < bytes; ++i) {
        const int shift = format.lsbFirst ? 8 * i : 8 * (bytes - 1 - i);
        to[i] = static_cast<std::uint8_t>(value >> shift);
    }
}

// Copies a row into the server's image with stores that go around the cache: the image is
// only read by the server, and filling the cache with it would first read every line of it.
void StreamRow(const std::uint32_t* from, std::uint8_t* to, int count) {
#if defined(__SSE2__)
    constexpr int SmallestStreamed = 64;  // pixels; shorter rows are not worth the fence
    if (count >= SmallestStreamed) {
        auto* target = reinterpret_cast<std::uint32_t*>(to);
        // Pixels are 4-byte aligned in the image; step to a 16-byte boundary first.
        while ((reinterpret_cast<std::uintptr_t>(target) & 15) != 0 && count > 0) {
            std::memcpy(target++, from++, sizeof(std::uint32_t));
            --count;
        }
        for (; count >= 4; count -= 4, from += 4, target += 4) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(target),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        }
        std::memcpy(target, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        _mm_sfence();  // the server reads the image once the put is sent
        return;
    }
#endif
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

}  // namespace

bool PixelFormat::Supported() const {
    return (bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 32) && redMask != 0 && greenMask != 0 &&
           blueMask != 0;
}

bool PixelFormat::SameAsXrgb() const {
    return bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0x00FF00 && blueMask == 0x0000FF &&
           lsbFirst == (std::endian::native == std::endian::little);
}

std::uint32_t PixelValue(const PixelFormat& format, std::uint32_t xrgb) {
    return Channel((xrgb >> 16) & 0xFF, format.redMask) | Channel((xrgb >> 8) & 0xFF, format.greenMask) |
           Channel(xrgb & 0xFF, format.blueMask);
}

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
        StreamRow(from, to, count);
        return;
    }
    ConvertRowReference(format, from, to, count);
}

}  // namespace standin::x11
