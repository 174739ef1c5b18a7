#include "platform/linux/resources/picture_resources.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/system/modules.h"
#include "platform/platform.h"

namespace standin {
namespace {

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

std::optional<Surface> Refuse(std::string& error, const char* reason) {
    error = reason;
    return std::nullopt;
}

constexpr std::uint32_t BI_RGB_ = 0;
constexpr std::uint32_t BI_RLE8_ = 1;
constexpr std::uint32_t BI_RLE4_ = 2;

// Writes run-length coded pixels of 8 or 4 bits into an indexed surface whose indices are all 0,
// stream row 0 being the bottom row. Pixels past a row's end or above the top row are dropped,
// never wrapped; a stream that ends between commands leaves the rest at 0; a command cut short
// is refused. Every command consumes at least two bytes, so the work is bounded by the stream.
bool DecodeRunLengths(std::span<const std::uint8_t> stream, int bits, Surface& surface, std::string& error) {
    const int w = surface.width;
    const int h = surface.height;
    int x = 0;
    int row = 0;
    auto put = [&](std::uint8_t index) {
        if (x < w) {
            surface.indices[std::size_t(h - 1 - row) * std::size_t(w) + std::size_t(x)] = index;
            ++x;
        }
    };
    std::size_t at = 0;
    while (row < h) {
        if (stream.size() - at < 2) {
            if (at == stream.size()) {
                return true;  // no end-of-picture mark: what was not written stays 0
            }
            error = "picture: compressed pixels end inside a command";
            return false;
        }
        const std::uint8_t count = stream[at];
        const std::uint8_t value = stream[at + 1];
        at += 2;
        if (count > 0) {
            // A run: one index, or for 4 bits two indices taking turns, high one first.
            for (int i = 0; i < count && x < w; ++i) {
                put(bits == 8 ? value : std::uint8_t(i % 2 == 0 ? value >> 4 : value & 0x0F));
            }
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++row;
                break;
            case 1:  // end of picture
                return true;
            case 2: {  // move right and up
                if (stream.size() - at < 2) {
                    error = "picture: compressed pixels end inside a move";
                    return false;
                }
                // Once past the right edge nothing more of the row is drawn, so x need not grow further.
                x = std::min(w, x + stream[at]);
                row += stream[at + 1];
                at += 2;
                break;
            }
            default: {  // `value` literal pixels, their bytes padded to a 16-bit boundary
                const std::size_t dataBytes = bits == 8 ? value : (std::size_t(value) + 1) / 2;
                if (stream.size() - at < dataBytes) {
                    error = "picture: compressed pixels end inside a literal run";
                    return false;
                }
                for (int i = 0; i < value && x < w; ++i) {
                    const std::uint8_t b = stream[at + std::size_t(bits == 8 ? i : i / 2)];
                    put(bits == 8 ? b : std::uint8_t(i % 2 == 0 ? b >> 4 : b & 0x0F));
                }
                // A missing pad byte at the very end is no loss.
                at = std::min(stream.size(), at + dataBytes + dataBytes % 2);
                break;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<Surface> DecodePackedDib(std::span<const std::uint8_t> bytes, std::string& error) {
    constexpr std::size_t InfoHeaderSize = 40;
    if (bytes.size() < InfoHeaderSize) {
        return Refuse(error, "picture: shorter than its information header");
    }
    const std::uint32_t headerSize = U32(bytes, 0);
    // The 40-byte header and its later, longer forms; the old 12-byte form is not accepted.
    if (headerSize < InfoHeaderSize || headerSize > bytes.size()) {
        return Refuse(error, "picture: unknown information header");
    }
    const std::int32_t width = std::int32_t(U32(bytes, 4));
    const std::int32_t storedHeight = std::int32_t(U32(bytes, 8));
    const std::uint16_t planes = U16(bytes, 12);
    const std::uint16_t bits = U16(bytes, 14);
    const std::uint32_t compression = U32(bytes, 16);
    const std::uint32_t coloursUsed = U32(bytes, 32);
    if (planes != 1) {
        return Refuse(error, "picture: plane count is not 1");
    }
    const std::uint32_t compressedSize = U32(bytes, 20);
    const bool runLengths = compression == BI_RLE8_ || compression == BI_RLE4_;
    if (compression != BI_RGB_ && !runLengths) {
        return Refuse(error, "picture: unsupported compression");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return Refuse(error, "picture: unsupported bits per pixel");
    }
    if ((compression == BI_RLE8_ && bits != 8) || (compression == BI_RLE4_ && bits != 4)) {
        return Refuse(error, "picture: run-length coding does not match the depth");
    }
    // Run-length coded rows only run bottom-up.
    if (runLengths && storedHeight < 0) {
        return Refuse(error, "picture: compressed pictures cannot be top-down");
    }
    // A negative height means rows stored top-down; the int64 keeps -INT32_MIN representable.
    const std::int64_t height = std::llabs(std::int64_t(storedHeight));
    const bool topDown = storedHeight < 0;
    if (width <= 0 || width > PictureSideLimit || height == 0 || height > PictureSideLimit) {
        return Refuse(error, "picture: width or height out of range");
    }
    std::uint64_t tableEntries = 0;
    if (bits <= 8) {
        tableEntries = coloursUsed == 0 ? (1u << bits) : coloursUsed;
        if (tableEntries > (1u << bits)) {
            return Refuse(error, "picture: colour table larger than its depth allows");
        }
    } else {
        tableEntries = coloursUsed;  // an optional table that deeper pictures may carry
        if (tableEntries > 256) {
            return Refuse(error, "picture: colour table too large");
        }
    }
    const std::uint64_t tableOffset = headerSize;
    const std::uint64_t pixelOffset = tableOffset + tableEntries * 4;
    const std::uint64_t rowBytes = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    if (pixelOffset > bytes.size()) {
        return Refuse(error, "picture: colour table cut short");
    }
    // Coded pixels fill the given size, or all the rest when no size is given.
    const std::uint64_t pixelBytes = runLengths ? (compressedSize != 0 ? compressedSize : bytes.size() - pixelOffset)
                                                : rowBytes * std::uint64_t(height);
    if (pixelBytes > bytes.size() - pixelOffset) {
        return Refuse(error, "picture: pixel data shorter than the header says");
    }

    const int w = width;
    const int h = int(height);
    Surface surface;
    if (bits <= 8) {
        std::array<std::uint32_t, 256> palette{};
        for (std::uint64_t i = 0; i < tableEntries; ++i) {
            // Stored blue, green, red, reserved: the low three bytes already read as XRGB.
            palette[i] = U32(bytes, std::size_t(tableOffset + i * 4)) & 0x00FFFFFFu;
        }
        surface = Surface::MakeIndexed(w, h, palette);
    } else {
        surface = Surface::MakeXrgb(w, h);
    }
    if (runLengths) {
        const auto stream = bytes.subspan(std::size_t(pixelOffset), std::size_t(pixelBytes));
        if (!DecodeRunLengths(stream, bits, surface, error)) {
            return std::nullopt;
        }
        return surface;
    }
    for (int y = 0; y < h; ++y) {
        const int storedRow = topDown ? y : h - 1 - y;
        const std::span<const std::uint8_t> row =
            bytes.subspan(std::size_t(pixelOffset + rowBytes * std::uint64_t(storedRow)), std::size_t(rowBytes));
        const std::size_t out = std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            switch (bits) {
                case 1:
                    surface.indices[out + x] = (row[x / 8] >> (7 - x % 8)) & 1;
                    break;
                case 4:
                    surface.indices[out + x] = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
                    break;
                case 8:
                    surface.indices[out + x] = row[x];
                    break;
                case 24:
                    surface.xrgb[out + x] = std::uint32_t(row[x * 3]) | (std::uint32_t(row[x * 3 + 1]) << 8) |
                                            (std::uint32_t(row[x * 3 + 2]) << 16);
                    break;
                default:
                    surface.xrgb[out + x] = U32(row, std::size_t(x) * 4) & 0x00FFFFFFu;
                    break;
            }
        }
    }
    return surface;
}

}  // namespace standin

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags) {
    (void)flags;  // every picture keeps its own depth and colour table, as LR_CREATEDIBSECTION asks
    // Only stored pictures of a module, named by number, at their natural size. A null module
    // would mean the platform's own predefined pictures, which the stand-in does not have.
    if (instance == nullptr || type != IMAGE_BITMAP || !IS_INTRESOURCE(name) || width != 0 || height != 0) {
        return nullptr;
    }
    const auto id = std::uint16_t(reinterpret_cast<std::uintptr_t>(name));
    const std::span<const std::uint8_t> bytes = standin::FindResourceBytes(instance, standin::ResourceTypeBitmap, id);
    if (bytes.empty()) {
        return nullptr;
    }
    std::string error;
    std::optional<standin::Surface> picture = standin::DecodePackedDib(bytes, error);
    if (!picture) {
        return nullptr;
    }
    return standin::CreateIndexedBitmap(std::move(*picture));
}
