// A text file's bytes in any of the forms the platform reads (the ANSI code page, UTF-8
// with a byte-order mark, UTF-16 little- or big-endian with a byte-order mark) seen as
// code-page text, with the file's own bytes of every piece kept, so that a file can be
// edited and written back in its own form without touching what was not edited.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class TextEncoding { Ansi, Utf8, Utf16LittleEndian, Utf16BigEndian };

class EncodedText {
public:
    explicit EncodedText(std::string_view bytes);

    TextEncoding encoding() const { return encoding_; }
    // The byte-order mark the file starts with; empty for ANSI.
    const std::string& mark() const { return mark_; }
    // The text in the code page: one character for each character (UTF-16 unit) of the
    // file; characters the code page lacks are '?'.
    const std::string& text() const { return text_; }
    // The file's own bytes of text()[begin, end).
    std::string_view Raw(std::size_t begin, std::size_t end) const;
    // Code-page text in this file's form.
    std::string Encode(std::string_view text) const;

private:
    TextEncoding encoding_ = TextEncoding::Ansi;
    std::string mark_;
    std::string bytes_;                // the file after its mark
    std::string text_;                 // the code-page text
    std::vector<std::size_t> starts_;  // where each character of text_ starts in bytes_, and the end
};

// Code-page text in `encoding`, without a mark.
std::string EncodeText(std::string_view text, TextEncoding encoding);

}  // namespace standin
