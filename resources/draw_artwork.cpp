// Draws the saver's four pictures and writes them as 8-bit bottom-up BMP files:
//   about.bmp (160x120), preview.bmp (160x120), frames.bmp (640x360, 12 frames), banner.bmp (331x82).
// Scenes are rendered in full colour with 4x4 supersampling, then reduced to a 256-entry table whose
// entries 0-9 and 246-255 are the platform's reserved system colours; about and preview share a table.
// Usage: draw_artwork [OUTPUT_DIR] [FONT_FILE]   (defaults: the current directory, DejaVu Sans Bold)
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/linux/drawing/bmp_file.h"

namespace {

// A full turn in radians, so sin(Tau * phase) runs through exactly one cycle as phase goes from 0
// to 1, which is what lets frame 12 match frame 0.
constexpr float Tau = 2.0f * std::numbers::pi_v<float>;

struct Colour {
    float r = 0, g = 0, b = 0;
};
// Colour arithmetic never clamps: sums such as glows added on top of a sky can exceed 1, and only
// ToRgb8 clamps them when the colour is turned into bytes.
Colour operator+(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Colour operator*(Colour a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
Colour Mix(Colour a, Colour b, float t) {
    return a * (1 - t) + b * t;
}
// Splits 0xRRGGBB into three channels scaled to 0..1; the top byte is ignored.
Colour Hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// A smoothstep that also works with edge0 greater than edge1 and then falls instead of rising. For
// example, Smooth(1.05, 0.55, r) is 1 for r <= 0.55 and 0 for r >= 1.05. Equal edges would divide
// by zero.
float Smooth(float edge0, float edge1, float x) {
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// A full-colour picture, top row first.
struct Canvas {
    // Pixels are stored row after row with no bounds check in At; callers must keep x in [0,
    // width) and y in [0, height).
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h) {}
    Colour& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
};

// Renders `shade(x, y)` (continuous coordinates relative to the region's top-left corner) into a
// region of the canvas, averaging 4x4 samples a pixel.
void Render(Canvas& canvas, int left, int top, int width, int height,
            const std::function<Colour(float, float)>& shade) {
    // Sample offsets inside each pixel are (s + 0.5) / 4, that is 0.125, 0.375, 0.625 and 0.875 on
    // each axis. The 16 results are averaged, which anti-aliases the hard-edged shapes the scene
    // functions return.
    constexpr int Grid = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour sum;
            for (int sy = 0; sy < Grid; ++sy) {
                for (int sx = 0; sx < Grid; ++sx) {
                    // Coordinates passed to shade are relative to the region, so every frame on
                    // the sheet sees the same 0..160 by 0..120 space wherever it sits.
                    sum = sum + shade(x + (sx + 0.5f) / Grid, y + (sy + 0.5f) / Grid);
                }
            }
            // The region is written at an offset, so callers must keep left + width and top +
            // height inside the canvas.
            canvas.At(left + x, top + y) = sum * (1.0f / (Grid * Grid));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The creature scene.

// A cheap deterministic hash for the background stars.
float Hash(int n) {
    // Repeatable for the same n, so a star keeps its place and brightness in every frame. The low
    // 24 bits divided by 2^24 give a value in [0, 1).
    std::uint32_t h = std::uint32_t(n) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (h & 0xFFFFFF) / float(0x1000000);
}

// Coverage of a four-pointed sparkle of radius `size` at distance (dx, dy) from its centre,
// plus a soft glowing core.
float Sparkle(float dx, float dy, float size, float& glow) {
    // Distances are scaled by size, so size must be non-zero. Each arm test is a narrow rhombus:
    // it reaches the full size along one axis and size / 5.5 across it.
    float ax = std::fabs(dx) / size;
    float ay = std::fabs(dy) / size;
    float arms = (ax + ay * 5.5f < 1.0f || ay + ax * 5.5f < 1.0f) ? 1.0f : 0.0f;
    float r2 = (dx * dx + dy * dy) / (size * size);
    // At the arm tips (r2 = 1) the glow has dropped to exp(-9), so it only lights the area near
    // the centre.
    glow = std::exp(-r2 * 9.0f);
    // The solid core is full out to 0.12 of the size and gone by 0.2. Where the arms and the core
    // overlap, the larger coverage is used rather than the sum.
    return std::max(arms, Smooth(0.2f, 0.12f, std::sqrt(r2)));
}

struct SceneOptions {
    float phase = 0;     // 0..1, one loop of the animation
    float scale = 1;     // creature size
    float centreX = 80;  // creature centre in the 160x120 frame
    float centreY = 64;
    int sparkleCount = 5;
    float waveArm = 0;      // raises the right arm in a wave (0: both arms down)
    bool skyRays = false;   // soft light rays behind the creature (About picture)
    bool fadeEdges = true;  // sky fades to black at the borders, so a frame melts into a black screen
};

constexpr std::array<std::uint32_t, 5> SparkleColours = {0xFFE27A, 0x86F4FF, 0xFF9AD8, 0xFFFFFF, 0xA6FFB8};

// cx and cy are the creature's resting centre, not its bobbing one, so the halo and the rays stay
// still while the body moves. The sky and the vignette assume a 160x120 frame.
Colour Background(float x, float y, const SceneOptions& o, float cx, float cy) {
    Colour top = Hex(0x040816);
    Colour bottom = Hex(0x10183a);
    Colour c = Mix(top, bottom, Clamp01(y / 120.0f));
    float d = std::hypot(x - cx, (y - cy) * 1.1f);
    // A Gaussian halo around the creature whose width grows with the square of the scale.
    c = c + Hex(0x2c4fb0) * (0.5f * std::exp(-(d * d) / (2400.0f * o.scale * o.scale)));
    if (o.skyRays) {
        float angle = std::atan2(y - cy, x - cx);
        // cos(8 * angle) gives eight rays; raising it to the sixth power narrows each ray. The
        // Smooth term keeps them at full strength within 30 pixels of the centre and removes them
        // by 95.
        float ray = std::pow(0.5f + 0.5f * std::cos(angle * 8.0f), 6.0f);
        c = c + Hex(0x2e3f8a) * (ray * 0.5f * Smooth(95.0f, 30.0f, d));
    }
    // Background stars: fixed places on a coarse grid, each twinkling at a whole multiple of the loop.
    int gx = int(std::floor(x / 12.0f));
    int gy = int(std::floor(y / 12.0f));
    // Each 12-pixel cell gets its own seed. The star sits 2 to 10 pixels into its cell, and about
    // 38% of cells get one.
    int cell = gx * 131 + gy * 977;
    float sx = gx * 12.0f + 2.0f + Hash(cell) * 8.0f;
    float sy = gy * 12.0f + 2.0f + Hash(cell + 7) * 8.0f;
    if (Hash(cell + 3) < 0.38f) {
        // The twinkle runs once or twice per loop, depending on the cell's low bit. A per-cell
        // phase offset keeps the stars from pulsing together, and since both rates are whole
        // numbers the loop stays seamless.
        float twinkle = 0.55f + 0.45f * std::sin(Tau * (o.phase * (1 + (cell & 1)) + Hash(cell + 5)));
        float r = std::hypot(x - sx, y - sy);
        float bright = (0.25f + 0.5f * Hash(cell + 9)) * twinkle;
        // The star is only evaluated from its own cell, but exp(-2.2 r^2) is already tiny two
        // pixels out, so the cut at the cell border does not show.
        c = c + Mix(Hex(0xbfd4ff), Hex(0xffe9c4), Hash(cell + 11)) * (bright * std::exp(-r * r * 2.2f));
    }
    if (o.fadeEdges) {
        // Distance to the nearest frame border. The elliptical term r is 1 at the middle of each
        // border, so the vignette darkens the corners first, and the second factor forces the last
        // 0.75 pixels to black.
        const float edge = std::min(std::min(x, 160.0f - x), std::min(y, 120.0f - y));
        const float r = std::hypot((x - 80.0f) / 80.0f, (y - 60.0f) / 60.0f);
        c = c * (Smooth(1.05f, 0.55f, r) * Smooth(0.75f, 6.0f, edge));
    }
    return c;
}

// Built by painting layers over one another, from back to front: sky, far sparkles, feet, arms,
// antenna, then body with cheeks, eyes and smile, then near sparkles. Each later layer overwrites
// or blends over the colour left by the earlier ones.
Colour CreatureScene(float x, float y, const SceneOptions& o) {
    const float t = o.phase;
    const float s = o.scale;
    // Body bob and a gentle squash at the bottom of the bob.
    const float bob = 4.0f * std::cos(Tau * t);
    const float squash = 0.05f * Smooth(1.0f, 4.0f, bob);
    const float cx = o.centreX;
    const float cy = o.centreY + bob * s;
    const float rx = 30.0f * s * (1 + squash);
    const float ry = 29.0f * s * (1 - squash);

    Colour c = Background(x, y, o, o.centreX, o.centreY);

    // Sparkles orbit on a tilted ellipse; the far half passes behind the body.
    auto drawSparkles = [&](bool front) {
        for (int i = 0; i < o.sparkleCount; ++i) {
            // Sparkles are spaced evenly around the ellipse and advance one full orbit per loop.
            float a = Tau * (t + float(i) / o.sparkleCount);
            float depth = std::sin(a);
            // A sparkle with exactly zero depth counts as behind the body.
            if ((depth > 0) != front) {
                continue;
            }
            float px = cx + 54.0f * s * std::cos(a);
            // Depth moves the sparkle down the screen and makes it larger (a 0.65 to 1.05 factor),
            // so the near half of the orbit reads as closer to the viewer.
            float py = cy - 4.0f * s + 17.0f * s * depth - 6.0f * s * std::cos(a);
            // Twinkles twice per loop; the i * 0.37 offset keeps neighbouring sparkles out of
            // step.
            float twinkle = 0.5f + 0.5f * std::sin(Tau * (2 * t + i * 0.37f));
            float size = s * (4.5f + 3.5f * twinkle) * (0.85f + 0.2f * depth);
            float glow = 0;
            float cover = Sparkle(x - px, y - py, size, glow);
            Colour sc = Hex(SparkleColours[i % SparkleColours.size()]);
            c = c + sc * (glow * 0.55f);
            // The sparkle's glow is added first, then the sparkle is mixed over it. Its full
            // coverage is weighted by 0.75 to 1 depending on the twinkle.
            c = Mix(c, Mix(sc, Hex(0xFFFFFF), 0.35f), cover * (0.75f + 0.25f * twinkle));
        }
    };
    drawSparkles(false);

    // Feet, behind the body.
    for (int side = -1; side <= 1; side += 2) {
        float fx = cx + side * 13.0f * s;
        float fy = cy + ry - 2.0f * s;
        // An ellipse 8 by 5 (times the scale) at the bottom of the body. The colour is assigned
        // outright, so only the supersampling softens its edge.
        float e = std::hypot((x - fx) / (8.0f * s), (y - fy) / (5.0f * s));
        if (e < 1) {
            c = Mix(Hex(0x7d3fc9), Hex(0x4a2290), Clamp01((y - fy) / (5.0f * s) + 0.3f));
        }
    }

    // Stubby arms, behind the body so only their rounded ends show; they swing with the bob.
    for (int side = -1; side <= 1; side += 2) {
        float swing = 0.25f * std::sin(Tau * t) + (side > 0 ? o.waveArm : 0.0f);
        // Positive angles point below the horizontal because y grows downward. In the About
        // picture, waveArm = 0.95 pushes the right arm's angle below zero, which lifts it above
        // the shoulder.
        float angle = 0.55f - swing;                                  // below the horizontal, raised by the swing
        float reach = (side > 0 && o.waveArm > 0 ? 4.5f : 1.5f) * s;  // a waving arm stretches out
        float ax = cx + side * (rx + reach) * std::cos(angle);
        float ay = cy + (ry + reach) * std::sin(angle);
        // Rotates the point into the arm's own frame (mirrored for the left side), so the
        // ellipse's long axis follows the arm's direction.
        float dx = (x - ax) * std::cos(angle) * side + (y - ay) * std::sin(angle);
        float dy = -(x - ax) * std::sin(angle) * side + (y - ay) * std::cos(angle);
        float e = std::hypot(dx / (7.5f * s), dy / (4.8f * s));
        if (e < 1) {
            c = Mix(Hex(0xb07cf5), Hex(0x5a2aa8), Clamp01(dy / (4.8f * s) * 0.5f + 0.5f));
        }
    }

    // Antenna: a swaying stalk with a glowing bud.
    float sway = 3.0f * s * std::sin(Tau * t + 0.6f);
    float baseX = cx + 3 * s, baseY = cy - ry + 3 * s;
    float tipX = cx + 9 * s + sway, tipY = cy - ry - 13 * s;
    {
        float vx = tipX - baseX, vy = tipY - baseY;
        // Projects the pixel onto the straight base-to-tip segment and clamps the result to the
        // segment.
        float u = Clamp01(((x - baseX) * vx + (y - baseY) * vy) / (vx * vx + vy * vy));
        // Bows the stalk sideways by up to 2.5 times the scale at its middle and not at all at its
        // ends. The bow is applied after the projection, so the thickness is only approximate
        // along the bend.
        float bend = 2.5f * s * std::sin(u * std::numbers::pi_v<float>);
        float d = std::hypot(x - (baseX + vx * u - bend), y - (baseY + vy * u));
        if (d < 1.4f * s) {
            c = Mix(Hex(0x9a64e6), Hex(0xc69bff), u);
        }
        float pulse = 0.75f + 0.25f * std::sin(Tau * 2 * t);
        float db = std::hypot(x - tipX, y - tipY);
        // The bud's glow is added everywhere, and it pulses twice per loop. The solid bud is then
        // painted within 3.6 times the scale of the tip.
        c = c + Hex(0xffd75e) * (0.7f * pulse * std::exp(-db * db / (30.0f * s * s)));
        if (db < 3.6f * s) {
            c = Mix(Hex(0xfff6c0), Hex(0xffc93a), Clamp01(db / (3.6f * s)));
        }
    }

    // Body: a shaded sphere lit from the upper left, with a cool rim light on the lower right.
    float bx = (x - cx) / rx;
    // Normalised to the ellipse, so r2 < 1 is inside the body and nz is the height of a unit
    // sphere, used as the surface normal's depth.
    float by = (y - cy) / ry;
    float r2 = bx * bx + by * by;
    if (r2 < 1) {
        float nz = std::sqrt(1 - r2);
        // A dot product with a light direction that has a negative y, which means up on screen.
        // Light above 0.8 blends in the pale highlight.
        float light = Clamp01(-0.45f * bx - 0.6f * by + 0.66f * nz);
        Colour body = Mix(Hex(0x4b1f94), Hex(0xa866f0), Smooth(0.0f, 0.75f, light));
        body = Mix(body, Hex(0xe6c8ff), Smooth(0.8f, 1.0f, light) * 0.8f);
        // The rim light only appears in the outer 18% of the radius, and only on the side facing
        // down and to the right.
        float rim = Smooth(0.82f, 1.0f, std::sqrt(r2)) * Clamp01(0.6f * bx + 0.8f * by);
        body = body + Hex(0x38e0ff) * (rim * 0.75f);
        // Specular highlight.
        float hx = bx + 0.38f, hy = by + 0.48f;
        body = body + Hex(0xffffff) * (0.75f * std::exp(-(hx * hx * 9 + hy * hy * 14) * 2.2f));
        // Tiny glints that shimmer over the fur.
        for (int k = 0; k < 6; ++k) {
            float gx = cx + rx * 0.7f * std::cos(k * 2.3f + 0.4f);
            float gy = cy + ry * 0.65f * std::sin(k * 1.7f + 0.9f);
            // The clamped sine is positive for half the loop, so each of the six fixed glints
            // shows for half the time, staggered by a sixth of the loop.
            float shimmer = Clamp01(std::sin(Tau * (t + k / 6.0f)));
            float dg = std::hypot(x - gx, y - gy);
            body = body + Hex(0xfff0ff) * (shimmer * 0.6f * std::exp(-dg * dg / (1.2f * s * s)));
        }
        c = body;

        // Cheeks.
        for (int side = -1; side <= 1; side += 2) {
            float ex = (x - (cx + side * 18.0f * s)) / (5.5f * s);
            float ey = (y - (cy + 7.0f * s)) / (3.4f * s);
            float e = ex * ex + ey * ey;
            // e is the squared elliptical distance. The blush is full (60%) inside 0.3 and fades
            // to nothing at 1.
            c = Mix(c, Hex(0xff72b6), 0.6f * Smooth(1.0f, 0.3f, e));
        }

        // Eyes, closing for a quick blink late in the loop.
        static constexpr std::array<float, 12> Openness = {1, 1, 1, 1, 1, 1, 1, 1, 0.45f, 0.08f, 0.5f, 1};
        // The 0.001 guards against t * 12 coming out just below a whole number for a frame phase
        // of f / 12. Frames 8 to 10 blink. Preview (0.1 gives entry 1) and About (0.3 gives entry
        // 3) get open eyes.
        float open = Openness[std::size_t(t * 12 + 0.001f) % 12];
        for (int side = -1; side <= 1; side += 2) {
            float exc = cx + side * 11.0f * s;
            float eyc = cy - 3.0f * s;
            float erx = 6.4f * s;
            // The eye never gets thinner than 1.1 times the scale, so a closed eye still shows as
            // a dark slit.
            float ery = std::max(1.1f * s, 8.2f * s * open);
            float ex = (x - exc) / erx;
            float ey = (y - eyc) / ery;
            if (ex * ex + ey * ey < 1) {
                c = Mix(Hex(0x120a2a), Hex(0x3a2370), Clamp01((y - eyc) / ery * 0.8f + 0.2f));
                // Highlights appear only on eyes more than 30% open. Their offsets shrink with the
                // eye so they stay inside it.
                if (open > 0.3f) {
                    float g1 = std::hypot(x - (exc + 2.2f * s), y - (eyc - 3.2f * s * open));
                    float g2 = std::hypot(x - (exc - 2.4f * s), y - (eyc + 3.0f * s * open));
                    if (g1 < 2.3f * s) {
                        c = Hex(0xffffff);
                    } else if (g2 < 1.1f * s) {
                        c = Hex(0xd8f6ff);
                    }
                }
            }
        }

        // A small smile.
        float mx = x - cx, my = y - (cy + 3.5f * s);
        float md = std::hypot(mx, my);
        // A ring 4.2 times the scale in radius and 1.8 thick, limited to points well below its
        // centre, so only the lower arc is drawn.
        if (std::fabs(md - 4.2f * s) < 0.9f * s && my > 1.2f * s) {
            c = Hex(0x2a0f4a);
        }
    }

    drawSparkles(true);
    return c;
}

// ---------------------------------------------------------------------------------------------
// The title banner.

struct GlyphMask {
    int width = 0;
    int height = 0;
    std::vector<float> coverage;
    // Returning 0 outside the mask lets Blur and Dilate treat anything beyond the edges as empty,
    // without special cases.
    float At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0;
        }
        return coverage[std::size_t(y) * width + x];
    }
};

// Lays out `text` with FreeType at the largest pixel size that fits `maxWidth` x `maxHeight`,
// rendered `oversample` times larger, and returns the coverage mask centred in width x height.
bool RenderText(const char* fontFile, const std::string& text, int width, int height, int maxWidth, int maxHeight,
                int oversample, GlyphMask& mask) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, fontFile, 0, &face) != 0) {
        std::fprintf(stderr, "draw_artwork: cannot open font %s\n", fontFile);
        FT_Done_FreeType(library);
        return false;
    }
    // FreeType metrics are in 26.6 fixed point, so the shift by 6 gives whole pixels. top is the
    // highest ink above the baseline, as a negative number, and bottom is the deepest ink below
    // it. The pen moves by the advance only, with no kerning.
    auto measure = [&](int pixels, int& w, int& top, int& bottom) {
        FT_Set_Pixel_Sizes(face, 0, pixels);
        w = 0;
        top = 1 << 20;
        bottom = -(1 << 20);
        int pen = 0;
        for (char ch : text) {
            FT_Load_Char(face, FT_ULong(ch), FT_LOAD_DEFAULT);
            FT_GlyphSlot g = face->glyph;
            FT_Glyph_Metrics& m = g->metrics;
            top = std::min(top, int(-(m.horiBearingY >> 6)));
            bottom = std::max(bottom, int((m.height - m.horiBearingY) >> 6));
            w = std::max(w, pen + int((m.horiBearingX + m.width) >> 6));
            pen += int(g->advance.x >> 6);
        }
    };
    // Sizes are tried from twice the height limit downward until the text fits. For the banner,
    // 300x50 at 4x oversampling means fitting 1200x200, starting from 400 pixels. If nothing fits,
    // the loop stops at the smallest size it measured.
    int pixels = maxHeight * oversample * 2;
    int w = 0, top = 0, bottom = 0;
    for (; pixels > 4; --pixels) {
        measure(pixels, w, top, bottom);
        if (w <= maxWidth * oversample && bottom - top <= maxHeight * oversample) {
            break;
        }
    }
    mask.width = width * oversample;
    mask.height = height * oversample;
    mask.coverage.assign(std::size_t(mask.width) * mask.height, 0.0f);
    int originX = (mask.width - w) / 2;
    // Centres the ink box, not the line box, so letters with no descenders still sit in the middle
    // vertically.
    int baseline = (mask.height - (bottom - top)) / 2 - top;
    int pen = originX;
    for (char ch : text) {
        FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER);
        FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                int px = pen + g->bitmap_left + int(col);
                int py = baseline - g->bitmap_top + int(row);
                if (px >= 0 && py >= 0 && px < mask.width && py < mask.height) {
                    float v = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
                    float& dst = mask.coverage[std::size_t(py) * mask.width + px];
                    // Overlapping glyphs take the larger coverage rather than the sum, so a pixel
                    // never goes above 1.
                    dst = std::max(dst, v);
                }
            }
        }
        pen += int(g->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

// A separable box blur run three times: close to a Gaussian, used for the glow and the outline.
GlyphMask Blur(const GlyphMask& in, int radius) {
    // Each pass blurs the rows of a into b, then the columns of b back into a. Samples beyond the
    // edges count as 0, so coverage near the borders comes out lower. The cost grows with width
    // times height times radius.
    GlyphMask a = in;
    GlyphMask b = in;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    sum += a.At(x + k, y);
                }
                b.coverage[std::size_t(y) * a.width + x] = sum / (2 * radius + 1);
            }
        }
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    sum += b.At(x, y + k);
                }
                a.coverage[std::size_t(y) * a.width + x] = sum / (2 * radius + 1);
            }
        }
    }
    return a;
}

