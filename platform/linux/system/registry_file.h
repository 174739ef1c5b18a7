// The registry as a text file, `registry.reg` in the Windows directory, in the platform's
// export formats: REGEDIT4 in the code page, or "Windows Registry Editor Version 5.00" in
// UTF-16 with a byte-order mark (whose hex string data is UTF-16 too):
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Control Panel\Desktop]
//   "ScreenSaveUsePassword"=dword:00000001
//   "Name"="text"        "Blob"=hex:01,02        "Other"=hex(7):41,00,00
//
// Read as the platform would after importing it: keys are matched without regard to case,
// and when a value is given twice the later one counts. A file that exists but cannot be
// read whole (no header line, a line that is neither key nor value, not a regular file,
// too large, unreadable) is damaged: it is never overwritten, and a program that asks for
// a value in it is stopped, since the value it would miss may be what locks the screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/system/encoded_text.h"
#include "platform/platform.h"

namespace standin {

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> data;
};

std::filesystem::path RegistryFilePath();

// Key paths are written from the root, "HKEY_CURRENT_USER\Control Panel\Desktop"; a path
// that does not start with "HKEY_" is taken as below HKEY_CURRENT_USER. A value name ""
// is the key's default value ("@" in the file).

// Sets one value, creating the file, key or value as needed and keeping every other line
// of the file as it was. The file is replaced in one step and gets mode 0600, since it may
// hold what protects the screen. False, with `error` saying why, leaves the file unchanged.
bool WriteRegistryValue(const std::string& keyPath, const std::string& name, DWORD type,
                        std::span<const std::uint8_t> data, std::string& error);
// Reads stop the process (a message naming the file and line on stderr, exit status
// RegistryDamagedStatus) when the file is damaged.
std::optional<RegistryValue> ReadRegistryValue(const std::string& keyPath, const std::string& name);
constexpr int RegistryDamagedStatus = 2;

// The name a value is held under in a snapshot: names are compared without regard to case.
std::string ValueKey(std::string_view name);

// What the stand-in's registry functions see: whether the key exists (it has its own
// section or one below it) and its values by lower-cased name.
struct RegistryKeySnapshot {
    bool exists = false;
    std::map<std::string, RegistryValue> values;
};
RegistryKeySnapshot ReadRegistryKey(const std::string& keyPath);

// Parsing and writing the format, open to tests and the fuzzer.
class RegistryDocument {
public:
    explicit RegistryDocument(std::string_view bytes);
    bool valid() const { return problem_.empty(); }
    // What makes the file unreadable, "line N: ..."; empty when it is readable.
    const std::string& problem() const { return problem_; }
    RegistryKeySnapshot Key(const std::string& keyPath) const;
    // False when the path or name cannot be written in the format.
    bool SetValue(const std::string& keyPath, const std::string& name, DWORD type, std::span<const std::uint8_t> data);
    std::string Bytes() const;

private:
    struct Entry {
        std::string text;  // the logical line in the code page, continuation lines and line ends included
        std::optional<std::string> stored;  // the file's own bytes of it, until an edit
        bool isKey = false;                 // a "[...]" line
        bool isValue = false;               // a value line that parsed
        std::string keyPath;                // for a key line: its path; "" for a deletion "[-...]"
        std::string name;                   // for a value line
        RegistryValue value;
    };
    bool HasKeyBefore() const;
    bool WideStrings() const;

    std::vector<Entry> entries_;
    std::string problem_;
    bool hasHeader_ = false;
    std::string mark_;
    TextEncoding encoding_ = TextEncoding::Ansi;
};

std::string NormaliseKeyPath(const std::string& keyPath);

}  // namespace standin
