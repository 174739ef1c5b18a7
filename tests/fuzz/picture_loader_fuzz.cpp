// Feeds arbitrary bytes to the stored-picture reader and checks what must hold for any input:
// no crash, no read outside the input, and a picture it accepts is within the size limits and
// has exactly the pixels its size says.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "platform/linux/resources/picture_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto picture = standin::DecodePackedDib(std::span<const std::uint8_t>(data, size), error);
    if (!picture) {
        Require(!error.empty());
        return 0;
    }
    Require(picture->width > 0 && picture->width <= standin::PictureSideLimit);
    Require(picture->height > 0 && picture->height <= standin::PictureSideLimit);
    const std::size_t pixels = std::size_t(picture->width) * std::size_t(picture->height);
    // Uncompressed pixels come from the input, so there can never be more than its bytes allow;
    // run-length coded ones may leave any number at 0, and only 8- and 4-bit pictures are coded.
    const std::uint32_t compression = std::uint32_t(data[16]) | (std::uint32_t(data[17]) << 8) |
                                      (std::uint32_t(data[18]) << 16) | (std::uint32_t(data[19]) << 24);
    if (compression == 0) {
        Require(pixels <= size * 8);
    } else {
        Require((compression == 1 || compression == 2) && picture->bitsPerPixel == 8);
    }
    if (picture->bitsPerPixel == 8) {
        Require(picture->indices.size() == pixels);
    } else {
        Require(picture->bitsPerPixel == 32 && picture->xrgb.size() == pixels);
    }
    return 0;
}
