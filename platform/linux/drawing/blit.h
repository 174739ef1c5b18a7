// Copies and fills between surfaces, with all clipping done here: the handle layer only
// resolves handles and hands the surfaces over.
#pragma once

#include <cstdint>

#include "platform/linux/drawing/surface.h"
#include "platform/types.h"

namespace standin {

// Fills `rect` (right and bottom edges excluded) with an XRGB colour, clipped to the
// surface. An 8-bit surface gets the palette entry nearest to the colour.
void FillSurface(Surface& target, const RECT& rect, std::uint32_t xrgb);

// Copies the source rectangle onto the destination rectangle. Equal sizes give a 1:1 copy;
// unequal sizes a nearest-neighbour stretch, and a negative size mirrors that axis. Only
// pixels whose source lies inside the source surface and whose destination lies inside the
// destination surface are touched. `destination` and `source` may be the same surface.
void CopySurface(Surface& destination, int x, int y, int width, int height, const Surface& source, int sourceX,
                 int sourceY, int sourceWidth, int sourceHeight);

// The palette index whose colour is nearest to `xrgb` (squared distance, first on ties).
std::uint8_t NearestIndex(const std::array<std::uint32_t, 256>& palette, std::uint32_t xrgb);

}  // namespace standin