// Grows the mask by `radius` (a round dilation) for the dark outline.
GlyphMask Dilate(const GlyphMask& in, int radius) {
    GlyphMask out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    // Only offsets inside the disc are used, so the outline grows round instead of
                    // square.
                    if (dx * dx + dy * dy <= radius * radius) {
                        best = std::max(best, in.At(x + dx, y + dy));
                    }
                }
            }
            out.coverage[std::size_t(y) * in.width + x] = best;
        }
    }
    return out;
}

Canvas DrawBanner(const char* fontFile) {
    // The mask and the drawing use 330 of the 331 columns. Over = 4 makes each output pixel
    // exactly 4x4 mask pixels, so a sample addresses the mask directly.
    constexpr int Width = 331, Height = 82, Used = 330, Over = 4;
    Canvas canvas(Width, Height);
    GlyphMask text;
    if (!RenderText(fontFile, "Glimmerkins", Used, Height, 300, 50, Over, text)) {
        std::exit(1);
    }
    // Mask radii are in oversampled pixels: the outline grows 2 output pixels, and the glow grows
    // 3 and is then blurred over about 4.
    GlyphMask outline = Dilate(text, 2 * Over);
    GlyphMask glow = Blur(Dilate(text, 3 * Over), 4 * Over);

    // Where the letters' tops and bottoms are, for the vertical fill gradient.
    int textTop = text.height, textBottom = 0;
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            if (text.At(x, y) > 0.5f) {
                textTop = std::min(textTop, y);
                textBottom = std::max(textBottom, y);
            }
        }
    }
    struct Twinkle {
        float x, y, size;
        std::uint32_t colour;
    };
    const std::array<Twinkle, 6> twinkles = {{{14, 16, 6, 0xFFE27A},
                                              {316, 20, 5, 0x86F4FF},
                                              {298, 66, 4, 0xFF9AD8},
                                              {34, 68, 3.5f, 0xFFFFFF},
                                              {168, 9, 3.5f, 0xA6FFB8},
                                              {120, 74, 3, 0xFFE27A}}};
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Used; ++x) {
            Colour sum;
            for (int sy = 0; sy < Over; ++sy) {
                for (int sx = 0; sx < Over; ++sx) {
                    int mx = x * Over + sx, my = y * Over + sy;
                    float fx = (mx + 0.5f) / Over, fy = (my + 0.5f) / Over;
                    Colour c = Mix(Hex(0x050a1c), Hex(0x111a40), Clamp01(fy / Height));
                    // A Gaussian band of light along the banner's middle row, 22 pixels wide.
                    float band = std::exp(-std::pow((fy - Height * 0.5f) / 22.0f, 2.0f));
                    c = c + Hex(0x1e2a6a) * (band * 0.8f);
                    for (const Twinkle& tw : twinkles) {
                        float g = 0;
                        float cover = Sparkle(fx - tw.x, fy - tw.y, tw.size, g);
                        c = c + Hex(tw.colour) * (g * 0.5f);
                        c = Mix(c, Mix(Hex(tw.colour), Hex(0xFFFFFF), 0.4f), cover);
                    }
                    // The plate fades to black at its borders, as the frames do.
                    const float edge = std::min(std::min(fx, float(Used) - fx), std::min(fy, float(Height) - fy));
                    // The fade is applied before the glow, outline and lettering, so these stay at
                    // full strength near the borders.
                    c = c * Smooth(0.75f, 14.0f, edge);
                    c = c + Hex(0xb03cff) * (0.75f * glow.At(mx, my));
                    c = Mix(c, Hex(0x1c0838), outline.At(mx, my));
                    // v runs from 0 at the top of the letters to 1 at the bottom. The fill blends
                    // between three colours, with the middle one reached at v = 0.5.
                    float v = Clamp01(float(my - textTop) / float(std::max(1, textBottom - textTop)));
                    Colour fill = v < 0.5f ? Mix(Hex(0xfffbe0), Hex(0xffd34d), v * 2)
                                           : Mix(Hex(0xffd34d), Hex(0xff6fb8), (v - 0.5f) * 2);
                    // A soft sheen across the upper half of the letters.
                    fill = fill + Hex(0xffffff) * (0.25f * Smooth(0.45f, 0.15f, v));
                    // The text coverage mixes the fill over the outline, which itself was mixed
                    // over the glow, so the dark outline shows only where it sticks out past the
                    // letters.
                    c = Mix(c, fill, text.At(mx, my));
                    sum = sum + c;
                }
            }
            canvas.At(x, y) = sum * (1.0f / (Over * Over));
        }
    }
    return canvas;  // column 330 lies outside what is drawn and stays black from the start
}

