// The registry as a text file, `registry.reg` in the Windows directory, in the platform's
// REGEDIT4 export format:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Control Panel\Desktop]
//   "ScreenSaveUsePassword"=dword:00000001
//   "Name"="text"        "Blob"=hex:01,02        "Other"=hex(7):41,00,00
//
// Read as the platform would after importing it: keys are matched without regard to case,
// and when a value is given twice the later one counts. A file that does not start with
// REGEDIT4, or cannot be read, holds no keys; it is also never overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
std::optional<RegistryValue> ReadRegistryValue(const std::string& keyPath, const std::string& name);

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
    bool valid() const { return valid_; }
    RegistryKeySnapshot Key(const std::string& keyPath) const;
    // False when the path or name cannot be written in the format.
    bool SetValue(const std::string& keyPath, const std::string& name, DWORD type, std::span<const std::uint8_t> data);
    std::string Bytes() const;

private:
    struct Entry {
        std::string text;      // the logical line as stored, continuation lines and line ends included
        bool isKey = false;    // a "[...]" line
        bool isValue = false;  // a value line that parsed
        std::string keyPath;   // for a key line: its path; "" for a deletion "[-...]"
        std::string name;      // for a value line
        RegistryValue value;
    };
    std::vector<Entry> entries_;
    bool valid_ = false;
    bool hasHeader_ = false;
};

std::string NormaliseKeyPath(const std::string& keyPath);

}  // namespace standin
