// Pieces of the X11 display that need no server: keysyms as the platform's virtual keys,
// and XRGB rows written in the pixel layouts X servers use.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/linux/display/x11_keys.h"
#include "platform/linux/display/x11_pixels.h"

namespace {

using standin::x11::PixelFormat;

// Letters map to their upper-case code whichever case the keysym has. Keypad Enter, Delete and
// Home and ISO_Left_Tab land on the same codes as the main keys, and left and right modifiers
// share one code. The rows ending in 0 are keysyms that have no key code, including keysym 0
// itself.
TEST(X11Keys, KeysymsBecomeThePlatformsVirtualKeys) {
    struct Case {
        unsigned long keysym;
        UINT virtualKey;
    };
    static const Case cases[] = {
        {XK_a, 'A'},
        {XK_z, 'Z'},
        {XK_A, 'A'},
        {XK_0, '0'},
        {XK_9, '9'},
        {XK_Return, VK_RETURN},
        {XK_KP_Enter, VK_RETURN},
        {XK_Escape, VK_ESCAPE},
        {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB},
        {XK_space, VK_SPACE},
        {XK_BackSpace, VK_BACK},
        {XK_Left, VK_LEFT},
        {XK_Up, VK_UP},
        {XK_Right, VK_RIGHT},
        {XK_Down, VK_DOWN},
        {XK_Home, VK_HOME},
        {XK_End, VK_END},
        {XK_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},
        {XK_Insert, VK_INSERT},
        {XK_Delete, VK_DELETE},
        {XK_KP_Delete, VK_DELETE},
        {XK_KP_Home, VK_HOME},
        {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},
        {XK_Control_R, VK_CONTROL},
        {XK_Alt_L, VK_MENU},
        {XK_F1, VK_F1},
        {XK_F4, VK_F4},
        {XK_F24, VK_F24},
        {XK_KP_0, VK_NUMPAD0},
        {XK_KP_9, VK_NUMPAD0 + 9},
        {XK_KP_Add, VK_ADD},
        {XK_comma, VK_OEM_COMMA},
        {XK_period, VK_OEM_PERIOD},
        {XK_minus, VK_OEM_MINUS},
        {XK_equal, VK_OEM_PLUS},
        {XK_slash, VK_OEM_2},
        {XK_grave, VK_OEM_3},
        {XK_Caps_Lock, VK_CAPITAL},
        {XK_Super_L, VK_LWIN},
        {XK_Pause, VK_PAUSE},
        {XK_Print, VK_SNAPSHOT},
        // Symbols the platform has no key code for.
        {XK_exclam, 0},
        {XK_dead_acute, 0},
        {XK_VoidSymbol, 0},
        {0, 0},
    };
    for (const Case& c : cases) {
        // The failing keysym is printed in hex so it can be looked up in X11/keysym.h.
        EXPECT_EQ(standin::x11::VirtualKeyOfKeysym(c.keysym), c.virtualKey) << "keysym 0x" << std::hex << c.keysym;
    }
}

// The result is non-zero only when exactly one byte came in, and that byte is the character.
TEST(X11Keys, OnlyASingleByteIsATypedCharacter) {
    EXPECT_EQ(standin::x11::TypedCharacter("A", 1), 'A');
    // The byte comes back as 233, not as the negative value a signed char would give.
    EXPECT_EQ(standin::x11::TypedCharacter("\xE9", 1), 0xE9);  // é in the ANSI code page
    EXPECT_EQ(standin::x11::TypedCharacter("", 0), 0);
    EXPECT_EQ(standin::x11::TypedCharacter("ab", 2), 0);
    // A null buffer gives 0 even when its length claims one byte.
    EXPECT_EQ(standin::x11::TypedCharacter(nullptr, 1), 0);
}

// Builds a layout from its pixel width, the three channel masks and the byte order. Nothing else
// in it is set here.
PixelFormat Format(int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue, bool lsbFirst) {
    PixelFormat format;
    format.bitsPerPixel = bits;
    format.redMask = red;
    format.greenMask = green;
    format.blueMask = blue;
    format.lsbFirst = lsbFirst;
    return format;
}

// Worked cases: 0x123456 at 32 bits least significant byte first is 56 34 12 00, and most
// significant first is the reverse. In 5-6-5, pure red fills mask 0xF800 and is written 00 F8. Mid
// grey 0x80 per channel becomes red 16, green 32 and blue 16, that is 0x8410, written high byte
// first. In 3-3-2, full blue fills only its two bits, 0xC0.
TEST(X11Pixels, ColoursLandInEachLayoutsMasksAndByteOrder) {
    struct Case {
        const char* name;
        PixelFormat format;
        std::uint32_t xrgb;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"xrgb", Format(32, 0xFF0000, 0xFF00, 0xFF, true), 0x123456, {0x56, 0x34, 0x12, 0x00}},
        {"xrgb, most significant byte first",
         Format(32, 0xFF0000, 0xFF00, 0xFF, false),
         0x123456,
         {0x00, 0x12, 0x34, 0x56}},
        {"xbgr", Format(32, 0xFF, 0xFF00, 0xFF0000, true), 0x123456, {0x12, 0x34, 0x56, 0x00}},
        {"565 white", Format(16, 0xF800, 0x07E0, 0x001F, true), 0xFFFFFF, {0xFF, 0xFF}},
        {"565 pure red", Format(16, 0xF800, 0x07E0, 0x001F, true), 0xFF0000, {0x00, 0xF8}},
        {"565 mid grey rounds", Format(16, 0xF800, 0x07E0, 0x001F, false), 0x808080, {0x84, 0x10}},
        {"555 green", Format(16, 0x7C00, 0x03E0, 0x001F, true), 0x00FF00, {0xE0, 0x03}},
        {"8-bit 3-3-2, blue high", Format(8, 0x07, 0x38, 0xC0, true), 0x0000FF, {0xC0}},
        {"8-bit 3-3-2, white", Format(8, 0x07, 0x38, 0xC0, true), 0xFFFFFF, {0xFF}},
        {"8-bit 3-3-2, black", Format(8, 0x07, 0x38, 0xC0, true), 0x000000, {0x00}},
    };
    for (const Case& c : cases) {
        // The buffer is pre-filled with 0xAA, so a byte the conversion fails to write shows up as
        // a mismatch.
        std::vector<std::uint8_t> out(c.bytes.size(), 0xAA);
        standin::x11::ConvertRow(c.format, &c.xrgb, out.data(), 1);
        EXPECT_EQ(out, c.bytes) << c.name;
    }
    // A 24-bit layout and a layout with an empty red mask are both refused.
    EXPECT_FALSE(Format(24, 0xFF0000, 0xFF00, 0xFF, true).Supported());
    EXPECT_FALSE(Format(16, 0, 0x07E0, 0x001F, true).Supported());
}

