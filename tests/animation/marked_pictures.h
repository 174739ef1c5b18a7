// Pictures whose pixels say where they came from, and a memory surface standing in for the
// saver window, so that tests can check what a tick drew by reading pixels back.
//
// The frame sheet's cells each have their own body colour, a marker colour in their
// top-left pixel and another in their bottom-right pixel: finding a cell's top-left marker
// at (x, y) and its bottom-right marker at (x + 159, y + 119) proves that exactly that cell
// was copied 1:1 to exactly that place. The banner is marked the same way, and its 331st
// column has a colour of its own, which must never be drawn.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animation/bitmap_bounce.h"
#include "animation/bitmap_trails.h"
#include "animation/drawing_surfaces.h"
#include "animation/random_blit.h"
#include "animation/saver_random.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/platform.h"
#include "settings/settings_store.h"

namespace marked {

constexpr std::uint8_t BodyIndex(int frame) {
    return static_cast<std::uint8_t>(1 + frame);
}
constexpr std::uint8_t TopLeftIndex(int frame) {
    return static_cast<std::uint8_t>(20 + frame);
}
constexpr std::uint8_t BottomRightIndex(int frame) {
    return static_cast<std::uint8_t>(40 + frame);
}
constexpr std::uint8_t BannerBodyIndex = 60;
constexpr std::uint8_t BannerTopLeftIndex = 61;
constexpr std::uint8_t BannerBottomRightIndex = 62;
constexpr std::uint8_t BannerLastColumnIndex = 63;
constexpr std::uint8_t OutsideGridIndex = 64;  // sheet pixels beyond the 4 × 3 grid

// Every index its own colour, none of them black.
inline std::uint32_t Colour(std::uint8_t index) {
    return (std::uint32_t{index} << 16) | (std::uint32_t{255u - index} << 8) | 0x7Fu;
}
inline std::uint32_t Body(int frame) {
    return Colour(BodyIndex(frame));
}
inline std::uint32_t TopLeft(int frame) {
    return Colour(TopLeftIndex(frame));
}
inline std::uint32_t BottomRight(int frame) {
    return Colour(BottomRightIndex(frame));
}
constexpr std::uint32_t Black = 0;
constexpr std::uint32_t White = 0xFFFFFF;

inline std::array<std::uint32_t, 256> Palette() {
    std::array<std::uint32_t, 256> palette{};
    for (int index = 0; index < 256; ++index) {
        palette[index] = Colour(static_cast<std::uint8_t>(index));
    }
    return palette;
}

inline PictureSurface SurfaceHolding(standin::Surface picture) {
    PictureSurface result;
    result.width = picture.width;
    result.height = picture.height;
    result.picture = standin::CreateIndexedBitmap(std::move(picture));
    result.surface = CreateCompatibleDC(nullptr);
    SelectObject(result.surface, result.picture);
    return result;
}

// A frame sheet of any size with the marked 4 × 3 grid of 160 × 120 cells in its top-left
// corner (the built-in sheet is exactly 640 × 360).
inline PictureSurface MakeSheet(int width = 640, int height = 360) {
    standin::Surface sheet = standin::Surface::MakeIndexed(width, height, Palette());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int column = x / 160;
            const int row = y / 120;
            std::uint8_t index = OutsideGridIndex;
            if (column < 4 && row < 3) {
                const int frame = row * 4 + column;
                index = BodyIndex(frame);
                if (x % 160 == 0 && y % 120 == 0) {
                    index = TopLeftIndex(frame);
                } else if (x % 160 == 159 && y % 120 == 119) {
                    index = BottomRightIndex(frame);
                }
            }
            sheet.indices[static_cast<std::size_t>(y) * width + x] = index;
        }
    }
    return SurfaceHolding(std::move(sheet));
}

// The banner picture is 331 × 82, one column wider than what is drawn of it.
inline PictureSurface MakeBanner() {
    standin::Surface banner = standin::Surface::MakeIndexed(331, 82, Palette());
    for (int y = 0; y < 82; ++y) {
        for (int x = 0; x < 331; ++x) {
            std::uint8_t index = BannerBodyIndex;
            if (x == 330) {
                index = BannerLastColumnIndex;
            } else if (x == 0 && y == 0) {
                index = BannerTopLeftIndex;
            } else if (x == 329 && y == 81) {
                index = BannerBottomRightIndex;
            }
            banner.indices[static_cast<std::size_t>(y) * 331 + x] = index;
        }
    }
    return SurfaceHolding(std::move(banner));
}

