// One profile ("INI") file held as its lines, so that an edit changes only the lines it
// must and every other byte of the file comes back out as it went in. Files in UTF-8 or
// UTF-16 with a byte-order mark are read as the code page's text and stay in their form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/system/encoded_text.h"

namespace standin {

class ProfileDocument {
public:
    // Any bytes are accepted: junk, NUL bytes, CR, LF or CRLF line ends, a missing final
    // newline. A NUL ends what a line means but not what is kept of it.
    explicit ProfileDocument(std::string_view bytes = {});

    // The value of `key` in the first section named `section` (the one reads see), trimmed
    // of blanks, quotes still on; none when the section or the key is missing, or when the
    // first line naming the key is its name alone (a key without a value).
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Section names in file order, a section given twice listed twice; key names of the first
    // matching section likewise.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Edits; each returns false when the names or the value cannot be written without
    // changing what the file means (line breaks, a "]" in a section name, "=" in a key).
    // An existing key keeps its spelling and line end; a new key goes after the last key of
    // its section, a new section at the end of the file, each line ending as the line
    // before it does (CRLF in a new file).
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Remove every line of the key in the first matching section / every section of that
    // name with all its lines. Nothing missing is an error.
    void DeleteKey(std::string_view section, std::string_view key);
    void DeleteSection(std::string_view section);

    std::string Bytes() const;

private:
    // NameAlone: a line that is a key's name with no "=" (a key without a value).
    enum class Kind { Blank, Comment, Section, Key, NameAlone, Other };
    struct Line {
        std::string text;    // the line in the code page, without its line end
        std::string ending;  // "\r\n", "\n", "\r" or "" for a last line without one
        // The file's own bytes of `text`, until an edit changes it.
        std::optional<std::string> stored;
        Kind kind = Kind::Other;
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed
    };

    static Line Analyse(std::string text, std::string ending);
    // Whether the line stands for `key`: a key line or the key's name alone.
    static bool NamesKey(const Line& line, std::string_view key);
    // The line end a line put in at `at` takes: that of the nearest line before it that has one.
    std::string EndingFor(std::size_t at) const;
    // Index of the first section line with that name, or npos.
    std::size_t FindSection(std::string_view section) const;
    // One past the last line belonging to the section that starts at `header`.
    std::size_t SectionEnd(std::size_t header) const;
    void InsertLine(std::size_t at, std::string text);

    std::vector<Line> lines_;
    std::string mark_;  // the byte-order mark the file started with
    TextEncoding encoding_ = TextEncoding::Ansi;
};

// Letters compared without regard to case (ASCII; the code page's other letters as bytes).
bool SameName(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view text);

}  // namespace standin
