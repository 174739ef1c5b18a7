// Feeds arbitrary bytes to the stored-picture reader, as a packed picture and as a BMP file, and
// checks what must hold for any input: no crash, no read outside the input, and a picture it
// accepts is within the size limits and the pixel budget and has exactly the pixels its size
// says.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "platform/linux/drawing/bmp_file.h"

namespace {

// The compression field of an information header starting at `at`.
std::uint32_t Compression(const std::uint8_t* data, std::size_t at) {
    return std::uint32_t(data[at + 16]) | (std::uint32_t(data[at + 17]) << 8) | (std::uint32_t(data[at + 18]) << 16) |
           (std::uint32_t(data[at + 19]) << 24);
}

void Check(const std::optional<standin::Surface>& picture, const std::string& error, const std::uint8_t* data,
           std::size_t size, std::size_t headerAt) {
    if (!picture) {
        Require(!error.empty());
        return;
    }
    Require(picture->width > 0 && picture->width <= standin::PictureSideLimit);
    Require(picture->height > 0 && picture->height <= standin::PictureSideLimit);
    const std::size_t pixels = std::size_t(picture->width) * std::size_t(picture->height);
    Require(pixels <= std::size_t(standin::PicturePixelBudget));
    // Uncompressed pixels come from the input, so there can never be more than its bytes allow;
    // run-length coded ones may leave any number at 0, and only 8- and 4-bit pictures are coded.
    const std::uint32_t compression = Compression(data, headerAt);
    if (compression == standin::DibPlain) {
        Require(pixels <= size * 8);
    } else {
        Require((compression == standin::DibRunLength8 || compression == standin::DibRunLength4) &&
                picture->bitsPerPixel == 8);
    }
    if (picture->bitsPerPixel == 8) {
        Require(picture->indices.size() == pixels);
    } else {
        Require(picture->bitsPerPixel == 32 && picture->xrgb.size() == pixels);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    Check(standin::DecodePackedDib(bytes, error), error, data, size, 0);
    error.clear();
    Check(standin::DecodeBmpFile(bytes, error), error, data, size, 14);
    return 0;
}