// ---------------------------------------------------------------------------------------------
// Colour reduction.

struct Rgb8 {
    int r, g, b;
};
using Palette = std::array<Rgb8, 256>;

// The platform's 20 reserved system colours: entries 0-9 and 246-255.
constexpr std::array<Rgb8, 10> SystemLow = {{{0, 0, 0},
                                             {128, 0, 0},
                                             {0, 128, 0},
                                             {128, 128, 0},
                                             {0, 0, 128},
                                             {128, 0, 128},
                                             {0, 128, 128},
                                             {192, 192, 192},
                                             {192, 220, 192},
                                             {166, 202, 240}}};
constexpr std::array<Rgb8, 10> SystemHigh = {{{255, 251, 240},
                                              {160, 160, 164},
                                              {128, 128, 128},
                                              {255, 0, 0},
                                              {0, 255, 0},
                                              {255, 255, 0},
                                              {0, 0, 255},
                                              {255, 0, 255},
                                              {0, 255, 255},
                                              {255, 255, 255}}};
// The free entries are 10 to 245: 10 reserved, 236 free, 10 reserved, 256 in all.
constexpr int FirstFree = 10;
constexpr int FreeCount = 236;

Rgb8 ToRgb8(Colour c) {
    return {int(std::lround(Clamp01(c.r) * 255)), int(std::lround(Clamp01(c.g) * 255)),
            int(std::lround(Clamp01(c.b) * 255))};
}
int Distance(const Rgb8& a, const Rgb8& b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    // A weighted squared distance in which green counts most and blue least. The largest possible
    // value, 9 * 255^2, is well below the 1 << 30 starting bound used in Nearest.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The table entry closest to the colour; on a tie the lowest entry wins.
int Nearest(const Rgb8& colour, const Palette& palette) {
    // The strict < keeps the lowest index on ties, so a free entry identical to a reserved low
    // colour never wins over it.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int d = Distance(colour, palette[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

struct WeightedColour {
    Rgb8 colour;
    int count;
};

// Median cut over the weighted colours into `boxes` groups, then a few rounds of k-means with the
// reserved colours held fixed.
Palette MakePalette(const std::vector<const Canvas*>& canvases) {
    std::map<int, int> histogram;
    for (const Canvas* canvas : canvases) {
        for (const Colour& c : canvas->pixels) {
            Rgb8 p = ToRgb8(c);
            // Keyed as 0xRRGGBB. The ordered map gives each distinct colour once, with its pixel
            // count, in key order.
            ++histogram[(p.r << 16) | (p.g << 8) | p.b];
        }
    }
    std::vector<WeightedColour> colours;
    for (auto [key, count] : histogram) {
        colours.push_back({{key >> 16, (key >> 8) & 255, key & 255}, count});
    }

    Palette palette{};
    for (int i = 0; i < 10; ++i) {
        palette[i] = SystemLow[i];
        palette[246 + i] = SystemHigh[i];
    }
    // Median cut.
    struct Box {
        std::size_t begin, end;
    };
    std::vector<Box> boxes = {{0, colours.size()}};
    auto spread = [&](const Box& box, int& channel) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (std::size_t i = box.begin; i < box.end; ++i) {
            const Rgb8& c = colours[i].colour;
            // The spread uses the same channel weights as Distance, unsquared, so boxes are split
            // along the axis that matters most to Distance.
            int v[3] = {c.r * 3, c.g * 4, c.b * 2};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        channel = 0;
        for (int k = 1; k < 3; ++k) {
            if (hi[k] - lo[k] > hi[channel] - lo[channel]) {
                channel = k;
            }
        }
        return hi[channel] - lo[channel];
    };
    while (boxes.size() < std::size_t(FreeCount)) {
        // Split the box with the largest weighted spread.
        std::size_t best = boxes.size();
        double bestScore = 0;
        int bestChannel = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // A box with one distinct colour cannot be split. If no box can be split, the loop
            // ends with fewer than 236 boxes.
            if (boxes[i].end - boxes[i].begin < 2) {
                continue;
            }
            int channel = 0;
            double weight = 0;
            for (std::size_t j = boxes[i].begin; j < boxes[i].end; ++j) {
                weight += colours[j].count;
            }
            // Wide boxes holding many pixels are split first. Multiplying by the square root of
            // the count keeps a large, nearly flat area from taking every split.
            double score = spread(boxes[i], channel) * std::sqrt(weight);
            if (score > bestScore) {
                bestScore = score;
                best = i;
                bestChannel = channel;
            }
        }
        if (best == boxes.size()) {
            break;
        }
        Box box = boxes[best];
        auto key = [bestChannel](const WeightedColour& c) {
            return bestChannel == 0 ? c.colour.r : bestChannel == 1 ? c.colour.g : c.colour.b;
        };
        std::sort(colours.begin() + long(box.begin), colours.begin() + long(box.end),
                  [&](const WeightedColour& a, const WeightedColour& b) { return key(a) < key(b); });
        double total = 0;
        for (std::size_t j = box.begin; j < box.end; ++j) {
            total += colours[j].count;
        }
        double running = 0;
        std::size_t split = box.begin + 1;
        // Stops at the first point where the colours before it hold half the pixels. The split
        // lands between begin + 1 and end - 1, so both halves are non-empty. For counts 1, 1, 10
        // the split falls before the 10.
        for (std::size_t j = box.begin; j < box.end - 1; ++j) {
            running += colours[j].count;
            split = j + 1;
            if (running >= total / 2) {
                break;
            }
        }
        // Boxes are index ranges into colours. Sorting a box only reorders its own range, so the
        // other boxes stay valid.
        boxes[best] = {box.begin, split};
        boxes.push_back({split, box.end});
    }
    std::vector<Rgb8> centres;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, w = 0;
        for (std::size_t j = box.begin; j < box.end; ++j) {
            r += colours[j].colour.r * double(colours[j].count);
            g += colours[j].colour.g * double(colours[j].count);
            b += colours[j].colour.b * double(colours[j].count);
            w += colours[j].count;
        }
        // The pixel-weighted mean of each box becomes its first palette colour.
        centres.push_back({int(std::lround(r / w)), int(std::lround(g / w)), int(std::lround(b / w))});
    }
    while (centres.size() < std::size_t(FreeCount)) {
        // Padding entries are black, which ties with entry 0. Nearest then gives them no members,
        // so they stay black through the refinement.
        centres.push_back({0, 0, 0});
    }
    for (int i = 0; i < FreeCount; ++i) {
        palette[FirstFree + i] = centres[i];
    }

    // K-means refinement; the reserved entries attract colours but never move.
    for (int round = 0; round < 6; ++round) {
        std::vector<std::array<double, 4>> sums(256, {0, 0, 0, 0});
        for (const WeightedColour& wc : colours) {
            // Every one of the 256 entries competes, so pixels close to a reserved colour go to it
            // instead of to a free entry. Each round costs distinct colours times 256.
            int best = Nearest(wc.colour, palette);
            sums[best][0] += wc.colour.r * double(wc.count);
            sums[best][1] += wc.colour.g * double(wc.count);
            sums[best][2] += wc.colour.b * double(wc.count);
            sums[best][3] += wc.count;
        }
        for (int i = FirstFree; i < FirstFree + FreeCount; ++i) {
            // An entry with no members keeps its colour for the next round.
            if (sums[i][3] > 0) {
                palette[i] = {int(std::lround(sums[i][0] / sums[i][3])), int(std::lround(sums[i][1] / sums[i][3])),
                              int(std::lround(sums[i][2] / sums[i][3]))};
            }
        }
    }
    return palette;
}

