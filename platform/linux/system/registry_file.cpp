#include "platform/linux/system/registry_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/linux/system/profile_document.h"
#include "platform/linux/system/small_file.h"
#include "platform/linux/system/windows_directory.h"

namespace standin {
namespace {

constexpr std::string_view Header = "REGEDIT4";
constexpr std::string_view CurrentUser = "HKEY_CURRENT_USER";

bool StartsWithName(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

// The logical content of a line: without its line end and, for a continued line, with
// every "\" + line break joined away.
std::string Content(std::string_view text) {
    std::string joined;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t newline = text.find('\n', start);
        std::string_view piece = text.substr(start, newline == std::string_view::npos ? newline : newline - start);
        if (!piece.empty() && piece.back() == '\r') {
            piece.remove_suffix(1);
        }
        std::string_view trimmed = piece.substr(0, piece.find_last_not_of(" \t") + 1);
        if (newline != std::string_view::npos && !trimmed.empty() && trimmed.back() == '\\') {
            trimmed.remove_suffix(1);
            piece = trimmed;
        }
        joined.append(piece);
        if (newline == std::string_view::npos) {
            break;
        }
        start = newline + 1;
    }
    return joined;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A quoted text starting at text[at] == '"', with \\ and \" escapes; at moves past it.
std::optional<std::string> Quoted(std::string_view text, std::size_t& at) {
    std::string result;
    for (++at; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            ++at;
            return result;
        }
        if (c == '\\' && at + 1 < text.size()) {
            c = text[++at];
        }
        result += c;
    }
    return std::nullopt;
}

std::string_view SkipBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Hex digits as a number; callers bound the length, so it cannot overflow.
std::optional<std::uint32_t> HexNumber(std::string_view digits) {
    std::uint32_t number = 0;
    for (char c : digits) {
        int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        number = number * 16 + static_cast<std::uint32_t>(digit);
    }
    return number;
}

std::optional<std::vector<std::uint8_t>> HexList(std::string_view list) {
    std::vector<std::uint8_t> bytes;
    list = TrimBlanks(list);
    if (list.empty()) {
        return bytes;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        std::string_view item = TrimBlanks(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (item.empty() || item.size() > 2) {
            return std::nullopt;
        }
        std::optional<std::uint32_t> value = HexNumber(item);
        if (!value) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(*value));
        if (comma == std::string_view::npos) {
            return bytes;
        }
        start = comma + 1;
    }
}

// "name"=data or @=data. `deletes` is set for "name"=-.
bool ParseValueLine(std::string_view line, std::string& name, RegistryValue& value, bool& deletes) {
    line = SkipBlanks(line);
    std::size_t at = 0;
    if (line.starts_with('@')) {
        name.clear();
        at = 1;
    } else if (line.starts_with('"')) {
        std::optional<std::string> quoted = Quoted(line, at);
        if (!quoted) {
            return false;
        }
        name = *quoted;
    } else {
        return false;
    }
    std::string_view rest = SkipBlanks(line.substr(at));
    if (!rest.starts_with('=')) {
        return false;
    }
    rest = TrimBlanks(rest.substr(1));
    deletes = false;
    if (rest == "-") {
        deletes = true;
        return true;
    }
    if (rest.starts_with('"')) {
        std::size_t end = 0;
        std::optional<std::string> text = Quoted(rest, end);
        if (!text || !TrimBlanks(rest.substr(end)).empty()) {
            return false;
        }
        value.type = REG_SZ;
        value.data.assign(text->begin(), text->end());
        value.data.push_back(0);
        return true;
    }
    if (StartsWithName(rest, "dword:")) {
        std::string_view digits = rest.substr(6);
        if (digits.empty() || digits.size() > 8) {
            return false;
        }
        std::optional<std::uint32_t> parsed = HexNumber(digits);
        if (!parsed) {
            return false;
        }
        const std::uint32_t number = *parsed;
        value.type = REG_DWORD;
        value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                      static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
        return true;
    }
    if (StartsWithName(rest, "hex:")) {
        value.type = REG_BINARY;
        rest.remove_prefix(4);
    } else if (StartsWithName(rest, "hex(")) {
        std::size_t close = rest.find("):");
        if (close == std::string_view::npos || close == 4 || close > 12) {
            return false;
        }
        std::optional<std::uint32_t> type = HexNumber(rest.substr(4, close - 4));
        if (!type) {
            return false;
        }
        value.type = *type;
        rest.remove_prefix(close + 2);
    } else {
        return false;
    }
    std::optional<std::vector<std::uint8_t>> bytes = HexList(rest);
    if (!bytes) {
        return false;
    }
    value.data = std::move(*bytes);
    return true;
}

std::string QuotedText(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

bool Writable(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string FormatValueLine(const std::string& name, DWORD type, std::span<const std::uint8_t> data) {
    std::string line = name.empty() ? std::string("@") : QuotedText(name);
    line += '=';
    if (type == REG_DWORD && data.size() == 4) {
        char digits[16];
        std::snprintf(
            digits, sizeof digits, "dword:%08x",
            static_cast<unsigned>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned>(data[3]) << 24));
        return line + digits;
    }
    // A text goes in quotes when it reads back the same: one closing zero, no line breaks.
    if (type == REG_SZ && !data.empty() && data.back() == 0) {
        std::string_view text(reinterpret_cast<const char*>(data.data()), data.size() - 1);
        if (Writable(text)) {
            return line + QuotedText(text);
        }
    }
    char prefix[24];
    if (type == REG_BINARY) {
        std::snprintf(prefix, sizeof prefix, "hex:");
    } else {
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
    }
    line += prefix;
    for (std::size_t i = 0; i < data.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
        line += byte;
    }
    return line;
}

}  // namespace

std::string NormaliseKeyPath(const std::string& keyPath) {
    // Blanks and trailing backslashes come off together until neither is left, so that a
    // path reads back the same once written as a section line (which is trimmed too).
    std::string_view path = keyPath;
    for (std::size_t before = path.size() + 1; path.size() != before;) {
        before = path.size();
        path = TrimBlanks(path);
        while (!path.empty() && path.back() == '\\') {
            path.remove_suffix(1);
        }
    }
    if (!StartsWithName(path, "HKEY_")) {
        return std::string(CurrentUser) + (path.empty() ? "" : "\\") + std::string(path);
    }
    return std::string(path);
}

RegistryDocument::RegistryDocument(std::string_view bytes) {
    bool seenHeader = false;
    bool blank = true;
    std::string currentKey;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // A logical line runs on while a value line's text ends in a backslash.
        std::size_t end = start;
        bool firstPiece = true;
        bool valueLine = false;
        for (;;) {
            std::size_t newline = bytes.find('\n', end);
            std::size_t stop = newline == std::string_view::npos ? bytes.size() : newline + 1;
            std::string_view piece = bytes.substr(end, stop - end);
            if (firstPiece) {
                std::string_view lead = SkipBlanks(piece);
                valueLine = lead.starts_with('"') || lead.starts_with('@');
                firstPiece = false;
            }
            end = stop;
            std::string_view trimmed = piece.substr(0, piece.find_last_not_of(" \t\r\n") + 1);
            if (!valueLine || newline == std::string_view::npos || trimmed.empty() || trimmed.back() != '\\') {
                break;
            }
        }
        Entry entry;
        entry.text = std::string(bytes.substr(start, end - start));
        start = end;

        std::string content = Content(entry.text);
        std::string_view meaning = content;
        meaning = meaning.substr(0, meaning.find('\0'));
        if (entries_.empty() && meaning.starts_with("\xEF\xBB\xBF")) {
            meaning.remove_prefix(3);
        }
        meaning = TrimBlanks(meaning);
        if (!meaning.empty() && !meaning.starts_with(';')) {
            if (!seenHeader && blank) {
                seenHeader = SameName(meaning, Header);
            }
            blank = false;
            if (meaning.starts_with('[')) {
                std::size_t close = meaning.rfind(']');
                std::string_view path = meaning.substr(1, close == std::string_view::npos ? close : close - 1);
                entry.isKey = true;
                entry.keyPath = path.starts_with('-') ? std::string() : NormaliseKeyPath(std::string(path));
                currentKey = entry.keyPath;
            } else if (!currentKey.empty()) {
                bool deletes = false;
                if (ParseValueLine(meaning, entry.name, entry.value, deletes)) {
                    entry.isValue = true;
                    entry.keyPath = currentKey;
                    if (deletes) {
                        entry.value.type = REG_NONE;
                        entry.value.data.clear();
                        entry.name.insert(0, 1, '\0');  // marks a deletion; no real name holds a NUL
                    }
                }
            }
        }
        entries_.push_back(std::move(entry));
    }
    hasHeader_ = seenHeader;
    valid_ = seenHeader || blank;
}

RegistryKeySnapshot RegistryDocument::Key(const std::string& keyPath) const {
    RegistryKeySnapshot snapshot;
    if (!valid_) {
        return snapshot;
    }
    const std::string path = NormaliseKeyPath(keyPath);
    snapshot.exists = SameName(path, CurrentUser);
    for (const Entry& entry : entries_) {
        if (entry.isKey && !entry.keyPath.empty()) {
            if (SameName(entry.keyPath, path) ||
                (entry.keyPath.size() > path.size() && entry.keyPath[path.size()] == '\\' &&
                 SameName(std::string_view(entry.keyPath).substr(0, path.size()), path))) {
                snapshot.exists = true;
            }
        }
        if (entry.isValue && SameName(entry.keyPath, path)) {
            if (!entry.name.empty() && entry.name.front() == '\0') {
                snapshot.values.erase(ValueKey(entry.name.substr(1)));
            } else {
                snapshot.values[ValueKey(entry.name)] = entry.value;
            }
        }
    }
    return snapshot;
}

bool RegistryDocument::SetValue(const std::string& keyPath, const std::string& name, DWORD type,
                                std::span<const std::uint8_t> data) {
    const std::string path = NormaliseKeyPath(keyPath);
    if (!valid_ || !Writable(path) || path.find_first_of("[]") != std::string::npos || !Writable(name)) {
        return false;
    }
    Entry line;
    line.text = FormatValueLine(name, type, data);
    line.isValue = true;
    line.keyPath = path;
    line.name = name;
    line.value.type = type;
    line.value.data.assign(data.begin(), data.end());

    auto plainLine = [](std::string text) {
        Entry entry;
        entry.text = std::move(text);
        return entry;
    };
    auto endsLine = [](Entry& entry) {
        if (!entry.text.ends_with('\n')) {
            entry.text += "\r\n";
        }
        // A last line ending in a continuation would swallow the next one; a blank line ends it.
        std::string_view text = entry.text;
        text = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
        std::string_view lead = SkipBlanks(text);
        if ((lead.starts_with('"') || lead.starts_with('@')) && text.ends_with('\\')) {
            entry.text += "\r\n";
        }
    };
    // The later of two values is the one that counts, so that is the one to change; after a
    // deletion of the value a new line is needed.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        Entry& entry = entries_[i];
        if (!entry.isValue || !SameName(entry.keyPath, path)) {
            continue;
        }
        if (entry.name.starts_with('\0') && SameName(std::string_view(entry.name).substr(1), name)) {
            break;
        }
        if (SameName(entry.name, name)) {
            // The value keeps the spelling of its name, as a key keeps its own.
            line.text = FormatValueLine(entry.name, type, data);
            line.name = entry.name;
            std::string ending = entry.text.ends_with("\r\n") ? "\r\n" : entry.text.ends_with('\n') ? "\n" : "";
            line.text += ending;
            entry = std::move(line);
            return true;
        }
    }
    line.text += "\r\n";
    // A new value goes after the last value of the key's last section.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i].isKey && SameName(entries_[i].keyPath, path)) {
            std::size_t after = i;
            for (std::size_t j = i + 1; j < entries_.size() && !entries_[j].isKey; ++j) {
                if (entries_[j].isValue) {
                    after = j;
                }
            }
            endsLine(entries_[after]);
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(after + 1), std::move(line));
            return true;
        }
    }
    if (!hasHeader_) {
        entries_.insert(entries_.begin(), plainLine(std::string(Header) + "\r\n"));
        hasHeader_ = true;
    }
    endsLine(entries_.back());
    if (!TrimBlanks(Content(entries_.back().text)).empty()) {
        entries_.push_back(plainLine("\r\n"));
    }
    Entry key;
    key.text = "[" + path + "]\r\n";
    key.isKey = true;
    key.keyPath = path;
    entries_.push_back(std::move(key));
    entries_.push_back(std::move(line));
    return true;
}

