// What the rest of the stand-in needs from the drawing objects: surfaces behind handles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/linux/drawing/surface.h"
#include "platform/platform.h"

namespace standin {

// A surface handle that draws straight onto `surface` (a window's own pixels).
HDC CreateSurfaceDc(std::shared_ptr<Surface> surface);
// The pixels a surface handle draws on now (its selected picture, or the window's pixels);
// null for an unknown handle or a memory surface with no picture selected. The caller may
// write them directly, so what fills and copies knew of them (Surface::clearKnown) is dropped.
std::shared_ptr<Surface> SurfaceOfDc(HDC surface);
// A picture handle over an 8-bit surface, as LoadImageA makes from a stored picture.
HBITMAP CreateIndexedBitmap(Surface picture);
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap);
// A solid brush of an XRGB colour, for the stand-in's own window classes.
HBRUSH CreateSolidBrushXrgb(std::uint32_t xrgb);
// The colour of a brush; false for an unknown or hollow brush.
bool BrushColour(HBRUSH brush, std::uint32_t& xrgb);

}  // namespace standin
