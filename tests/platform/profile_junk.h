// Random bytes for a profile file, mostly the characters its syntax gives meaning to (brackets,
// equals signs, comments, quotes, line ends, NULs) with some arbitrary bytes among them.
#pragma once

#include <cstdint>
#include <random>
#include <string>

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
