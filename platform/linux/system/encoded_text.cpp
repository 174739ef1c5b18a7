/*
 * Reads a file's bytes into code-page text, one character for each decoded character. The
 * constructor picks the encoding from the leading mark and records in starts_ where every
 * character began. Raw can then hand back the file's own bytes for any span of text, and Encode
 * turns edited text back into the same encoding. Bytes that do not decode are kept one byte to a
 * character, so every input byte belongs to exactly one character.
 */
#include "platform/linux/system/encoded_text.h"

#include "platform/linux/system/ansi_code_page.h"

namespace standin {
namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view Utf16BigEndianMark = "\xFE\xFF";
constexpr char32_t Replacement = 0xFFFD;

// The character of one code-page byte; the bytes the code page leaves unassigned stand for
// U+0080..U+009F, as AnsiOfUnicode takes them back.
char32_t CharacterOf(unsigned char byte) {
    char32_t character = UnicodeOfAnsi(byte);
    // UnicodeOfAnsi gives U+FFFD only for the unassigned bytes. Mapping them to the code point of
    // equal value lets EncodeText write them in a form that reading brings back unchanged.
    return character == Replacement ? char32_t{byte} : character;
}

char AnsiOf(char32_t character) {
    // Characters beyond U+FFFF have no single UTF-16 unit to look up, so they become '?'.
    return character > 0xFFFF ? '?' : AnsiOfUnicode(static_cast<char16_t>(character));
}

// One UTF-8 sequence at bytes[at]: its character and length, or length 0 when it is not a
// well-formed sequence.
std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, char32_t& character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, character = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, character = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, character = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as malformed, and its lead byte is taken
    // alone.
    if (at + length > bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        character = character << 6 | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogate halves. For example, C0 80
    // decodes to 0, which is below the two-byte minimum 0x80, so it gives 0.
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Writes one to three bytes, enough for every character CharacterOf yields, since these are all
// below U+10000.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

EncodedText::EncodedText(std::string_view bytes) {
    // With no recognised mark, the encoding stays Ansi and mark_ stays empty, so every byte is one
    // character.
    if (bytes.starts_with(Utf16LittleEndianMark)) {
        encoding_ = TextEncoding::Utf16LittleEndian;
        mark_ = Utf16LittleEndianMark;
    } else if (bytes.starts_with(Utf16BigEndianMark)) {
        encoding_ = TextEncoding::Utf16BigEndian;
        mark_ = Utf16BigEndianMark;
    } else if (bytes.starts_with(Utf8Mark)) {
        encoding_ = TextEncoding::Utf8;
        mark_ = Utf8Mark;
    }
    // starts_ offsets are measured from after the mark, so Raw never includes it.
    bytes_ = bytes.substr(mark_.size());
    text_.reserve(bytes_.size());
    // The extra slot is for the end offset pushed after the loop.
    starts_.reserve(bytes_.size() + 1);
    std::size_t at = 0;
    while (at < bytes_.size()) {
        starts_.push_back(at);
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes_[i]); };
        switch (encoding_) {
            case TextEncoding::Ansi:
                text_ += bytes_[at];
                at += 1;
                break;
            case TextEncoding::Utf8: {
                char32_t character = 0;
                // For example, "A\xE9" with a UTF-8 mark yields 'A' and then the raw byte 0xE9,
                // because E9 expects two continuation bytes that are not there.
                const std::size_t length = DecodeUtf8(bytes_, at, character);
                // A byte that is not UTF-8 is taken as a code-page byte, as it was likely meant.
                text_ += length == 0 ? bytes_[at] : AnsiOf(character);
                at += length == 0 ? 1 : length;
                break;
            }
            case TextEncoding::Utf16LittleEndian:
            case TextEncoding::Utf16BigEndian:
                // An odd trailing byte still gets its own character and start, so Raw covers it.
                if (at + 1 == bytes_.size()) {
                    text_ += '?';  // half a character at the end
                    at += 1;
                    break;
                }
                text_ += AnsiOfUnicode(static_cast<char16_t>(encoding_ == TextEncoding::Utf16LittleEndian
                                                                 ? byte(at) | byte(at + 1) << 8
                                                                 : byte(at) << 8 | byte(at + 1)));
                at += 2;
                break;
        }
    }
    // The closing offset makes starts_[end] valid for end == text().size(). Raw needs this so that
    // Raw(0, size) returns every byte after the mark.
    starts_.push_back(bytes_.size());
}

std::string_view EncodedText::Raw(std::size_t begin, std::size_t end) const {
    // Indexes starts_ by character position, so begin <= end <= text().size() must hold. Raw(i, i)
    // is empty.
    return std::string_view(bytes_).substr(starts_[begin], starts_[end] - starts_[begin]);
}

std::string EncodedText::Encode(std::string_view text) const {
    return EncodeText(text, encoding_);
}

std::string EncodeText(std::string_view text, TextEncoding encoding) {
    // Code-page text is already in ANSI form, so it is returned byte for byte.
    if (encoding == TextEncoding::Ansi) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() * 2);
    for (char byte : text) {
        const char32_t character = CharacterOf(static_cast<unsigned char>(byte));
        switch (encoding) {
            case TextEncoding::Utf8:
                AppendUtf8(out, character);
                break;
            case TextEncoding::Utf16LittleEndian:
                // Each character fits in one UTF-16 unit, so two bytes are written in the file's
                // byte order.
                out += static_cast<char>(character & 0xFF);
                out += static_cast<char>(character >> 8);
                break;
            case TextEncoding::Utf16BigEndian:
                out += static_cast<char>(character >> 8);
                out += static_cast<char>(character & 0xFF);
                break;
            case TextEncoding::Ansi:
                break;
        }
    }
    return out;
}

}  // namespace standin