// A black 32-bit memory surface of the client size, made the saver's WindowSurface.
inline HDC MakeWindowSurface(LONG width, LONG height) {
    HDC target = CreateCompatibleDC(nullptr);
    SelectObject(target, CreateCompatibleBitmap(target, width, height));
    RECT whole = {0, 0, width, height};
    FillRect(target, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    WindowSurface = target;
    ClientArea = whole;
    return target;
}

// Gives the window surface a new size, as a window that is resized; the pixels that still
// fit stay.
inline void ResizeWindowSurface(LONG width, LONG height) {
    HBITMAP larger = CreateCompatibleBitmap(WindowSurface, width, height);
    HDC copy = CreateCompatibleDC(nullptr);
    SelectObject(copy, larger);
    StretchBlt(copy, 0, 0, width, height, WindowSurface, 0, 0, width, height, SRCCOPY);
    WindowSurface = copy;
    ClientArea = {0, 0, width, height};
}

inline void Paint(LONG width, LONG height, std::uint32_t colour) {
    auto pixels = standin::SurfaceOfDc(WindowSurface);
    ASSERT_TRUE(pixels);
    for (LONG y = 0; y < height && y < pixels->height; ++y) {
        for (LONG x = 0; x < width && x < pixels->width; ++x) {
            pixels->xrgb[static_cast<std::size_t>(y) * pixels->width + x] = colour;
        }
    }
}

inline std::uint32_t Pixel(int x, int y) {
    auto pixels = standin::SurfaceOfDc(WindowSurface);
    return pixels ? pixels->PixelXrgb(x, y) : 0xDEADBEEF;
}

inline bool Inside(int x, int y) {
    return x >= 0 && y >= 0 && x < ClientArea.right && y < ClientArea.bottom;
}

// Frame `frame` copied 1:1 with its top-left corner at (x, y): both corner markers where they
// are inside the surface, and the body at the last visible pixel otherwise.
inline void ExpectFrameAt(int frame, int x, int y) {
    SCOPED_TRACE(testing::Message() << "frame " << frame << " at (" << x << ", " << y << ")");
    if (Inside(x, y)) {
        EXPECT_EQ(Pixel(x, y), TopLeft(frame));
    }
    if (Inside(x + 159, y + 119)) {
        EXPECT_EQ(Pixel(x + 159, y + 119), BottomRight(frame));
    }
    const int lastX = std::min(x + 158, static_cast<int>(ClientArea.right) - 1);
    const int lastY = std::min(y + 118, static_cast<int>(ClientArea.bottom) - 1);
    if (Inside(lastX, lastY) && lastX > x && lastY > y) {
        EXPECT_EQ(Pixel(lastX, lastY), Body(frame));
    }
}

struct MarkerHit {
    int frame;
    int x;
    int y;
};

// Every frame's top-left marker on the surface, in reading order.
inline std::vector<MarkerHit> TopLeftMarkers() {
    std::vector<MarkerHit> hits;
    auto pixels = standin::SurfaceOfDc(WindowSurface);
    for (int y = 0; pixels && y < pixels->height; ++y) {
        for (int x = 0; x < pixels->width; ++x) {
            const std::uint32_t colour = pixels->PixelXrgb(x, y);
            for (int frame = 0; frame < 12; ++frame) {
                if (colour == TopLeft(frame)) {
                    hits.push_back({frame, x, y});
                }
            }
        }
    }
    return hits;
}

// The banner copied 330 × 82 with its top-left corner at (x, y), its last column left out.
inline void ExpectBannerAt(int x, int y) {
    SCOPED_TRACE(testing::Message() << "banner at (" << x << ", " << y << ")");
    if (Inside(x, y)) {
        EXPECT_EQ(Pixel(x, y), Colour(BannerTopLeftIndex));
    }
    if (Inside(x + 329, y + 81)) {
        EXPECT_EQ(Pixel(x + 329, y + 81), Colour(BannerBottomRightIndex));
    }
    if (Inside(x + 330, y + 40)) {
        EXPECT_NE(Pixel(x + 330, y + 40), Colour(BannerLastColumnIndex));
    }
    const int visibleX = std::max(x + 1, 0);
    const int visibleY = std::max(y + 1, 0);
    if (Inside(visibleX, visibleY) && visibleX < x + 329 && visibleY < y + 81) {
        EXPECT_EQ(Pixel(visibleX, visibleY), Colour(BannerBodyIndex));
    }
}

// Fresh process-wide state, so that the tests also hold when run together in one process.
inline void ResetAnimationState() {
    RandomBlitState = RandomBlitStateRecord{};
    TrailsState = TrailsStateRecord{};
    BounceState = BounceStateRecord{};
    SaverRandom = SaverRandomRecord{};
    WindowSurface = nullptr;
    ClientArea = {0, 0, 0, 0};
    FrameSheetSurface = MakeSheet();
}

}  // namespace marked