// A light 4x4 ordered dither breaks up the contours that a 236-colour table leaves in the
// smooth dark gradients; being tied to the pixel position, it stays still as frames change.
constexpr std::array<int, 16> Bayer = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

std::vector<std::uint8_t> MapToPalette(const Canvas& canvas, const Palette& palette) {
    std::map<int, std::uint8_t> cache;
    std::vector<std::uint8_t> indices(canvas.pixels.size());
    for (std::size_t p = 0; p < canvas.pixels.size(); ++p) {
        const int x = int(p % std::size_t(canvas.width)), y = int(p / std::size_t(canvas.width));
        const Colour& source = canvas.pixels[p];
        // Only pixels with no light at all skip the dither, so the faded borders map to exact
        // black instead of to dithered noise.
        const bool black = source.r <= 0 && source.g <= 0 && source.b <= 0;  // stays pure black
        // The offset runs from -7.5/16 to +7.5/16 of three 8-bit steps, about ±1.4 steps. It is
        // the same on all three channels, so the dither changes brightness without tinting.
        const float offset = black ? 0.0f : (Bayer[(y % 4) * 4 + x % 4] - 7.5f) / 16.0f * (3.0f / 255.0f);
        Rgb8 c = ToRgb8(source + Colour{offset, offset, offset});
        // Dithered pixels with the same 8-bit colour share one Nearest search, found through the
        // cache.
        int key = (c.r << 16) | (c.g << 8) | c.b;
        auto found = cache.find(key);
        if (found == cache.end()) {
            int best = Nearest(c, palette);
            found = cache.emplace(key, std::uint8_t(best)).first;
        }
        indices[p] = found->second;
    }
    return indices;
}

