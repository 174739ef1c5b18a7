// Writes classic binary dialog templates for tests, byte by byte as a resource compiler lays
// them out, so that the parser and the dialog manager can be fed templates of the test's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dialog_test {

struct Item {
    DWORD style = WS_CHILD | WS_VISIBLE;
    short x = 0, y = 0, cx = 10, cy = 10;
    WORD id = 0;
    WORD classOrdinal = 0;  // 0x80.. or 0 for `className`
    std::string className;
    std::string text;
    WORD textOrdinal = 0;  // non-zero: the text is this ordinal
    std::vector<std::uint8_t> creationData;
};

class TemplateWriter {
public:
    std::vector<std::uint8_t> Write(DWORD style, const std::string& title, short cx, short cy,
                                    const std::vector<Item>& items, short x = 0, short y = 0) {
        bytes_.clear();
        Dword(style);
        Dword(0);
        Word(static_cast<WORD>(items.size()));
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0);  // no menu
        Word(0);  // the dialog class
        Text(title);
        if ((style & DS_SETFONT) != 0) {
            Word(8);
            Text("MS Sans Serif");
        }
        for (const Item& item : items) {
            while (bytes_.size() % 4 != 0) {
                bytes_.push_back(0);
            }
            Dword(item.style);
            Dword(0);
            Word(static_cast<WORD>(item.x));
            Word(static_cast<WORD>(item.y));
            Word(static_cast<WORD>(item.cx));
            Word(static_cast<WORD>(item.cy));
            Word(item.id);
            if (item.classOrdinal != 0) {
                Word(0xFFFF);
                Word(item.classOrdinal);
            } else {
                Text(item.className);
            }
            if (item.textOrdinal != 0) {
                Word(0xFFFF);
                Word(item.textOrdinal);
            } else {
                Text(item.text);
            }
            if (item.creationData.empty()) {
                Word(0);
            } else {
                Word(static_cast<WORD>(item.creationData.size() + 2));
                bytes_.insert(bytes_.end(), item.creationData.begin(), item.creationData.end());
            }
        }
        return bytes_;
    }

private:
    void Word(WORD value) {
        bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void Dword(DWORD value) {
        Word(static_cast<WORD>(value & 0xFFFF));
        Word(static_cast<WORD>(value >> 16));
    }
    void Text(const std::string& text) {
        for (unsigned char c : text) {
            Word(c);  // Latin-1 characters have the same UTF-16 value
        }
        Word(0);
    }
    std::vector<std::uint8_t> bytes_;
};

}  // namespace dialog_test
