/*
 * Keeps a list of values that override profile keys, matched by resolved file path, section and
 * key. Set changes the value of a matching entry or appends a new one, so each triple is held at
 * most once, and Find returns that entry's value. Both pass the name through ResolveProfilePath,
 * so entries are compared by the resolved path, not by the caller's spelling.
 */
#include "platform/linux/system/profile_overrides.h"

#include <algorithm>

#include "platform/linux/system/windows_directory.h"

namespace standin {

namespace {

// Only ASCII letters are folded; all other bytes must match exactly. The four-iterator std::equal
// also requires equal lengths, so a prefix never matches.
bool SameIgnoringCase(const std::string& left, const std::string& right) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace

void ProfileOverrides::Set(const std::string& fileName, const std::string& section, const std::string& key,
                           const std::string& value) {
    const std::filesystem::path file = ResolveProfilePath(fileName);
    for (Entry& entry : entries_) {
        if (entry.file == file && SameIgnoringCase(entry.section, section) && SameIgnoringCase(entry.key, key)) {
            entry.value = value;
            return;
        }
    }
    entries_.push_back(Entry{file, section, key, value});
}

std::optional<std::string> ProfileOverrides::Find(const std::string& fileName, const std::string& section,
                                                  const std::string& key) const {
    // With no entries the file name is never resolved, so reads pay nothing when no settings were
    // given.
    if (entries_.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path file = ResolveProfilePath(fileName);
    for (const Entry& entry : entries_) {
        if (entry.file == file && SameIgnoringCase(entry.section, section) && SameIgnoringCase(entry.key, key)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

}  // namespace standin
