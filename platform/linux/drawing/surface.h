// A block of pixels that the stand-in draws on: window surfaces and compatible bitmaps are
// 32-bit XRGB (X = 0), loaded pictures keep their 8-bit indices and colour table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace standin {

// A rectangle of a surface, right and bottom edges excluded; empty when right <= left or
// bottom <= top.
struct DirtyRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// The smallest rectangle that holds both (an empty one adds nothing).
DirtyRect Union(const DirtyRect& a, const DirtyRect& b);

struct Surface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;                     // 32 or 8
    std::vector<std::uint32_t> xrgb;           // 32-bit pixels, top row first, width per row
    std::vector<std::uint8_t> indices;         // 8-bit pixels, top row first, width per row
    std::array<std::uint32_t, 256> palette{};  // XRGB colours of the 8-bit indices

    static Surface MakeXrgb(int width, int height);  // filled with black
    static Surface MakeIndexed(int width, int height, const std::array<std::uint32_t, 256>& palette);
    void Resize(int newWidth, int newHeight);     // 32-bit only; keeps the overlapping pixels
    std::uint32_t PixelXrgb(int x, int y) const;  // colour at (x, y) whatever the depth
    // Whether the pixel store is as large as the size says (false for an unknown depth): what
    // every drawing function checks before it indexes rows.
    bool HoldsPixels() const;

    // What was drawn since a display last took it, so that a real display pushes only the
    // changed part to the screen. Every drawing operation unions its area in (a copy of whole
    // rows only the pixels it changed).
    DirtyRect dirty;
    void MarkDirty(int left, int top, int right, int bottom);  // clipped to the surface
    DirtyRect TakeDirty();                                     // and start afresh

    // What fills and copies of the whole surface may rely on: every pixel outside
    // `drawnSinceClear` is `clearColour`. A fill of the whole surface establishes it and every
    // MarkDirty widens the area, so a back buffer that is cleared, drawn on and shown every
    // frame touches only what was drawn, not the whole screen. Anything that writes pixels
    // without marking them must call Forget() first.
    bool clearKnown = false;
    std::uint32_t clearColour = 0;
    DirtyRect drawnSinceClear;
    void Forget() { clearKnown = false; }
};

}  // namespace standin
