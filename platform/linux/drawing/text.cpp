/*
 * Renders single lines of 8-bit text into 32-bit pixel surfaces with FreeType, using font files
 * chosen through fontconfig. A FontCache finds a regular and a bold font file once, then opens one
 * SizedFace per pair of bold flag and clamped pixel size on first use. Each SizedFace renders
 * glyphs one bit a pixel on demand and keeps them while the cache lives. MeasureWidth, LineHeight,
 * Ascent and DrawTextLine all fetch their face through Fonts() and map each byte to a character
 * with CodePointOf before looking up its glyph, skipping control characters. When no face can be
 * had, measuring returns 0 and drawing does nothing.
 */
#include "platform/linux/drawing/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include "platform/linux/drawing/drawing_state.h"
#include "platform/linux/system/ansi_code_page.h"
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace standin::text {

namespace {

// Sizes beyond this are no dialog text; they are held here so that a wild size cannot ask
// FreeType for enormous glyph bitmaps.
constexpr int MinimumPixelSize = 1;
// Pixel sizes are clamped into 1..256 before a face is looked up or opened.
constexpr int MaximumPixelSize = 256;

int ClampedSize(const TextStyle& style) {
    // Both the cache key and the size given to FreeType come from here, so sizes 256 and 400 share
    // one face, as do 0 and 1.
    return std::clamp(style.pixelSize, MinimumPixelSize, MaximumPixelSize);
}

// One rendered glyph: a coverage bitmap placed relative to the pen and the baseline, plus the
// pen's advance. A glyph that failed to load or render stays all zero, with no bitmap and no
// advance.
struct Glyph {
    int left = 0;  // from the pen position to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top row
    int width = 0;
    int rows = 0;
    int advance = 0;                     // whole pixels
    std::vector<std::uint8_t> coverage;  // rows * width, 0 = none, 255 = full
};

// One face at one size and weight, with the glyphs rendered so far.
class SizedFace {
public:
    SizedFace(FT_Face face, bool synthesiseBold) : face_(face), synthesiseBold_(synthesiseBold) {}
    // The face is owned here and released with it, so the FT_Library it came from must outlive
    // this object.
    ~SizedFace() { FT_Done_Face(face_); }
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;

    // FreeType metrics are 26.6 fixed point; adding 63 before the shift rounds up to whole pixels,
    // so 650 (about 10.16 px) gives 11. Descent negates the negative descender first so that it
    // too comes out positive and rounded up.
    int Ascent() const { return static_cast<int>((face_->size->metrics.ascender + 63) >> 6); }
    int Descent() const { return static_cast<int>((-face_->size->metrics.descender + 63) >> 6); }

    // Renders a glyph on its first request and caches it; the returned reference stays valid
    // because map entries are never moved or erased while the face lives.
    const Glyph& GlyphOf(char32_t character) {
        auto found = glyphs_.find(character);
        if (found != glyphs_.end()) {
            return found->second;
        }
        // The entry is inserted before loading, so every failure path below leaves an empty glyph
        // in the cache and the character is not retried.
        Glyph& glyph = glyphs_[character];
        // A character the face lacks gets index 0, FreeType's missing glyph, which is then loaded
        // like any other.
        const FT_UInt index = FT_Get_Char_Index(face_, character);
        // Hinted for a one-bit rendering: stems snap to whole pixels, so the text is as crisp
        // and as black as the classic bitmap font rather than grey at its edges.
        if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) != 0) {
            return glyph;
        }
        // Emboldening works on the loaded outline, so it has to come between loading and
        // rendering.
        if (synthesiseBold_) {
            FT_GlyphSlot_Embolden(face_->glyph);
        }
        if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0) {
            return glyph;
        }
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        // The advance is rounded to the nearest pixel: 470 (7.34 px) plus 32 is 502, which shifts
        // down to 7. It is set before the pixel mode check, so a glyph of another mode still moves
        // the pen.
        glyph.advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            return glyph;  // an outline face renders one bit a pixel; anything else is not drawn
        }
        glyph.left = face_->glyph->bitmap_left;
        glyph.top = face_->glyph->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
        // Unpacks the one-bit rows, most significant bit first, into one byte a pixel; pitch is
        // the byte stride between rows. Column 10 reads byte 1 with mask 0x80 >> 2, that is 0x20.
        for (int row = 0; row < glyph.rows; ++row) {
            const std::uint8_t* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            for (int column = 0; column < glyph.width; ++column) {
                const bool set = (line[column >> 3] & (0x80 >> (column & 7))) != 0;
                glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column] = set ? 255 : 0;
            }
        }
        return glyph;
    }