// The fast path (rows copied whole) against the per-pixel reference, on random rows of
// every layout, written at every alignment a pixel can have.
TEST(X11Pixels, FastRowsMatchTheReferenceOnRandomRows) {
    // Covers both byte orders at 32 bits, plus 16 and 8 bits.
    const PixelFormat formats[] = {
        Format(32, 0xFF0000, 0xFF00, 0xFF, true),
        Format(32, 0xFF0000, 0xFF00, 0xFF, false),
        Format(16, 0xF800, 0x07E0, 0x001F, true),
        Format(8, 0x07, 0x38, 0xC0, true),
    };
    // Fixed seeds make each random row reproducible, and the seed is printed on failure.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        // Between 0 and 299 pixels, so empty rows are covered too.
        const int count = static_cast<int>(random() % 300);
        std::vector<std::uint32_t> row(static_cast<std::size_t>(count));
        for (std::uint32_t& pixel : row) {
            // Only the low 24 bits vary, as in real window pixels.
            pixel = random() & 0x00FFFFFFu;  // window pixels keep X at 0
        }
        for (const PixelFormat& format : formats) {
            const std::size_t size = static_cast<std::size_t>(count) * format.bitsPerPixel / 8;
            // The offset is 0, 4, 8 or 12 bytes, which always fits inside the 16 spare bytes.
            const std::size_t offset = 4 * (random() % 4);
            // Both buffers are compared whole, so a write before the offset or past the row end
            // leaves a byte that is no longer 0xEE and fails the test.
            std::vector<std::uint8_t> fast(size + 16, 0xEE);
            std::vector<std::uint8_t> reference(size + 16, 0xEE);
            standin::x11::ConvertRow(format, row.data(), fast.data() + offset, count);
            standin::x11::ConvertRowReference(format, row.data(), reference.data() + offset, count);
            ASSERT_EQ(fast, reference) << "seed " << seed << ", " << format.bitsPerPixel << " bits, offset " << offset;
        }
    }
}

}  // namespace
