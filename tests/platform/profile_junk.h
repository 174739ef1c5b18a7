// Random bytes for a profile file, mostly the characters its syntax gives meaning to (brackets,
// equals signs, comments, quotes, line ends, NULs) with some arbitrary bytes among them.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

// The bytes for `seed`: fewer than `lengthBound` of them, the same for the same seed.
inline std::string ProfileJunk(std::uint32_t seed, std::uint32_t lengthBound) {
    std::mt19937 random(seed);
    std::string junk(random() % lengthBound, '\0');
    const char alphabet[] = "[]=;\"' \t\r\n\0Sk";
    for (char& c : junk) {
        c = random() % 3 ? alphabet[random() % (sizeof alphabet - 1)] : static_cast<char>(random());
    }
    return junk;
}

// A byte-order mark and the text in UTF-16.
inline std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
