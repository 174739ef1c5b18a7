// The row kernels every copy and fill ends in. Each fast kernel has a plain per-pixel
// reference twin; tests hold the two together, so the fast ones may be rewritten freely.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin::kernels {

// destination[i] = palette[source[i]] for i in 0..count-1 (8-bit picture onto 32-bit pixels).
void CopyIndexedRow(std::uint32_t* destination, const std::uint8_t* source, int count, const std::uint32_t* palette);
void CopyIndexedRowReference(std::uint32_t* destination, const std::uint8_t* source, int count,
                             const std::uint32_t* palette);
// The same for a destination far larger than the caches (a 4K screen): whole cache lines are
// written with streaming stores, which skip reading each line in before overwriting it. Call
// EndStreaming() after the last row, before anything else reads or writes those pixels.
void CopyIndexedRowStreaming(std::uint32_t* destination, const std::uint8_t* source, int count,
                             const std::uint32_t* palette);
void EndStreaming();

// Rows of an 8-bit picture onto 32-bit pixels: `rows` rows of `count` pixels, the rows
// `destinationStride` and `sourceStride` elements apart. `streaming` writes them as
// CopyIndexedRowStreaming does and fences the end; otherwise ordinary stores, with the rows a
// little ahead asked for while this one is converted.
void CopyIndexedRows(std::uint32_t* destination, std::size_t destinationStride, const std::uint8_t* source,
                     std::size_t sourceStride, int count, int rows, const std::uint32_t* palette, bool streaming);

// destination[i] = source[i]; the ranges may overlap (a copy within one surface).
void CopyXrgbRow(std::uint32_t* destination, const std::uint32_t* source, int count);
void CopyXrgbRowReference(std::uint32_t* destination, const std::uint32_t* source, int count);

// Copies only where the two differ and says where that was: [first, last) holds every index
// whose pixel changed (empty when none did). The ranges must not overlap. A window that is
// refreshed from a back buffer is mostly unchanged from one frame to the next; reading both is
// cheaper than writing, and the display then pushes only what changed.
struct ChangedSpan {
    int first = 0;
    int last = 0;
    bool Empty() const { return last <= first; }
};
ChangedSpan CopyChangedXrgbRow(std::uint32_t* destination, const std::uint32_t* source, int count);
ChangedSpan CopyChangedXrgbRowReference(std::uint32_t* destination, const std::uint32_t* source, int count);

// destination[i] = colour.
void FillRow(std::uint32_t* destination, int count, std::uint32_t colour);
void FillRowReference(std::uint32_t* destination, int count, std::uint32_t colour);

}  // namespace standin::kernels
