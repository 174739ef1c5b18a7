/*
 * Reads and writes a registry kept as a REGEDIT4-style text file, or its UTF-16 form, in the
 * Windows directory. RegistryDocument holds the file as logical lines, each keeping its own bytes,
 * so Bytes writes untouched lines back exactly and encodes only edited or added ones. Reads go
 * through LoadRegistryFile and Key, which replays a key's value lines in file order, so later
 * lines and deletions win. A damaged or unreadable file stops the process on a read and refuses a
 * write. WriteRegistryValue loads the file, edits it with SetValue and replaces the whole file.
 */
#include "platform/linux/system/registry_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/linux/system/ansi_code_page.h"
#include "platform/linux/system/process.h"
#include "platform/linux/system/profile_document.h"
#include "platform/linux/system/small_file.h"
#include "platform/linux/system/windows_directory.h"

namespace standin {
namespace {

// Either header, compared without regard to ASCII case, must be the first line that is neither
// blank nor a ; comment.
constexpr std::string_view Header = "REGEDIT4";
// The header of the platform's UTF-16 export form, whose string data is UTF-16 too.
constexpr std::string_view UnicodeHeader = "Windows Registry Editor Version 5.00";
// Key paths without an HKEY_ root are placed under this one.
constexpr std::string_view CurrentUser = "HKEY_CURRENT_USER";
constexpr DWORD RegExpandSz = 2;
constexpr DWORD RegMultiSz = 7;

// The prefix is compared without regard to case, so "DWORD:" and "Hex(" match the lowercase forms.
bool StartsWithName(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

// The logical content of a line: without its line end and, for a continued line, with
// every "\" + line break joined away.
std::string Content(std::string_view text) {
    std::string joined;
    std::size_t start = 0;
    // Only a piece that is followed by a line break can continue. For example, a piece ending
    // "hex:01,\" followed by CRLF and then "  02" joins to "hex:01,  02"; HexList later trims the
    // blanks around each item.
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

// Gives -1 for any character that is not a hex digit, which HexNumber turns into a failed parse.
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
    // A backslash takes the next character literally, so \x gives x, and a backslash as the final
    // character is kept as it is. Without a closing quote there is no result, and at is left at
    // the end of the text.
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
    // Each digit shifts the number left by four bits. An empty string gives 0, so every caller
    // rules out empty digits first.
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
    // An empty or all-blank list is a valid empty value. Each comma-separated item must be one or
    // two hex digits, so "1,ff" gives 01 ff, while "100", a trailing comma or ",," fails the whole
    // line.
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

// These are the types whose data is held as UTF-16 in the wide file form.
bool IsStringType(DWORD type) {
    return type == REG_SZ || type == RegExpandSz || type == RegMultiSz;
}

// String data as the UTF-16 export form holds it, and back as the code page's bytes.
std::vector<std::uint8_t> WideBytes(std::span<const std::uint8_t> data) {
    const std::string wide = EncodeText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                        TextEncoding::Utf16LittleEndian);
    return std::vector<std::uint8_t>(wide.begin(), wide.end());
}

std::vector<std::uint8_t> NarrowBytes(const std::vector<std::uint8_t>& data) {
    std::u16string units;
    // Pairs are read low byte first whatever the file's own encoding, and an odd trailing byte is
    // dropped.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    }
    const std::string narrow = Utf16ToAnsi(units);
    return std::vector<std::uint8_t>(narrow.begin(), narrow.end());
}

// "name"=data or @=data. `deletes` is set for "name"=-. With `wideStrings` the hex data of
// string types is UTF-16 and is given as the code page's bytes.
bool ParseValueLine(std::string_view line, std::string& name, RegistryValue& value, bool& deletes, bool wideStrings) {
    // The name is either @, which gives the empty name of the default value, or a quoted string.
    // Blanks may stand before and after the '='.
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
    // Only a bare - deletes the value; the constructor then marks the entry with a name that
    // starts with a NUL.
    if (rest == "-") {
        deletes = true;
        return true;
    }
    if (rest.starts_with('"')) {
        std::size_t end = 0;
        std::optional<std::string> text = Quoted(rest, end);
        // Anything but blanks after the closing quote fails the line. The stored REG_SZ gets one
        // closing zero byte, so "ab" becomes 61 62 00.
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
        // One to eight hex digits are accepted and stored low byte first: dword:00000102 gives 02
        // 01 00 00.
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
        // close == 4 is hex(): with no digits, and close > 12 means more than eight digits, so the
        // type always fits in 32 bits; hex(b): gives type 11.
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
    // In a UTF-16 file, hex data of string types is narrowed to the code page; other types, and
    // all types in narrow files, keep their bytes as written.
    value.data = wideStrings && IsStringType(value.type) ? NarrowBytes(*bytes) : std::move(*bytes);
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

// A line break would split the line, and a NUL ends what the reader takes from a line, so neither
// can go inside a quoted text.
bool Writable(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string FormatValueLine(const std::string& name, DWORD type, std::span<const std::uint8_t> data, bool wideStrings) {
    std::string line = name.empty() ? std::string("@") : QuotedText(name);
    line += '=';
    // A REG_DWORD whose size is not 4 falls through to the hex(...) form, so its bytes are kept as
    // they are.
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
    // REG_BINARY uses the short hex: form; every other type is named in hex, as in hex(7): for
    // RegMultiSz.
    char prefix[24];
    if (type == REG_BINARY) {
        std::snprintf(prefix, sizeof prefix, "hex:");
    } else {
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
    }
    line += prefix;
    std::vector<std::uint8_t> wide;
    // In a UTF-16 file, string data is widened before it is printed, which NarrowBytes undoes on
    // read. wide must outlive the loop because data now points into it.
    if (wideStrings && IsStringType(type)) {
        wide = WideBytes(data);
        data = wide;
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        char byte[4];
        // Bytes are printed as two lowercase hex digits, separated by commas without blanks, all
        // on one line.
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
    // A path without an HKEY_ root is relative to HKEY_CURRENT_USER: "Software\X" becomes
    // "HKEY_CURRENT_USER\Software\X", and an empty path becomes the root itself.
    if (!StartsWithName(path, "HKEY_")) {
        return std::string(CurrentUser) + (path.empty() ? "" : "\\") + std::string(path);
    }
    return std::string(path);
}

// Splits the decoded text into logical lines, keeps each line's file bytes, and marks key and
// value lines. Only the first problem is recorded, with the number of the logical line's first
// physical line. Every line is kept, damaged or not.
RegistryDocument::RegistryDocument(std::string_view bytes) {
    const EncodedText file(bytes);
    mark_ = file.mark();
    encoding_ = file.encoding();
    const std::string& text = file.text();
    bool seenHeader = false;
    bool blank = true;
    std::string currentKey;
    std::size_t start = 0;
    std::size_t lineNumber = 1;
    auto damaged = [&](std::size_t line, const std::string& what) {
        if (problem_.empty()) {
            problem_ = "line " + std::to_string(line) + ": " + what;
        }
    };
    while (start < text.size()) {
        // A logical line runs on while a value line's text ends in a backslash.
        std::size_t end = start;
        bool firstPiece = true;
        bool valueLine = false;
        std::size_t pieces = 0;
        // Only a line starting with a quote or @ can continue, so a key or comment line ending in
        // a backslash stays a single line.
        for (;;) {
            std::size_t newline = text.find('\n', end);
            // Each piece keeps its line end, so entry.text holds the exact text including its
            // breaks, and pieces counts the physical lines used for the next line number.
            std::size_t stop = newline == std::string::npos ? text.size() : newline + 1;
            std::string_view piece = std::string_view(text).substr(end, stop - end);
            ++pieces;
            if (firstPiece) {
                std::string_view lead = SkipBlanks(piece);
                valueLine = lead.starts_with('"') || lead.starts_with('@');
                firstPiece = false;
            }
            end = stop;
            std::string_view trimmed = piece.substr(0, piece.find_last_not_of(" \t\r\n") + 1);
            if (!valueLine || newline == std::string::npos || trimmed.empty() || trimmed.back() != '\\') {
                break;
            }
        }
        Entry entry;
        entry.text = text.substr(start, end - start);
        // stored holds the file's own bytes for this range, which Bytes writes back unchanged
        // until an edit replaces the entry.
        entry.stored = std::string(file.Raw(start, end));
        const std::size_t entryLine = lineNumber;
        lineNumber += pieces;
        start = end;

        std::string content = Content(entry.text);
        std::string_view meaning = content;
        // A NUL ends what the line means, but the bytes after it stay in the entry's text and
        // stored bytes.
        meaning = meaning.substr(0, meaning.find('\0'));
        meaning = TrimBlanks(meaning);
        if (!meaning.empty() && !meaning.starts_with(';')) {
            const bool header = SameName(meaning, Header) || SameName(meaning, UnicodeHeader);
            // Blank lines and ; comments may come before the header. Any other first meaningful
            // line is recorded as damage, and so is a header line that comes later.
            if (!seenHeader && blank) {
                seenHeader = header;
                if (!header) {
                    damaged(entryLine, "the file does not start with REGEDIT4 or " + std::string(UnicodeHeader));
                }
            } else if (header) {
                damaged(entryLine, "a second header line");
            }
            blank = false;
            if (header) {
                // nothing more to read on the header line
            } else if (meaning.starts_with('[')) {
                std::size_t close = meaning.rfind(']');
                if (close == std::string_view::npos || close + 1 != meaning.size()) {
                    damaged(entryLine, "a key line without its closing ]");
                }
                // Without a closing ], the rest of the line is still taken as the path once the
                // problem has been recorded.
                std::string_view path = meaning.substr(1, close == std::string_view::npos ? close : close - 1);
                entry.isKey = true;
                // A [-path] line gets an empty keyPath, so Key never counts it as a key, and value
                // lines under it are kept but never read.
                entry.keyPath = path.starts_with('-') ? std::string() : NormaliseKeyPath(std::string(path));
                currentKey = entry.keyPath;
            } else {
                bool deletes = false;
                if (!ParseValueLine(meaning, entry.name, entry.value, deletes, WideStrings())) {
                    damaged(entryLine,
                            "a line that is neither a key nor a value: " + std::string(meaning.substr(0, 60)));
                } else if (!currentKey.empty()) {
                    entry.isValue = true;
                    entry.keyPath = currentKey;
                    if (deletes) {
                        entry.value.type = REG_NONE;
                        entry.value.data.clear();
                        entry.name.insert(0, 1, '\0');  // marks a deletion; no real name holds a NUL
                    }
                } else if (entries_.empty() || !HasKeyBefore()) {
                    damaged(entryLine, "a value before the first key");
                }
            }
        }
        entries_.push_back(std::move(entry));
    }
    hasHeader_ = seenHeader;
}

bool RegistryDocument::HasKeyBefore() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.isKey; });
}

bool RegistryDocument::WideStrings() const {
    return encoding_ == TextEncoding::Utf16LittleEndian || encoding_ == TextEncoding::Utf16BigEndian;
}

// The key exists if it is HKEY_CURRENT_USER, is named by a key line, or is a prefix of one, so
// [HKEY_CURRENT_USER\A\B] alone makes ...\A exist. Values from every section with the path merge
// in file order: a later line overwrites an earlier one, and a deletion erases it.
RegistryKeySnapshot RegistryDocument::Key(const std::string& keyPath) const {
    RegistryKeySnapshot snapshot;
    if (!valid()) {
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
    // Paths and names holding line breaks or NUL, and paths holding [ or ], are refused, because
    // they would not read back as the same key or name.
    if (!valid() || !Writable(path) || path.find_first_of("[]") != std::string::npos || !Writable(name)) {
        return false;
    }
    Entry line;
    line.text = FormatValueLine(name, type, data, WideStrings());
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
    // append keeps stored in step with text, so an entry with its file bytes is still written back
    // exactly, followed by the encoded addition.
    auto append = [this](Entry& entry, std::string_view more) {
        entry.text += more;
        if (entry.stored) {
            // Half a UTF-16 character at the end is made whole, so what follows stays aligned.
            if (WideStrings() && entry.stored->size() % 2 != 0) {
                *entry.stored += '\0';
            }
            *entry.stored += EncodeText(more, encoding_);
        }
    };
    // Makes sure the line that the new one follows ends in a line break, so the insertion starts a
    // line of its own.
    auto endsLine = [&](Entry& entry) {
        if (!entry.text.ends_with('\n')) {
            append(entry, "\r\n");
        }
        // A last line ending in a continuation would swallow the next one; a blank line ends it.
        std::string_view text = entry.text;
        text = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
        std::string_view lead = SkipBlanks(text);
        if ((lead.starts_with('"') || lead.starts_with('@')) && text.ends_with('\\')) {
            append(entry, "\r\n");
        }
    };
    // The later of two values is the one that counts, so that is the one to change; after a
    // deletion of the value a new line is needed.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        Entry& entry = entries_[i];
        if (!entry.isValue || !SameName(entry.keyPath, path)) {
            continue;
        }
        // Scanning backwards, a deletion of this name met first means every earlier line is
        // already undone, so the new value goes in as a new line.
        if (entry.name.starts_with('\0') && SameName(std::string_view(entry.name).substr(1), name)) {
            break;
        }
        if (SameName(entry.name, name)) {
            // The value keeps the spelling of its name, as a key keeps its own.
            line.text = FormatValueLine(entry.name, type, data, WideStrings());
            line.name = entry.name;
            // The replaced line keeps its own line end, which is CRLF, LF, or none for a last
            // line. The new entry has no stored bytes, so it is encoded anew.
            std::string ending = entry.text.ends_with("\r\n") ? "\r\n" : entry.text.ends_with('\n') ? "\n" : "";
            line.text += ending;
            entry = std::move(line);
            return true;
        }
    }
    // A newly added value line always ends in CRLF.
    line.text += "\r\n";
    // A new value goes after the last value of the key's last section.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i].isKey && SameName(entries_[i].keyPath, path)) {
            std::size_t after = i;
            // after moves to the last value line of the section, so blank and comment lines after
            // it stay after the new value. With no values, after stays on the key line itself.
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
    // The header is put in front of the existing lines, in the form that matches the file's
    // encoding.
    if (!hasHeader_) {
        entries_.insert(entries_.begin(), plainLine(std::string(WideStrings() ? UnicodeHeader : Header) + "\r\n"));
        hasHeader_ = true;
    }
    // entries_ cannot be empty here, because either the file had lines or the header was just
    // inserted. A blank line separates the new section from a preceding line that has content.
    endsLine(entries_.back());
    if (!TrimBlanks(Content(entries_.back().text)).empty()) {
        entries_.push_back(plainLine("\r\n"));
    }
    Entry key;
    // The new section is written with the normalised path: "Software\X" becomes
    // [HKEY_CURRENT_USER\Software\X].
    key.text = "[" + path + "]\r\n";
    key.isKey = true;
    key.keyPath = path;
    entries_.push_back(std::move(key));
    entries_.push_back(std::move(line));
    return true;
}

// Untouched entries give back their stored bytes; new or replaced ones are encoded in the file's
// encoding. All of them follow the original byte-order mark.
std::string RegistryDocument::Bytes() const {
    std::string bytes = mark_;
    for (const Entry& entry : entries_) {
        bytes += entry.stored ? *entry.stored : EncodeText(entry.text, encoding_);
    }
    return bytes;
}

std::filesystem::path RegistryFilePath() {
    return WindowsDirectory() / "registry.reg";
}

namespace {

// The registry file as a document, or why it cannot be read ("" with no document when
// there is no file: an empty registry).
std::optional<RegistryDocument> LoadRegistryFile(std::string& problem) {
    // A missing file reads as an empty document, so the first write creates the file with a
    // header.
    const std::filesystem::path path = RegistryFilePath();
    SmallFile file = ReadSmallFile(path);
    if (file.status == SmallFileStatus::Missing) {
        return RegistryDocument("");
    }
    if (file.status != SmallFileStatus::Read) {
        problem = path.string() + " " + file.reason;
        return std::nullopt;
    }
    RegistryDocument document(file.bytes);
    // A file that parsed with a problem is not used at all; the caller chooses whether to stop or
    // to refuse the write.
    if (!document.valid()) {
        problem = path.string() + ": " + document.problem();
        return std::nullopt;
    }
    return document;
}

// Stderr is flushed before the process ends so the message reaches the person running it.
[[noreturn]] void StopOnDamagedRegistry(const std::string& problem) {
    std::fprintf(stderr,
                 "glimmerkins: the registry file cannot be read: %s\n"
                 "glimmerkins: nothing was started, since the settings it holds (the saver password among them) "
                 "cannot be known; mend or remove the file\n",
                 problem.c_str());
    std::fflush(stderr);
    EndProcessAtOnce(RegistryDamagedStatus);
}

}  // namespace

// Each call reads and parses the whole file again. It returns only when the file is missing or
// parses without a problem.
RegistryKeySnapshot ReadRegistryKey(const std::string& keyPath) {
    std::string problem;
    std::optional<RegistryDocument> document = LoadRegistryFile(problem);
    if (!document) {
        StopOnDamagedRegistry(problem);
    }
    return document->Key(keyPath);
}

// Lowercases ASCII letters only, which gives the map key that makes value names match without
// regard to case; the code page's other letters stay as they are.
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

// Unlike a read, a damaged or unreadable file does not stop the process: the write is refused and
// error says why. Otherwise the whole file is replaced with mode 0600.
bool WriteRegistryValue(const std::string& keyPath, const std::string& name, DWORD type,
                        std::span<const std::uint8_t> data, std::string& error) {
    std::string problem;
    std::optional<RegistryDocument> document = LoadRegistryFile(problem);
    if (!document) {
        error = "the registry file cannot be read, so it is left as it is: " + problem;
        return false;
    }
    if (!document->SetValue(keyPath, name, type, data)) {
        error = "the key path or value name cannot be written to the registry file";
        return false;
    }
    WriteFailure failure;
    // The Windows directory is made, if it is missing, before the file is replaced.
    if (!EnsureWindowsDirectory(failure) ||
        !ReplaceFileContents(RegistryFilePath(), document->Bytes(), 0600, true, failure)) {
        error = failure.reason;
        return false;
    }
    return true;
}

}  // namespace standin
