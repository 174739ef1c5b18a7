// Dialog text: sensible metrics, crisp pixels only where the line goes, clipping, the code page,
// and a process without fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/linux/drawing/surface.h"
#include "platform/linux/drawing/text.h"

namespace {

using standin::Surface;
using namespace standin::text;

constexpr std::uint32_t Paper = 0xC0C0C0;

// The bounding box of pixels that differ from the paper; empty (right <= left) when none do.
RECT InkBox(const Surface& surface) {
    RECT box{surface.width, surface.height, 0, 0};
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) {
            if (surface.PixelXrgb(x, y) != Paper) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    }
    return box;
}

Surface Paper200x40() {
    Surface surface = Surface::MakeXrgb(200, 40);
    std::fill(surface.xrgb.begin(), surface.xrgb.end(), Paper);
    return surface;
}

TEST(Text, MetricsSuitTheClassicDialogLine) {
    const TextStyle normal;
    EXPECT_GE(LineHeight(normal), 12);
    EXPECT_LE(LineHeight(normal), 15);
    EXPECT_GT(Ascent(normal), LineHeight(normal) / 2);
    EXPECT_LT(Ascent(normal), LineHeight(normal));
    EXPECT_GT(LineHeight(TextStyle{24, false}), LineHeight(normal));

    EXPECT_EQ(MeasureWidth(""), 0);
    EXPECT_GT(MeasureWidth("WWWW"), MeasureWidth("iiii"));
    const int ok = MeasureWidth("OK");
    EXPECT_GT(ok, 8);
    EXPECT_LT(ok, 30);
    EXPECT_GE(MeasureWidth("OK", TextStyle{11, true}), ok);
    EXPECT_GT(MeasureWidth("Redraw Speed"), MeasureWidth("Redraw"));
}

TEST(Text, DrawsInkOnlyWithinTheLineAndTheClip) {
    const char* line = "Bitmap Bounce - Mode 3";
    const RECT everything{0, 0, 200, 40};
    const RECT leftHalf{0, 0, 60, 40};
    const RECT none{50, 50, 10, 10};
    struct Case {
        const char* name;
        const RECT* clip;
        int x, top;
    };
    const Case cases[] = {
        {"open", &everything, 10, 5},
        {"clipped on the right", &leftHalf, 10, 5},
        {"hanging off the top left", &everything, -20, -6},
        {"empty clip", &none, 10, 5},
    };
    const int width = MeasureWidth(line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface = Paper200x40();
        DrawTextLine(surface, *c.clip, c.x, c.top, line, 0x000080);
        const RECT ink = InkBox(surface);
        const LONG clipRight = std::min<LONG>(c.clip->right, 200);
        const bool visible = c.clip->left < c.clip->right && c.clip->top < c.clip->bottom;
        if (!visible) {
            EXPECT_LE(ink.right, ink.left) << "ink outside an empty clip";
            continue;
        }
        ASSERT_GT(ink.right, ink.left) << "nothing drawn";
        // A glyph may reach a pixel beyond its advance on either side.
        EXPECT_GE(ink.left, std::max(0, c.x - 1));
        EXPECT_LE(ink.right, std::min<LONG>(clipRight, c.x + width + 1));
        EXPECT_GE(ink.top, std::max(0, c.top));
        EXPECT_LE(ink.bottom, c.top + LineHeight());
        if (c.clip == &leftHalf) {
            EXPECT_GT(ink.right, clipRight - 10) << "the clip should cut through the text, not end it early";
        }
    }
}

// Crisp as the classic font: a glyph's pixel is wholly ink or untouched paper, never a
// shade between, at the dialog size and larger, regular and bold, curves included.
TEST(Text, EveryPixelIsInkOrPaper) {
    const TextStyle styles[] = {TextStyle{}, TextStyle{11, true}, TextStyle{20, true}};
    for (const TextStyle& style : styles) {
        SCOPED_TRACE(testing::Message() << style.pixelSize << (style.bold ? " bold" : ""));
        Surface surface = Paper200x40();
        DrawTextLine(surface, RECT{0, 0, 200, 40}, 4, 4, "HHHH IIII Oso &@", 0x00FF0000, style);
        int ink = 0;
        for (std::uint32_t pixel : surface.xrgb) {
            ASSERT_EQ(pixel >> 24, 0u) << "the unused byte of a window pixel stays 0";
            ASSERT_TRUE(pixel == 0xFF0000 || pixel == Paper) << std::hex << pixel;
            ink += pixel == 0xFF0000;
        }
        EXPECT_GT(ink, 20);
    }
}

TEST(Text, EightBitSurfacesAreLeftAlone) {
    Surface picture = Surface::MakeIndexed(50, 20, {});
    const auto before = picture.indices;
    DrawTextLine(picture, RECT{0, 0, 50, 20}, 0, 0, "Text", 0xFFFFFF);
    EXPECT_EQ(picture.indices, before);
}

TEST(Text, WindowsCodePageBytesBecomeTheirCharacters) {
    const std::pair<unsigned char, char32_t> cases[] = {
        {'A', U'A'},    {0x00, 0x0000}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160},
        {0x92, 0x2019}, {0x99, 0x2122}, {0x9F, 0x0178}, {0x81, 0xFFFD}, {0x8D, 0xFFFD}, {0x8F, 0xFFFD},
        {0x90, 0xFFFD}, {0x9D, 0xFFFD}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& [byte, expected] : cases) {
        EXPECT_EQ(CodePointOf(byte), expected) << "byte " << int(byte);
    }
    // The euro sign has a glyph of its own in any sans face worth the name; an unknown
    // mapping would measure as the missing-glyph box or nothing.
    EXPECT_GT(MeasureWidth("\x80"), 0);
}

TEST(Text, WithoutAnyFontTextMeasuresZeroAndDrawsNothing) {
    // The font cache is made once per process, so the check runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string config = testing::TempDir() + "glimmerkins-no-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            Surface surface = Paper200x40();
            DrawTextLine(surface, RECT{0, 0, 200, 40}, 0, 0, "Hello", 0);
            const RECT ink = InkBox(surface);
            const bool quiet =
                MeasureWidth("Hello") == 0 && LineHeight() == 0 && Ascent() == 0 && ink.right <= ink.left;
            std::exit(quiet ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    std::remove(config.c_str());
}

}  // namespace
