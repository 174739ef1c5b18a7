/*
 * Splits a profile file's decoded text into lines, sorts each line into a kind (blank, comment,
 * section header, key, name alone or other), and serves reads, writes and deletions on those
 * lines. Bytes puts the file back together from the byte-order mark and the lines. A line read
 * from the file keeps its raw bytes, so untouched lines come back byte for byte. A line built by
 * Analyse has no raw bytes and is encoded again from its text. Names match case-insensitively for
 * ASCII letters only, and lookups use the first matching section and the first matching key in it.
 */
#include "platform/linux/system/profile_document.h"

#include <algorithm>

namespace standin {
namespace {

// The newline is left out because lines are already split at CR and LF before anything is trimmed.
constexpr std::string_view Blanks = " \t\r\v\f";
constexpr std::size_t npos = std::string::npos;

// Only ASCII letters fold, so bytes of other characters must match exactly.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// SetValue refuses any text this finds, because a CR or LF would split the written line into
// several.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Empty or all-blank text gives an empty view; "  a b \t" gives "a b".
std::string_view TrimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

// The mark and encoding are kept so that Bytes writes the file back in the form it was read.
ProfileDocument::ProfileDocument(std::string_view bytes) {
    const EncodedText file(bytes);
    mark_ = file.mark();
    encoding_ = file.encoding();
    const std::string& text = file.text();
    // CR LF, LF and a CR alone each end a line, as the platform reads them.
    std::size_t start = 0;
    // A file that ends with a line break gives no trailing empty line; a last line without a break
    // gets an empty ending.
    while (start < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", start);
        std::size_t next = text.size();
        std::string ending;
        if (stop == std::string::npos) {
            stop = text.size();
        } else if (text.compare(stop, 2, "\r\n") == 0) {
            ending = "\r\n";
            next = stop + 2;
        } else {
            ending = text.substr(stop, 1);
            next = stop + 1;
        }
        Line line = Analyse(text.substr(start, stop - start), std::move(ending));
        // The raw bytes are what Bytes writes for this line for as long as the line is unchanged.
        line.stored = std::string(file.Raw(start, stop));
        lines_.push_back(std::move(line));
        start = next;
    }
}

ProfileDocument::Line ProfileDocument::Analyse(std::string text, std::string ending) {
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    std::string_view meaning = line.text;
    // What follows a NUL byte is junk to a reader of C strings, as it would be to the platform.
    meaning = meaning.substr(0, meaning.find('\0'));
    meaning = TrimBlanks(meaning);
    std::size_t close = meaning.rfind(']');
    if (meaning.empty()) {
        line.kind = Kind::Blank;
    } else if (meaning.front() == ';') {
        line.kind = Kind::Comment;
    } else if (meaning.front() == '[' && close != std::string_view::npos) {
        // The name runs to the last "]"; without one the line is no section.
        line.kind = Kind::Section;
        // "[ Desktop ] x]" gives the name "Desktop ] x".
        line.name = TrimBlanks(meaning.substr(1, close - 1));
    } else if (std::size_t equals = meaning.find('='); equals != std::string_view::npos && equals > 0) {
        line.kind = Kind::Key;
        line.name = TrimBlanks(meaning.substr(0, equals));
        line.value = TrimBlanks(meaning.substr(equals + 1));
    } else if (meaning.front() != '[' && meaning.find('=') == std::string_view::npos) {
        // A name alone is that key without a value: a read finds it (and so not a later line of
        // the same name) and gets its default; a write gives it the value in its place.
        line.kind = Kind::NameAlone;
        line.name = meaning;
    } else {
        line.kind = Kind::Other;
    }
    return line;
}

// A name alone matches too, so it hides later lines of that name and is the line that gets
// replaced or deleted.
bool ProfileDocument::NamesKey(const Line& line, std::string_view key) {
    return (line.kind == Kind::Key || line.kind == Kind::NameAlone) && SameName(line.name, key);
}

// Only the first section of a name is found; Value, KeyNames and SetValue never see a later one.
std::size_t ProfileDocument::FindSection(std::string_view section) const {
    section = TrimBlanks(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section)) {
            return i;
        }
    }
    return npos;
}

// The result is the index of the next header, or lines_.size(); lines before the first header
// belong to no section.
std::size_t ProfileDocument::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) {
        ++i;
    }
    return i;
}