private:
    FT_Face face_;
    bool synthesiseBold_;
    // Keyed by character and filled only by GlyphOf.
    std::map<char32_t, Glyph> glyphs_;
};

}  // namespace

// The process's fonts: which files fontconfig picked, and the faces opened from them.
class FontCache {
public:
    FontCache() {
        // If FreeType cannot start, library_ stays null and both font files stay empty, so every
        // Face call returns null.
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        regular_ = FindFace(false);
        bold_ = FindFace(true);
    }
    ~FontCache() {
        // The faces are released here, before the library, because each SizedFace calls
        // FT_Done_Face on a face that belongs to library_.
        faces_.clear();
        if (library_) {
            FT_Done_FreeType(library_);
        }
    }
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The face for a style, or null when there is no font at all.
    SizedFace* Face(const TextStyle& style) {
        const int size = ClampedSize(style);
        const auto key = std::make_tuple(style.bold, size);
        auto found = faces_.find(key);
        if (found != faces_.end()) {
            return found->second.get();
        }
        // The slot is created before anything can fail, so a style that fails keeps a null entry
        // and later calls return null straight from the lookup above.
        std::unique_ptr<SizedFace>& slot = faces_[key];
        // Bold styles use the bold file when one was found; otherwise they use the regular file
        // and synthesiseBold below thickens each glyph.
        const FaceFile* file = style.bold && !bold_.path.empty() ? &bold_ : &regular_;
        if (!library_ || file->path.empty()) {
            return nullptr;
        }
        FT_Face face = nullptr;
        if (FT_New_Face(library_, file->path.c_str(), file->index, &face) != 0) {
            return nullptr;
        }
        // A width of 0 tells FreeType to use the height for both.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        const bool synthesiseBold = style.bold && file != &bold_;
        slot = std::make_unique<SizedFace>(face, synthesiseBold);
        return slot.get();
    }

private:
    // A font file and the index of the face within it, as fontconfig reports them; an empty path
    // means none was found.
    struct FaceFile {
        std::string path;
        int index = 0;
    };

    // A sans face of the wanted weight; for bold, only a face that really is bold counts,
    // otherwise the regular one is thickened.
    static FaceFile FindFace(bool bold) {
        FaceFile result;
        // Each call loads its own fontconfig configuration and destroys it before returning, so
        // the cache holds no fontconfig state.
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) {
            return result;
        }
        // A face as narrow as the classic dialog font comes first, so that labels sized in
        // dialog units hold their text; any sans face does when none of them is there.
        FcPattern* pattern =
            FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans,Arimo,DejaVu Sans Condensed,sans-serif"));
        if (pattern) {
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            // Configuration substitution, then default substitution, both run on the pattern
            // before FcFontMatch.
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult outcome = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, pattern, &outcome);
            FcChar8* file = nullptr;
            int index = 0;
            double weight = FC_WEIGHT_REGULAR;
            if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                // Fontconfig may hold the weight as an integer or as a double, so the integer is
                // tried first and the double read only when that fails.
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                int whole = FC_WEIGHT_REGULAR;
                if (FcPatternGetInteger(match, FC_WEIGHT, 0, &whole) == FcResultMatch) {
                    weight = whole;
                } else {
                    FcPatternGetDouble(match, FC_WEIGHT, 0, &weight);
                }
                // For bold a match lighter than demibold is refused, leaving the bold path empty
                // so Face falls back to the regular file with synthetic bolding.
                if (!bold || weight >= FC_WEIGHT_DEMIBOLD) {
                    result.path = reinterpret_cast<const char*>(file);
                    result.index = index;
                }
            }
            if (match) {
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
        return result;
    }

    FT_Library library_ = nullptr;
    FaceFile regular_;
    FaceFile bold_;
    // One face per bold flag and clamped size; a null value records a style that failed.
    std::map<std::tuple<bool, int>, std::unique_ptr<SizedFace>> faces_;
};

FontCache* MakeFontCache() {
    // The cache is returned on the heap and the caller owns it.
    return new FontCache();
}

namespace {

// Characters below 0x20 and DEL are neither measured nor drawn.
bool Printable(char32_t character) {
    return character >= 0x20 && character != 0x7F;
}

// Mixes each of the three low bytes separately and leaves the top byte zero; the +127 rounds to
// nearest. Coverage 255 gives over exactly, as under 0x00 and over 0xFF give (0 + 65025 + 127) /
// 255 = 255, and coverage 0 gives under.
std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF;
        const unsigned b = (over >> shift) & 0xFF;
        const unsigned mixed = (a * (255 - coverage) + b * coverage + 127) / 255;
        result |= mixed << shift;
    }
    return result;
}

}  // namespace

