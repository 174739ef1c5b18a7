// Start here for the drawing layer: what it keeps for the life of the process, made once by
// the composition root and never destroyed (handlers that run while the process ends may
// still draw). The drawing objects behind handles are in gdi_objects.cpp, the pixels they draw
// on in surface.h, copies and fills in blit.h over pixel_kernels.h, text in text.h.
#pragma once

namespace standin {

// The drawing objects' handle table with its stock objects (gdi_objects.cpp).
struct DrawingState;
DrawingState* MakeDrawingState();
DrawingState& Drawing();

namespace text {

// The fonts fontconfig picked and the faces opened from them (text.cpp).
class FontCache;
FontCache* MakeFontCache();
FontCache& Fonts();

}  // namespace text

}  // namespace standin
