// The row kernels every copy and fill ends in. Each fast kernel has a plain per-pixel
// reference twin; tests hold the two together, so the fast ones may be rewritten freely.
#pragma once

#include <cstdint>

namespace standin::kernels {

// destination[i] = palette[source[i]] for i in 0..count-1 (8-bit picture onto 32-bit pixels).
void CopyIndexedRow(std::uint32_t* destination, const std::uint8_t* source, int count,
                    const std::uint32_t* palette);
void CopyIndexedRowReference(std::uint32_t* destination, const std::uint8_t* source, int count,
                             const std::uint32_t* palette);

// destination[i] = source[i]; the ranges may overlap (a copy within one surface).
void CopyXrgbRow(std::uint32_t* destination, const std::uint32_t* source, int count);
void CopyXrgbRowReference(std::uint32_t* destination, const std::uint32_t* source, int count);

// destination[i] = colour.
void FillRow(std::uint32_t* destination, int count, std::uint32_t colour);
void FillRowReference(std::uint32_t* destination, int count, std::uint32_t colour);

}  // namespace standin::kernels
