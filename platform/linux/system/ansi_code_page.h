// The platform's single-byte ANSI code page, Windows-1252, as the stand-in converts it: to
// Unicode for drawing text, and from UTF-16 resources to the bytes that programs receive.
#pragma once

#include <span>
#include <string>

namespace standin {

// The character of one byte; U+FFFD for the five bytes the code page leaves unassigned.
char32_t UnicodeOfAnsi(unsigned char byte);
// The byte of one UTF-16 unit: '?' where the code page has no such character. The five
// unassigned bytes come back from U+0080..U+009F as themselves, so they survive a round trip.
char AnsiOfUnicode(char16_t unit);
std::string Utf16ToAnsi(std::span<const char16_t> text);

}  // namespace standin
