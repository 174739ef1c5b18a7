#include "platform/linux/system/profile_document.h"

#include <algorithm>

namespace standin {
namespace {

constexpr std::string_view Blanks = " \t\r\v\f";
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string::npos;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view TrimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

ProfileDocument::ProfileDocument(std::string_view bytes) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t newline = bytes.find('\n', start);
        std::string_view text;
        std::string ending;
        if (newline == std::string_view::npos) {
            text = bytes.substr(start);
            start = bytes.size();
        } else {
            text = bytes.substr(start, newline - start);
            ending = "\n";
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                ending = "\r\n";
            }
            start = newline + 1;
        }
        lines_.push_back(Analyse(std::string(text), std::move(ending), lines_.empty()));
    }
}

ProfileDocument::Line ProfileDocument::Analyse(std::string text, std::string ending, bool firstLine) {
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    std::string_view meaning = line.text;
    // What follows a NUL byte is junk to a reader of C strings, as it would be to the platform.
    meaning = meaning.substr(0, meaning.find('\0'));
    if (firstLine && meaning.starts_with(Utf8Mark)) {
        meaning.remove_prefix(Utf8Mark.size());
    }
    meaning = TrimBlanks(meaning);
    if (meaning.empty()) {
        line.kind = Kind::Blank;
    } else if (meaning.front() == ';') {
        line.kind = Kind::Comment;
    } else if (meaning.front() == '[') {
        line.kind = Kind::Section;
        std::string_view name = meaning.substr(1);
        name = name.substr(0, name.find(']'));
        line.name = TrimBlanks(name);
    } else if (std::size_t equals = meaning.find('='); equals != std::string_view::npos && equals > 0) {
        line.kind = Kind::Key;
        line.name = TrimBlanks(meaning.substr(0, equals));
        line.value = TrimBlanks(meaning.substr(equals + 1));
    } else {
        line.kind = Kind::Other;
    }
    return line;
}

std::size_t ProfileDocument::FindSection(std::string_view section) const {
    section = TrimBlanks(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section)) {
            return i;
        }
    }
    return npos;
}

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
        if (lines_[i].kind == Kind::Key && SameName(lines_[i].name, key)) {
            return lines_[i].value;
        }
    }
    return std::nullopt;
}

// Names are listed once, in the case of their first appearance.
static void AddNameOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); })) {
        names.push_back(name);
    }
}

std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Section) {
            continue;
        }
        AddNameOnce(names, line.name);
    }
    return names;
}

std::vector<std::string> ProfileDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    std::size_t header = FindSection(section);
    if (header == npos) {
        return names;
    }
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const Line& line = lines_[i];
        if (line.kind != Kind::Key) {
            continue;
        }
        AddNameOnce(names, line.name);
    }
    return names;
}

void ProfileDocument::InsertLine(std::size_t at, std::string text) {
    // The line before the new one must end, or the two would run together.
    if (at > 0 && lines_[at - 1].ending.empty()) {
        lines_[at - 1].ending = "\r\n";
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Analyse(std::move(text), "\r\n", at == 0));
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
    std::string line = std::string(key) + "=" + std::string(value);
    std::size_t header = FindSection(section);
    if (header == npos) {
        InsertLine(lines_.size(), "[" + std::string(section) + "]");
        InsertLine(lines_.size(), std::move(line));
        return true;
    }
    std::size_t end = SectionEnd(header);
    std::size_t lastKey = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind != Kind::Key) {
            continue;
        }
        if (SameName(lines_[i].name, key)) {
            Line& existing = lines_[i];
            existing = Analyse(existing.name + "=" + std::string(value), std::move(existing.ending), i == 0);
            return true;
        }
        lastKey = i;
    }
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
    lines_.erase(std::remove_if(first, last,
                                [&](const Line& line) { return line.kind == Kind::Key && SameName(line.name, key); }),
                 last);
}

void ProfileDocument::DeleteSection(std::string_view section) {
    for (std::size_t header = FindSection(section); header != npos; header = FindSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    }
}

std::string ProfileDocument::Bytes() const {
    std::string bytes;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

}  // namespace standin
