// The classic binary dialog template (a header and one item record per control) as the
// resource compiler stores it, read into plain values with every length checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace standin {

// A field that holds either a 16-bit ordinal or a text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string text;  // single-byte (ANSI) text when not an ordinal

    bool Empty() const { return !isOrdinal && text.empty(); }
};

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal text;
    std::vector<std::uint8_t> creationData;  // without its leading size word
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::string title;
    WORD pointSize = 0;  // only with DS_SETFONT
    std::string fontName;
    std::vector<DialogItemTemplate> items;
};

// Reads a classic template. Anything short, unterminated or of the extended form gives
// nothing, with the reason in `error`.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes, std::string& error);

// The class a template item names: "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR",
// "COMBOBOX" for the predefined ordinals, the text otherwise; empty for an unknown ordinal.
std::string ItemClassName(const NameOrOrdinal& windowClass);

// Dialog units to pixels, with the base units of the dialog font (6 x 13).
constexpr int DialogBaseUnitX = 6;
constexpr int DialogBaseUnitY = 13;
constexpr int DialogUnitsToPixelsX(int units) {
    return units * DialogBaseUnitX / 4;
}
constexpr int DialogUnitsToPixelsY(int units) {
    return units * DialogBaseUnitY / 8;
}

}  // namespace standin
