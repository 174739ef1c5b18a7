// The resources of one module, read from either of the two forms they come in: the compiled
// resource file (.res, a run of self-describing entries) that the executable carries, and the
// resource section of a PE file (a three-level directory tree: type, then name, then language).
// Both readers check every offset and count against the bytes they were given: a truncated or
// malformed input gives a failure result, never a read outside the input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace standin {

// One resource with a numeric type and a numeric id. Resources named by text are not indexed:
// the system names every resource it reads by number.
struct ResourceEntry {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::uint16_t language = 0;
    std::span<const std::uint8_t> bytes;  // points into the input the index was read from
};

class ResourceIndex {
public:
    void Add(const ResourceEntry& entry) { entries_.push_back(entry); }
    // The resource in the first language listed for it; empty when there is none.
    std::span<const std::uint8_t> Find(std::uint16_t type, std::uint16_t id) const;
    const std::vector<ResourceEntry>& Entries() const { return entries_; }

private:
    std::vector<ResourceEntry> entries_;
};

// Reads a compiled resource file. On failure `error` says what was wrong.
std::optional<ResourceIndex> ReadResourceFile(std::span<const std::uint8_t> bytes, std::string& error);

// Reads the resource section of a PE32 or PE32+ image file (as it lies on disk). A valid image
// without a resource section gives an empty index.
std::optional<ResourceIndex> ReadPeResources(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace standin
