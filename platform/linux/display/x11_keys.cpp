/*
 * Translates X keysyms into the platform's virtual-key codes and picks the single byte a key press
 * types. Letters, digits, keypad digits and function keys map by their offset within their run of
 * keysyms. Every other keysym is found by binary search in a table that a compile-time check keeps
 * in strictly ascending keysym order. VirtualKeyOfEvent chooses between the shifted and unshifted
 * symbol, then calls VirtualKeyOfKeysym, falling back to the shifted symbol when the first choice
 * gives 0.
 */
#include "platform/linux/display/x11_keys.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace standin::x11 {

namespace {

// One table entry: a keysym and the code it yields. Several keysyms may share one code; both Shift
// keys give VK_SHIFT, and both XK_Tab and XK_ISO_Left_Tab give VK_TAB.
struct KeyPair {
    unsigned long keysym;
    UINT virtualKey;
};

// Sorted by keysym for a binary search.
constexpr std::array KeyTable = std::to_array<KeyPair>({
    {XK_space, VK_SPACE},
    {XK_apostrophe, VK_OEM_7},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_semicolon, VK_OEM_1},
    {XK_less, VK_OEM_102},
    {XK_equal, VK_OEM_PLUS},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_grave, VK_OEM_3},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},
    {XK_Return, VK_RETURN},
    {XK_Pause, VK_PAUSE},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_Sys_Req, VK_SNAPSHOT},
    {XK_Escape, VK_ESCAPE},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Begin, VK_CLEAR},
    {XK_Select, VK_SELECT},
    {XK_Print, VK_SNAPSHOT},
    {XK_Insert, VK_INSERT},
    {XK_Menu, VK_APPS},
    {XK_Help, VK_HELP},
    {XK_Break, VK_PAUSE},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_KP_Space, VK_SPACE},
    {XK_KP_Tab, VK_TAB},
    {XK_KP_Enter, VK_RETURN},
    {XK_KP_Home, VK_HOME},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_End, VK_END},
    {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Delete, VK_DELETE},
});

// Each keysym must be strictly greater than the one before it, so a duplicate keysym fails the
// build just as one out of order does; lower_bound below depends on this.
constexpr bool Sorted() {
    for (std::size_t i = 1; i < KeyTable.size(); ++i) {
        if (KeyTable[i - 1].keysym >= KeyTable[i].keysym) {
            return false;
        }
    }
    return true;
}
static_assert(Sorted(), "the key table is searched by halves");

}  // namespace

UINT VirtualKeyOfKeysym(unsigned long keysym) {
    // Lower-case letters fold to the upper-case code: XK_a + 2 ('c') gives 'A' + 2, which is 'C'.
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<UINT>('A' + (keysym - XK_a));
    }
    // XK_A..XK_Z and XK_0..XK_9 have the ASCII values that are also these keys' virtual-key codes,
    // so they pass through unchanged.
    if (keysym >= XK_A && keysym <= XK_Z) {
        return static_cast<UINT>(keysym);
    }
    if (keysym >= XK_0 && keysym <= XK_9) {
        return static_cast<UINT>(keysym);
    }
    // The keypad digits map by offset: XK_KP_7 gives VK_NUMPAD0 + 7.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return static_cast<UINT>(VK_NUMPAD0 + (keysym - XK_KP_0));
    }
    // F1 to F24 form one run: XK_F24 gives VK_F1 + 23.
    if (keysym >= XK_F1 && keysym <= XK_F24) {
        return static_cast<UINT>(VK_F1 + (keysym - XK_F1));
    }
    // lower_bound returns the first entry whose keysym is not below the one asked for. Only an
    // exact match counts, so an absent keysym gives 0 rather than its neighbour's code.
    auto found = std::lower_bound(KeyTable.begin(), KeyTable.end(), keysym,
                                  [](const KeyPair& pair, unsigned long key) { return pair.keysym < key; });
    return found != KeyTable.end() && found->keysym == keysym ? found->virtualKey : 0;
}

unsigned char TypedCharacter(const char* text, int length) {
    if (text == nullptr || length != 1) {
        return 0;
    }
    // Only the first byte is read, so `text` need not be null-terminated.
    return static_cast<unsigned char>(text[0]);
}

UINT VirtualKeyOfEvent(unsigned long shifted, unsigned long plain) {
    // When the shifted symbol is a keypad digit or the decimal point, it is used, so the key reads
    // as VK_NUMPAD0..9 or VK_DECIMAL. Otherwise the unshifted symbol is tried first, so Shift+1
    // still gives '1'.
    bool keypadDigit = (shifted >= XK_KP_0 && shifted <= XK_KP_9) || shifted == XK_KP_Decimal;
    UINT key = VirtualKeyOfKeysym(keypadDigit ? shifted : plain);
    // A first choice with no code gets a second try from the shifted symbol; the result is 0 only
    // when neither symbol is known.
    return key != 0 ? key : VirtualKeyOfKeysym(shifted);
}

}  // namespace standin::x11
