// GetPrivateProfileIntA, GetPrivateProfileStringA and WritePrivateProfileStringA over
// ProfileDocument, with the platform's buffer and default rules.
//
// Files that are not profile files of a sane size (over SmallFileLimit) or that cannot be
// read give every read its default, and every write to them is refused: replacing a file
// we could not read would destroy whatever it holds.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/system/last_error.h"
#include "platform/linux/system/profile_document.h"
#include "platform/linux/system/small_file.h"
#include "platform/linux/system/system_state.h"
#include "platform/linux/system/windows_directory.h"
#include "platform/platform.h"

namespace {

using standin::ProfileDocument;

ProfileDocument ReadProfile(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        return ProfileDocument();
    }
    standin::SmallFile file = standin::ReadSmallFile(standin::ResolveProfilePath(fileName));
    if (file.status != standin::SmallFileStatus::Read) {
        return ProfileDocument();
    }
    return ProfileDocument(file.bytes);
}

// A value this run was given replaces the file's for reads; the file itself is untouched.
std::optional<std::string> ReadValue(const ProfileDocument& document, LPCSTR section, LPCSTR key, LPCSTR fileName) {
    if (fileName && *fileName) {
        if (std::optional<std::string> value = standin::System().profileOverrides.Find(fileName, section, key)) {
            return value;
        }
    }
    return document.Value(section, key);
}

// Copies `text` into the caller's buffer, cut to size - 1 characters; returns the count copied.
DWORD CopyText(std::string_view text, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

// Names one after the other, each zero-terminated, the list ended by a second zero. When the
// list does not fit, the last name that fits is cut, two zeros end it and the result is size - 2.
DWORD CopyNameList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) {
        return 0;
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty()) {
            buffer[1] = '\0';
        }
        return static_cast<DWORD>(list.size());
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// A value in matching double or single quotes is given without them.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool IsDigitOf(char c, unsigned base, unsigned& digit) {
    if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
        return false;
    }
    return true;
}

// Blanks, one sign, decimal or 0x hex digits up to the first other character. Arithmetic
// wraps at 32 bits, as the platform's does, instead of overflowing.
UINT ParseProfileInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    std::uint32_t value = 0;
    unsigned digit = 0;
    for (; i < text.size() && IsDigitOf(text[i], base, digit); ++i) {
        value = value * base + digit;
    }
    return negative ? static_cast<UINT>(0u - value) : static_cast<UINT>(value);
}

// A write that could not be done: the caller learns why from GetLastError, and the person
// running the program from one line on stderr that names the file.
BOOL RefuseWrite(const standin::WriteFailure& failure) {
    std::fprintf(stderr, "glimmerkins: the profile file was not written: %s\n", failure.reason.c_str());
    SetLastError(standin::PlatformErrorOf(failure.errorNumber));
    return FALSE;
}

}  // namespace

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    if (!section || !key) {
        return static_cast<UINT>(defaultValue);
    }
    std::optional<std::string> value = ReadValue(ReadProfile(fileName), section, key, fileName);
    // A missing key and a key without a value both give the default; a value without
    // digits gives 0.
    if (!value || Unquote(*value).empty()) {
        return static_cast<UINT>(defaultValue);
    }
    return ParseProfileInteger(Unquote(*value));
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                      LPCSTR fileName) {
    ProfileDocument document = ReadProfile(fileName);
    if (!section) {
        return CopyNameList(document.SectionNames(), buffer, size);
    }
    if (!key) {
        return CopyNameList(document.KeyNames(section), buffer, size);
    }
    if (std::optional<std::string> value = ReadValue(document, section, key, fileName)) {
        return CopyText(Unquote(*value), buffer, size);
    }
    // The default is given without its trailing blanks.
    std::string_view fallback = defaultValue ? defaultValue : "";
    fallback = fallback.substr(0, fallback.find_last_not_of(' ') + 1);
    return CopyText(fallback, buffer, size);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    // All three missing asks the platform to flush its cache; it answers FALSE. There is
    // no cache here: every write reaches the disk before it returns.
    if (!section || !fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::filesystem::path path = standin::ResolveProfilePath(fileName);
    standin::SmallFile file = standin::ReadSmallFile(path);
    if (file.status != standin::SmallFileStatus::Read && file.status != standin::SmallFileStatus::Missing) {
        return RefuseWrite({file.errorNumber, path.string() + " " + file.reason});
    }
    ProfileDocument document(file.bytes);
    if (!key) {
        document.DeleteSection(section);
    } else if (!value) {
        document.DeleteKey(section, key);
    } else if (!document.SetValue(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string bytes = document.Bytes();
    if (bytes == file.bytes && (file.status == standin::SmallFileStatus::Read || bytes.empty())) {
        return TRUE;  // nothing to change; a deletion does not create a file
    }
    standin::WriteFailure failure;
    // Only the Windows directory is made on demand; a directory the caller named must exist.
    const bool inWindowsDirectory = std::string_view(fileName).find_first_of("/\\") == std::string_view::npos;
    if (inWindowsDirectory && !standin::EnsureWindowsDirectory(failure)) {
        return RefuseWrite(failure);
    }
    if (!standin::ReplaceFileContents(path, bytes, 0644, false, failure)) {
        return RefuseWrite(failure);
    }
    return TRUE;
}
