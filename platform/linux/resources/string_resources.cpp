// LoadStringA: strings are stored sixteen to a block; block id/16 + 1 holds string id, at
// place id % 16, as a count of UTF-16 units followed by that many units (no terminator).

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/linux/system/ansi_code_page.h"
#include "platform/linux/system/modules.h"
#include "platform/platform.h"

namespace standin {

// The text of string `id` of `module`, converted to the ANSI code page; false when the module
// has no such string (an empty stored string counts as missing, as on the platform).
bool FindStringResource(HMODULE module, UINT id, std::string& text) {
    if (id > 0xFFFF) {
        return false;  // resource numbers are 16 bits
    }
    const std::span<const std::uint8_t> block =
        FindResourceBytes(module, ResourceTypeString, std::uint16_t(id / 16 + 1));
    if (block.empty()) {
        return false;
    }
    std::size_t position = 0;
    auto unitAt = [&](std::size_t offset) { return char16_t(block[offset] | (block[offset + 1] << 8)); };
    for (UINT index = 0;; ++index) {
        if (position + 2 > block.size()) {
            return false;
        }
        const std::size_t length = unitAt(position);
        position += 2;
        if (position + length * 2 > block.size()) {
            return false;  // a count that runs past the block: treat the string as missing
        }
        if (index == id % 16) {
            text.clear();
            for (std::size_t i = 0; i < length; ++i) {
                const char16_t unit = unitAt(position + i * 2);
                // UTF-16 pairs stand for characters outside the code page: one '?' for the pair.
                if (unit >= 0xDC00 && unit <= 0xDFFF && i > 0) {
                    const char16_t before = unitAt(position + (i - 1) * 2);
                    if (before >= 0xD800 && before <= 0xDBFF) {
                        continue;
                    }
                }
                text.push_back(AnsiOfUnicode(unit));
            }
            return length > 0;
        }
        position += length * 2;
    }
}

}  // namespace standin

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize) {
    // The platform documents a zero size as unsupported for the single-byte form (it would
    // write through the buffer as a pointer); here a missing or empty buffer gets nothing.
    if (buffer == nullptr || bufferSize <= 0) {
        return 0;
    }
    std::string text;
    if (!standin::FindStringResource(instance, id, text)) {
        buffer[0] = '\0';
        return 0;
    }
    const std::size_t copied = std::min(text.size(), std::size_t(bufferSize) - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return int(copied);
}
