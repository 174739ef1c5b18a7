/*
 * Reads and writes pictures in the bitmap format. ReadDibLayout checks a header and every offset
 * and size against the bytes present, and ReadBmpFileLayout adds the file header in front of it.
 * Decode then builds an indexed or XRGB surface from that layout, through DecodePlainRows or
 * DecodeRunLengths, without re-checking bounds. EncodeBmpFile goes the other way, writing only
 * 8-bit surfaces in one fixed layout. Every reader reports refusal through `error`, and the layout
 * readers may also report it through an optional DibFault.
 */
#include "platform/linux/drawing/bmp_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace standin {
namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t DotsPerMetre = 2835;  // 72 dots per inch

// Little-endian read of four bytes starting at `at`; the caller must have checked that they exist.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Returning std::nullopt_t lets each caller write `return Refuse(...)` whatever optional type it
// returns.
std::nullopt_t Refuse(std::string& error, const char* reason) {
    error = reason;
    return std::nullopt;
}

// Writes run-length coded pixels of 8 or 4 bits into an indexed surface whose indices are all 0,
// stream row 0 being the bottom row. Pixels past a row's end or above the top row are dropped,
// never wrapped; a stream that ends between commands leaves the rest at 0; a command cut short
// is refused. Every command consumes at least two bytes, so the work is bounded by the stream.
bool DecodeRunLengths(std::span<const std::uint8_t> stream, int bits, Surface& surface, std::string& error) {
    const int w = surface.width;
    const int h = surface.height;
    int x = 0;
    int row = 0;
    // Stream rows count up from the bottom, so stream row 0 lands in surface row h-1. Writes at x
    // >= w are dropped rather than wrapped onto the next row.
    auto put = [&](std::uint8_t index) {
        if (x < w) {
            surface.indices[std::size_t(h - 1 - row) * std::size_t(w) + std::size_t(x)] = index;
            ++x;
        }
    };
    std::size_t at = 0;
    while (row < h) {
        // `at` never passes stream.size(), because every advance is checked first or capped, so
        // this subtraction cannot wrap.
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
                // At 4 bits, count 5 and value 0x12 write the indices 1, 2, 1, 2, 1.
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
                // Moving up may carry row to h or past it, which ends the loop without writing out
                // of the surface.
                row += stream[at + 1];
                at += 2;
                break;
            }
            default: {  // `value` literal pixels, their bytes padded to a 16-bit boundary
                // At 4 bits two pixels share a byte, so 3 pixels take (3+1)/2 = 2 bytes, already
                // even. At 8 bits, 5 pixels take 5 bytes and one pad byte, so `at` advances by 6.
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

void DecodePlainRows(std::span<const std::uint8_t> dib, const DibLayout& layout, Surface& surface) {
    // Each stored row is padded to a multiple of 4 bytes: 10 pixels at 4 bits give (40+31)/32*4 =
    // 8 bytes.
    const std::size_t rowBytes = ((std::size_t(layout.width) * std::size_t(layout.bits) + 31) / 32) * 4;
    const int w = layout.width;
    const int h = layout.height;
    for (int y = 0; y < h; ++y) {
        // Output row y always counts from the top, so a bottom-up picture reads its stored rows in
        // reverse.
        const int storedRow = layout.topDown ? y : h - 1 - y;
        const std::span<const std::uint8_t> row =
            dib.subspan(layout.pixelOffset + rowBytes * std::size_t(storedRow), rowBytes);
        const std::size_t out = std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            switch (layout.bits) {
                case 1:
                    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted
                    // right by 5.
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
                    // The 32-bit case: the fourth stored byte is masked away, leaving XRGB with X
                    // at 0.
                    surface.xrgb[out + x] = U32(row, std::size_t(x) * 4) & 0x00FFFFFFu;
                    break;
            }
        }
    }
}

std::optional<Surface> Decode(std::span<const std::uint8_t> dib, const DibLayout& layout, std::string& error) {
    Surface surface;
    // Depths up to 8 decode into indices. Palette entries past tableEntries stay 0.
    if (layout.bits <= 8) {
        std::array<std::uint32_t, 256> palette{};
        for (std::uint32_t i = 0; i < layout.tableEntries; ++i) {
            // Stored blue, green, red, reserved: the low three bytes already read as XRGB.
            palette[i] = U32(dib, layout.tableOffset + std::size_t(i) * 4) & 0x00FFFFFFu;
        }
        surface = Surface::MakeIndexed(layout.width, layout.height, palette);
    } else {
        surface = Surface::MakeXrgb(layout.width, layout.height);
    }
    if (layout.compression == DibPlain) {
        DecodePlainRows(dib, layout, surface);
    } else if (!DecodeRunLengths(dib.subspan(layout.pixelOffset, layout.pixelBytes), layout.bits, surface, error)) {
        return std::nullopt;
    }
    return surface;
}

}  // namespace

