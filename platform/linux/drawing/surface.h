// A block of pixels that the stand-in draws on: window surfaces and compatible bitmaps are
// 32-bit XRGB (X = 0), loaded pictures keep their 8-bit indices and colour table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/linux/drawing/damage_list.h"
#include "platform/linux/drawing/pixel_allocator.h"
#include "platform/linux/drawing/surface_pixels.h"

namespace standin {

struct Surface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;                                // 32 or 8
    XrgbPixels xrgb;                                      // 32-bit pixels, top row first, width per row
    Versioned<std::vector<std::uint8_t>> indices;         // 8-bit pixels, top row first, width per row
    Versioned<std::array<std::uint32_t, 256>> palette{};  // XRGB colours of the 8-bit indices

    // An 8-bit picture's identity and state: a surface that remembers holding a draw of it
    // knows the draw is still the same while both are unchanged.
    PictureIdentity identity;
    std::uint64_t PictureGeneration() const { return indices.generation() + palette.generation(); }
    // Set for the drawing layer's own buffers, which nobody shows: a black fill of the whole
    // surface may then put off wiping pictures the next frame is likely to draw there again,
    // and a picture's draw may wait for whoever reads the area (most often a copy onto the
    // window, which then takes the pixels straight from the picture).
    bool mayPutOffWork = false;

    // Filled with black, in `store` when one is given.
    static Surface MakeXrgb(int width, int height, std::shared_ptr<PixelStore> store = nullptr);
    static Surface MakeIndexed(int width, int height, const std::array<std::uint32_t, 256>& palette);
    void Resize(int newWidth, int newHeight);     // 32-bit only; keeps the overlapping pixels
    std::uint32_t PixelXrgb(int x, int y) const;  // colour at (x, y) whatever the depth
    // Whether the pixel store is as large as the size says (false for an unknown depth): what
    // every drawing function checks before it indexes rows.
    bool HoldsPixels() const;

    // What was drawn since a display last took it, so that a real display pushes only the
    // changed parts to the screen. Every drawing operation adds its area (a copy of whole
    // rows only the pixels it changed).
    DamageList dirty;
    void MarkDirty(int left, int top, int right, int bottom);  // clipped to the surface
    DamageList TakeDirty();                                    // and start afresh

    // The last few areas marked, newest first: pixels written this lately are likely still in
    // the cache, which decides how a copy onto a large surface writes them.
    std::array<DirtyRect, 4> recentWrites{};
    bool WrittenLately(const DirtyRect& area) const;

    // What fills and copies of the whole surface may rely on: every pixel outside
    // `drawnSinceClear` is `clearColour`. A fill of the whole surface establishes it and every
    // MarkDirty adds to the areas, so a back buffer that is cleared, drawn on and shown every
    // frame touches only what was drawn, not the whole screen. Anything that writes pixels
    // without marking them must call Forget() first.
    bool clearKnown = false;
    std::uint32_t clearColour = 0;
    DamageList drawnSinceClear;
    void Forget() { clearKnown = false; }
    // The colour all of `area` shows when that knowledge covers it (it lies outside everything
    // drawn since), found without reading a pixel.
    std::optional<std::uint32_t> KnownColourOf(const DirtyRect& area) const;
    // What memory itself holds under `area`: the known colour where the area shows it and
    // nothing is put off, and under draws put off over memory of it.
    MemoryUnder MemoryColourUnder(const DirtyRect& area) const;

    // After a black fill of the whole surface every pixel is zero but for `filled`, just
    // cleared, and `holding`, pictures whose clear was put off. Pages holding only zeros can go
    // back to the system, which hands out zeroed pages again when they are next written. That
    // is done for large surfaces in private memory (a back buffer), only once the areas filled
    // since the last time add up to an eighth of the surface (so that a tick pays nothing for
    // it), and only for pages none of them touched.
    void BlackFilled(const DamageList& filled, const DamageList& holding);
    DamageList writtenSinceGiveBack;
    std::int64_t writtenPixelsSinceGiveBack = 0;
    // For a new surface nothing wrote to yet: it is black, so the first fill or copy touches
    // only what was drawn, and pixels never drawn take no memory.
    void KnownBlack() {
        clearKnown = true;
        clearColour = 0;
        drawnSinceClear.Clear();
    }
};

}  // namespace standin