std::string RegistryDocument::Bytes() const {
    std::string bytes;
    for (const Entry& entry : entries_) {
        bytes += entry.text;
    }
    return bytes;
}

std::filesystem::path RegistryFilePath() {
    return WindowsDirectory() / "registry.reg";
}

RegistryKeySnapshot ReadRegistryKey(const std::string& keyPath) {
    SmallFile file = ReadSmallFile(RegistryFilePath());
    if (file.status != SmallFileStatus::Read) {
        RegistryKeySnapshot snapshot;
        snapshot.exists = SameName(NormaliseKeyPath(keyPath), CurrentUser);
        return snapshot;
    }
    return RegistryDocument(file.bytes).Key(keyPath);
}

std::string ValueKey(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower;
}

std::optional<RegistryValue> ReadRegistryValue(const std::string& keyPath, const std::string& name) {
    RegistryKeySnapshot key = ReadRegistryKey(keyPath);
    auto found = key.values.find(ValueKey(name));
    if (found == key.values.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool WriteRegistryValue(const std::string& keyPath, const std::string& name, DWORD type,
                        std::span<const std::uint8_t> data, std::string& error) {
    const std::filesystem::path path = RegistryFilePath();
    SmallFile file = ReadSmallFile(path);
    if (file.status == SmallFileStatus::Unreadable || file.status == SmallFileStatus::TooLarge) {
        error = path.string() + (file.status == SmallFileStatus::TooLarge ? " is too large" : " cannot be read") +
                "; it is left as it is";
        return false;
    }
    RegistryDocument document(file.bytes);
    if (!document.valid()) {
        error = path.string() + " is not a REGEDIT4 file; it is left as it is";
        return false;
    }
    if (!document.SetValue(keyPath, name, type, data)) {
        error = "the key path or value name cannot be written to the registry file";
        return false;
    }
    return EnsureWindowsDirectory(error) && ReplaceFileContents(path, document.Bytes(), 0600, true, error);
}

}  // namespace standin
