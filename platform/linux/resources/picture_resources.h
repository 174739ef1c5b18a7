// Stored pictures: a packed device-independent bitmap (information header, colour table,
// pixel rows; no file header), as a BITMAP resource holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/linux/drawing/surface.h"

namespace standin {

// Pictures wider or taller than this are refused.
constexpr int PictureSideLimit = 16384;

// Reads a picture of 1, 4 or 8 bits (into an 8-bit surface with its colour table) or 24 or 32
// bits (into an XRGB surface), rows bottom-up or top-down; 8- and 4-bit pictures may also be
// run-length coded (bottom-up only), where pixels the coding skips are index 0. Other
// compressions and depths, absurd sizes, pixel data shorter than the header claims and coded
// commands cut short give nothing, with the reason in `error`.
std::optional<Surface> DecodePackedDib(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace standin
