/*
 * Converts between Windows-1252 bytes and Unicode. Only bytes 0x80..0x9F use the table; every
 * other byte maps to the code point of the same value.
 */
#include "platform/linux/system/ansi_code_page.h"

#include <array>

namespace standin {

namespace {

constexpr char32_t Unassigned = 0xFFFD;

// Bytes 0x80..0x9F, where Windows-1252 differs from Latin-1.
constexpr std::array<char32_t, 32> HighBytes = {
    0x20AC, Unassigned, 0x201A,     0x0192, 0x201E,     0x2026,     0x2020, 0x2021,     0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152,     Unassigned, 0x017D, Unassigned, Unassigned, 0x2018, 0x2019,     0x201C, 0x201D, 0x2022,
    0x2013, 0x2014,     0x02DC,     0x2122, 0x0161,     0x203A,     0x0153, Unassigned, 0x017E, 0x0178};

}  // namespace

char32_t UnicodeOfAnsi(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? HighBytes[byte - 0x80] : char32_t{byte};
}

char AnsiOfUnicode(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (std::size_t i = 0; i < HighBytes.size(); ++i) {
        // Unassigned slots convert back to their own byte, so U+0081 gives byte 0x81; units
        // matching no byte give '?'.
        if (HighBytes[i] == unit || (HighBytes[i] == Unassigned && unit == 0x80 + i)) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// Each unit is converted on its own, so a surrogate pair becomes two '?'.
std::string Utf16ToAnsi(std::span<const char16_t> text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        out.push_back(AnsiOfUnicode(unit));
    }
    return out;
}

}  // namespace standin