std::optional<std::string> ProfileDocument::Value(std::string_view section, std::string_view key) const {
    std::size_t header = FindSection(section);
    if (header == npos) {
        return std::nullopt;
    }
    key = TrimBlanks(key);
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (NamesKey(lines_[i], key)) {
            // A name alone reads the same as a missing key, so the caller falls back to its
            // default.
            if (lines_[i].kind == Kind::NameAlone) {
                return std::nullopt;
            }
            return lines_[i].value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind == Kind::Section) {
            names.push_back(line.name);
        }
    }
    return names;
}

// Lines with a name alone are not listed, and duplicate keys are listed as often as they occur.
std::vector<std::string> ProfileDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    std::size_t header = FindSection(section);
    if (header == npos) {
        return names;
    }
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key) {
            names.push_back(lines_[i].name);
        }
    }
    return names;
}

// Reusing the nearest earlier ending keeps an LF file in LF; with no earlier ending the line gets
// CR LF.
std::string ProfileDocument::EndingFor(std::size_t at) const {
    for (std::size_t i = at; i-- > 0;) {
        if (!lines_[i].ending.empty()) {
            return lines_[i].ending;
        }
    }
    return "\r\n";
}

void ProfileDocument::InsertLine(std::size_t at, std::string text) {
    std::string ending = EndingFor(at);
    // The line before the new one must end, or the two would run together.
    if (at > 0 && lines_[at - 1].ending.empty()) {
        Line& before = lines_[at - 1];
        before.ending = ending;
        // Half a UTF-16 character at the end is made whole, so what follows stays aligned.
        const bool wide = encoding_ == TextEncoding::Utf16LittleEndian || encoding_ == TextEncoding::Utf16BigEndian;
        // An odd count of stored bytes is padded with one NUL byte.
        if (wide && before.stored && before.stored->size() % 2 != 0) {
            *before.stored += '\0';
        }
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Analyse(std::move(text), std::move(ending)));
}

bool ProfileDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    // Names that would read back as something else, or text that would start new lines.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos || key.front() == '[' ||
        key.front() == ';' || section.find('\0') != std::string_view::npos ||
        key.find('\0') != std::string_view::npos || value.find('\0') != std::string_view::npos) {
        return false;
    }
    // The value is not trimmed here, but Analyse trims it when the line is read back.
    std::string line = std::string(key) + "=" + std::string(value);
    std::size_t header = FindSection(section);
    if (header == npos) {
        // A missing section is added at the end of the file, header first, then the key.
        InsertLine(lines_.size(), "[" + std::string(section) + "]");
        InsertLine(lines_.size(), std::move(line));
        return true;
    }
    std::size_t end = SectionEnd(header);
    std::size_t lastKey = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (NamesKey(lines_[i], key)) {
            Line& existing = lines_[i];
            // The line keeps its own spelling of the name and its ending: setting "delay" over
            // "Delay=1" gives "Delay=5". A name alone becomes a key.
            existing = Analyse(existing.name + "=" + std::string(value), std::move(existing.ending));
            return true;
        }
        if (lines_[i].kind == Kind::Key || lines_[i].kind == Kind::NameAlone) {
            lastKey = i;
        }
    }
    // The new key goes after the section's last key, so blank lines and comments that close the
    // section stay below it. In a section with no keys it goes right after the header.
    InsertLine(lastKey + 1, std::move(line));
    return true;
}

void ProfileDocument::DeleteKey(std::string_view section, std::string_view key) {
    std::size_t header = FindSection(section);
    if (header == npos) {
        return;
    }
    key = TrimBlanks(key);
    std::size_t end = SectionEnd(header);
    auto first = lines_.begin() + static_cast<std::ptrdiff_t>(header + 1);
    auto last = lines_.begin() + static_cast<std::ptrdiff_t>(end);
    // Every line naming the key in the first matching section goes, duplicates and names alone
    // included.
    lines_.erase(std::remove_if(first, last, [&](const Line& line) { return NamesKey(line, key); }), last);
}

void ProfileDocument::DeleteSection(std::string_view section) {
    // The section is looked up again after each erase because the indices shift; this removes
    // every section of that name.
    for (std::size_t header = FindSection(section); header != npos; header = FindSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    }
}

// The mark is written once, ahead of all lines.
std::string ProfileDocument::Bytes() const {
    std::string bytes = mark_;
    for (const Line& line : lines_) {
        bytes += line.stored ? *line.stored : EncodeText(line.text, encoding_);
        bytes += EncodeText(line.ending, encoding_);
    }
    return bytes;
}

}  // namespace standin