bool PictureSizeAllowed(std::int64_t width, std::int64_t height, std::string& error) {
    if (width <= 0 || width > PictureSideLimit || height <= 0 || height > PictureSideLimit) {
        error = "picture: width or height out of range";
        return false;
    }
    // Both sides are at most 16384 here, so the int64 product cannot overflow.
    if (width * height > PicturePixelBudget) {
        error = "picture: more pixels than the 4096 x 4096 a picture may have";
        return false;
    }
    return true;
}

std::optional<DibLayout> ReadDibLayout(std::span<const std::uint8_t> dib, std::string& error,
                                       std::optional<std::size_t> pixelOffset, DibFault* fault) {
    DibFault ignored;
    // Every refusal counts as Damaged unless one of the depth, compression or size checks below
    // names it more precisely.
    DibFault& kind = fault ? *fault : ignored;
    kind = DibFault::Damaged;
    if (dib.size() < InfoHeaderSize) {
        return Refuse(error, "picture: shorter than its information header");
    }
    const std::uint32_t headerSize = U32(dib, 0);
    // The 40-byte header and its later, longer forms; the old 12-byte form is not accepted.
    if (headerSize < InfoHeaderSize || headerSize > dib.size()) {
        return Refuse(error, "picture: unknown information header");
    }
    const std::int32_t width = std::int32_t(U32(dib, 4));
    const std::int32_t storedHeight = std::int32_t(U32(dib, 8));
    const std::uint16_t planes = U16(dib, 12);
    const std::uint16_t bits = U16(dib, 14);
    const std::uint32_t compression = U32(dib, 16);
    const std::uint32_t compressedSize = U32(dib, 20);
    const std::uint32_t coloursUsed = U32(dib, 32);
    if (planes != 1) {
        return Refuse(error, "picture: plane count is not 1");
    }
    const bool runLengths = compression == DibRunLength8 || compression == DibRunLength4;
    if (compression != DibPlain && !runLengths) {
        kind = DibFault::Compression;
        return Refuse(error, "picture: unsupported compression");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        kind = DibFault::Depth;
        return Refuse(error, "picture: unsupported bits per pixel");
    }
    if ((compression == DibRunLength8 && bits != 8) || (compression == DibRunLength4 && bits != 4)) {
        return Refuse(error, "picture: run-length coding does not match the depth");
    }
    // Run-length coded rows only run bottom-up.
    if (runLengths && storedHeight < 0) {
        return Refuse(error, "picture: compressed pictures cannot be top-down");
    }
    // A negative height means rows stored top-down; the int64 keeps -INT32_MIN representable.
    const std::int64_t height = std::llabs(std::int64_t(storedHeight));
    // The size is checked from the header alone, before any table or pixel bounds are looked at.
    if (!PictureSizeAllowed(width, height, error)) {
        kind = DibFault::Size;
        return std::nullopt;
    }
    std::uint64_t tableEntries = 0;
    if (bits <= 8) {
        // A count of 0 means the full table for the depth, so 4 bits give 16 entries.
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
    // Computed in 64 bits, so a header claiming a large table cannot wrap the sum.
    const std::uint64_t tableEnd = std::uint64_t(headerSize) + tableEntries * 4;
    if (tableEnd > dib.size()) {
        return Refuse(error, "picture: colour table cut short");
    }
    // A given offset counts from the start of the information header. Without one, the pixels
    // start right after the colour table.
    const std::uint64_t pixelsAt = pixelOffset.value_or(tableEnd);
    if (pixelsAt > dib.size()) {
        return Refuse(error, "picture: pixel data shorter than the header says");
    }
    // For 24 bits and width 3: (72+31)/32*4 = 12 bytes per row.
    const std::uint64_t rowBytes = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    // Coded pixels fill the given size, or all the rest when no size is given.
    const std::uint64_t pixelBytes =
        runLengths ? (compressedSize != 0 ? compressedSize : dib.size() - pixelsAt) : rowBytes * std::uint64_t(height);
    // The subtraction is safe because pixelsAt was checked against dib.size() above.
    if (pixelBytes > dib.size() - pixelsAt) {
        return Refuse(error, "picture: pixel data shorter than the header says");
    }
    DibLayout layout;
    layout.width = width;
    // Narrowing is safe because PictureSizeAllowed has already capped height at 16384.
    layout.height = int(height);
    layout.topDown = storedHeight < 0;
    layout.bits = bits;
    layout.compression = compression;
    layout.tableEntries = std::uint32_t(tableEntries);
    layout.tableOffset = headerSize;
    layout.pixelOffset = std::size_t(pixelsAt);
    layout.pixelBytes = std::size_t(pixelBytes);
    return layout;
}

std::optional<Surface> DecodePackedDib(std::span<const std::uint8_t> dib, std::string& error) {
    const std::optional<DibLayout> layout = ReadDibLayout(dib, error);
    if (!layout) {
        return std::nullopt;
    }
    return Decode(dib, *layout, error);
}

std::optional<DibLayout> ReadBmpFileLayout(std::span<const std::uint8_t> file, std::string& error, DibFault* fault) {
    // Set here as well because the file-header checks below return before ReadDibLayout would set
    // it.
    if (fault) {
        *fault = DibFault::Damaged;
    }
    if (file.size() < FileHeaderSize || file[0] != 'B' || file[1] != 'M') {
        return Refuse(error, "picture: not a BMP file");
    }
    const std::uint32_t pixelOffset = U32(file, 10);
    if (pixelOffset < FileHeaderSize) {
        return Refuse(error, "picture: pixel data shorter than the header says");
    }
    // The file header's offset counts from the start of the file, so 14 is taken off. A file
    // offset of 1078 becomes 1064, which is 40 header bytes plus a 1024-byte table.
    return ReadDibLayout(file.subspan(FileHeaderSize), error, pixelOffset - FileHeaderSize, fault);
}

std::optional<Surface> DecodeBmpFile(std::span<const std::uint8_t> file, std::string& error) {
    const std::optional<DibLayout> layout = ReadBmpFileLayout(file, error);
    if (!layout) {
        return std::nullopt;
    }
    // The layout's offsets are relative to the information header, so decoding starts at the same
    // subspan the layout was read from.
    return Decode(file.subspan(FileHeaderSize), *layout, error);
}

std::vector<std::uint8_t> EncodeBmpFile(const Surface& picture) {
    // An empty vector is returned for any depth but 8, or when HoldsPixels() is false.
    if (picture.bitsPerPixel != 8 || !picture.HoldsPixels()) {
        return {};
    }
    const std::uint32_t width = std::uint32_t(picture.width);
    const std::uint32_t height = std::uint32_t(picture.height);
    // Rows are rounded up to 4 bytes, so a width of 5 gives 8.
    const std::uint32_t rowBytes = (width + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * height;
    // The pixels start after the two headers and the full 256-entry table: 14 + 40 + 1024 = 1078.
    const std::uint32_t offset = FileHeaderSize + InfoHeaderSize + 256 * 4;
    std::vector<std::uint8_t> out;
    out.reserve(offset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + imageBytes);
    // Two reserved 16-bit fields in the file header, both 0.
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, InfoHeaderSize);
    Put32(out, width);
    Put32(out, height);  // positive: rows bottom-up
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, DibPlain);
    Put32(out, imageBytes);
    Put32(out, DotsPerMetre);
    Put32(out, DotsPerMetre);
    Put32(out, 0);  // colour count 0: the full table
    // The important-colour count, 0.
    Put32(out, 0);
    for (const std::uint32_t xrgb : picture.palette) {
        Put32(out, xrgb & 0x00FFFFFFu);  // blue, green, red, reserved 0
    }
    // y runs from height-1 down to 0, so the bottom row of the surface is written first, as a
    // positive height requires.
    for (std::uint32_t y = height; y-- > 0;) {
        const auto row = picture.indices.begin() + std::ptrdiff_t(y) * std::ptrdiff_t(width);
        out.insert(out.end(), row, row + std::ptrdiff_t(width));
        // Pads the row with zero bytes up to rowBytes.
        out.resize(out.size() + (rowBytes - width), 0);
    }
    return out;
}

}  // namespace standin