char32_t CodePointOf(unsigned char byte) {
    return UnicodeOfAnsi(byte);
}

int MeasureWidth(std::string_view text, const TextStyle& style) {
    SizedFace* face = Fonts().Face(style);
    if (!face) {
        return 0;
    }
    // Advances are summed in 64 bits and clamped to the largest int, so a very long string cannot
    // overflow; glyphs are rendered and cached as a side effect.
    std::int64_t width = 0;
    for (const char byte : text) {
        const char32_t character = CodePointOf(static_cast<unsigned char>(byte));
        if (Printable(character)) {
            width += face->GlyphOf(character).advance;
        }
    }
    return static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max()));
}

int LineHeight(const TextStyle& style) {
    SizedFace* face = Fonts().Face(style);
    return face ? face->Ascent() + face->Descent() : 0;
}

int Ascent(const TextStyle& style) {
    SizedFace* face = Fonts().Face(style);
    return face ? face->Ascent() : 0;
}

void DrawTextLine(Surface& target, const RECT& clip, int x, int top, std::string_view text, std::uint32_t xrgb,
                  const TextStyle& style) {
    // Only 32-bit surfaces holding pixels are drawn on; anything else returns before a face is
    // fetched.
    if (target.bitsPerPixel != 32 || !target.HoldsPixels()) {
        return;
    }
    SizedFace* face = Fonts().Face(style);
    if (!face) {
        return;
    }
    // The clip is intersected with the surface in 64 bits so that the glyph offsets below cannot
    // overflow; an empty intersection draws nothing.
    const std::int64_t clipLeft = std::max<std::int64_t>(clip.left, 0);
    const std::int64_t clipTop = std::max<std::int64_t>(clip.top, 0);
    const std::int64_t clipRight = std::min<std::int64_t>(clip.right, target.width);
    const std::int64_t clipBottom = std::min<std::int64_t>(clip.bottom, target.height);
    if (clipLeft >= clipRight || clipTop >= clipBottom) {
        return;
    }
    // The whole clipped area is marked dirty, however little of the text falls inside it.
    target.MarkDirty(static_cast<int>(clipLeft), static_cast<int>(clipTop), static_cast<int>(clipRight),
                     static_cast<int>(clipBottom));
    // The top byte of the colour is dropped, and Blend never writes one, so drawn pixels keep a
    // zero top byte.
    const std::uint32_t colour = xrgb & 0x00FFFFFFu;
    // With top 0 and an ascent of 11 the baseline is row 11, and a glyph whose top is 8 starts at
    // row 3.
    const std::int64_t baseline = std::int64_t{top} + face->Ascent();
    std::int64_t pen = x;
    for (const char byte : text) {
        const char32_t character = CodePointOf(static_cast<unsigned char>(byte));
        if (!Printable(character)) {
            continue;
        }
        const Glyph& glyph = face->GlyphOf(character);
        const std::int64_t originX = pen + glyph.left;
        const std::int64_t originY = baseline - glyph.top;
        // Only the glyph rows and columns inside the clip are visited: with originY 3 and a clip
        // top of 5, drawing starts at glyph row 2.
        const std::int64_t firstRow = std::max<std::int64_t>(0, clipTop - originY);
        const std::int64_t lastRow = std::min<std::int64_t>(glyph.rows, clipBottom - originY);
        const std::int64_t firstColumn = std::max<std::int64_t>(0, clipLeft - originX);
        const std::int64_t lastColumn = std::min<std::int64_t>(glyph.width, clipRight - originX);
        // The pen advances before the clip test, so a clipped glyph still takes its width.
        pen += glyph.advance;
        if (firstRow >= lastRow || firstColumn >= lastColumn) {
            continue;  // wholly clipped
        }
        for (std::int64_t row = firstRow; row < lastRow; ++row) {
            std::uint32_t* line = target.xrgb.data() + (originY + row) * target.width;
            const std::uint8_t* coverage = glyph.coverage.data() + row * glyph.width;
            for (std::int64_t column = firstColumn; column < lastColumn; ++column) {
                // Pixels with zero coverage are skipped, so the background between strokes stays
                // untouched.
                if (coverage[column] != 0) {
                    std::uint32_t& pixel = line[originX + column];
                    pixel = Blend(pixel, colour, coverage[column]);
                }
            }
        }
    }
}

}  // namespace standin::text
