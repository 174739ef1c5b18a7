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

// Reads an uncompressed picture of 1, 4 or 8 bits (into an 8-bit surface with its colour
// table) or 24 or 32 bits (into an XRGB surface), rows bottom-up or top-down. Compression,
// other depths, absurd sizes and pixel data shorter than the header claims give nothing, with
// the reason in `error`.
std::optional<Surface> DecodePackedDib(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace standin