// ---------------------------------------------------------------------------------------------
// Output: the indexed picture in the saver's one BMP layout.

bool WriteBmp(const std::filesystem::path& path, const Canvas& canvas, const Palette& palette) {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Each table entry is 0x00RRGGBB, in palette order, so index i in the picture refers to
        // palette[i].
        table[i] = std::uint32_t(palette[i].r << 16 | palette[i].g << 8 | palette[i].b);
    }
    standin::Surface picture = standin::Surface::MakeIndexed(canvas.width, canvas.height, table);
    picture.indices = MapToPalette(canvas, palette);
    const std::vector<std::uint8_t> out = standin::EncodeBmpFile(picture);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // The stream is checked once, after the write. A file that could not be opened also fails
    // here, because writing to a failed stream leaves it failed.
    if (!file) {
        std::fprintf(stderr, "draw_artwork: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", path.c_str(), canvas.width, canvas.height);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Both arguments are optional and are used as given; the output directory is not created if it
    // is missing.
    std::filesystem::path outputDir = argc > 1 ? argv[1] : ".";
    const char* fontFile = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // The frame sheet: one loop of twelve frames, four columns by three rows.
    Canvas frames(640, 360);
    for (int f = 0; f < 12; ++f) {
        SceneOptions o;
        o.phase = f / 12.0f;
        // Frame f goes in column f % 4 and row f / 4. The phases step by 1/12, so the sheet holds
        // one loop without repeating frame 0.
        Render(frames, (f % 4) * 160, (f / 4) * 120, 160, 120,
               [&](float x, float y) { return CreatureScene(x, y, o); });
    }

    // The preview: the critter a little larger with six sparkles.
    Canvas preview(160, 120);
    SceneOptions previewOptions;
    previewOptions.phase = 0.1f;
    previewOptions.scale = 1.12f;
    previewOptions.centreY = 62;
    previewOptions.sparkleCount = 6;
    Render(preview, 0, 0, 160, 120, [&](float x, float y) { return CreatureScene(x, y, previewOptions); });

    // The About picture: the critter in a burst of soft light.
    Canvas about(160, 120);
    SceneOptions aboutOptions;
    aboutOptions.phase = 0.3f;
    aboutOptions.scale = 1.2f;
    aboutOptions.centreY = 64;
    aboutOptions.sparkleCount = 4;
    aboutOptions.skyRays = true;
    aboutOptions.waveArm = 0.95f;
    aboutOptions.fadeEdges = false;  // framed by the dialog instead
    Render(about, 0, 0, 160, 120, [&](float x, float y) { return CreatureScene(x, y, aboutOptions); });

    Canvas banner = DrawBanner(fontFile);

    // About and preview share a palette built from both pictures. The frame sheet and the banner
    // each get their own.
    Palette shared = MakePalette({&about, &preview});
    // The && stops at the first failure, so files later in the list are not written after an
    // error.
    bool ok = WriteBmp(outputDir / "about.bmp", about, shared) &&
              WriteBmp(outputDir / "preview.bmp", preview, shared) &&
              WriteBmp(outputDir / "frames.bmp", frames, MakePalette({&frames})) &&
              WriteBmp(outputDir / "banner.bmp", banner, MakePalette({&banner}));
    return ok ? 0 : 1;
}
