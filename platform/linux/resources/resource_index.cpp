/*
 * Turns a module's resource bytes into a ResourceIndex of numbered entries whose spans point into
 * the input, so those bytes must outlive the index. ReadResourceFile walks a .res file entry by
 * entry, reading the type and name fields with ReadResNameField. ReadPeResources reads the PE
 * headers, builds a list of sections that maps image addresses to file offsets, then has
 * DirectoryWalker descend the resource tree and add one entry per language leaf. Every read goes
 * through ByteView, so a bad offset becomes a failure with a reason in `error` rather than a read
 * past the bytes.
 */
#include "platform/linux/resources/resource_index.h"

#include <algorithm>

namespace standin {
namespace {

// Little-endian reads that refuse to leave the bytes they were given.
class ByteView {
public:
    explicit ByteView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t Size() const { return bytes_.size(); }
    // Checking offset first and then comparing length with what remains cannot overflow: with 10
    // bytes, offset 8 and length 2 fits, offset 8 and length 3 does not, and offset 11 fails
    // whatever the length.
    bool Fits(std::uint64_t offset, std::uint64_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    bool U16(std::uint64_t offset, std::uint16_t& value) const {
        if (!Fits(offset, 2)) {
            return false;
        }
        value = std::uint16_t(bytes_[offset] | (bytes_[offset + 1] << 8));
        return true;
    }
    bool U32(std::uint64_t offset, std::uint32_t& value) const {
        std::uint16_t low = 0, high = 0;
        if (!U16(offset, low) || !U16(offset + 2, high)) {
            return false;
        }
        value = std::uint32_t(low) | (std::uint32_t(high) << 16);
        return true;
    }
    std::span<const std::uint8_t> Slice(std::uint64_t offset, std::uint64_t length) const {
        return bytes_.subspan(std::size_t(offset), std::size_t(length));
    }

private:
    std::span<const std::uint8_t> bytes_;
};

std::optional<ResourceIndex> Fail(std::string& error, const char* reason) {
    error = reason;
    return std::nullopt;
}

// A type or name field of a .res entry header: 0xFFFF and a 16-bit number, or a zero-ended
// UTF-16 text. `offset` moves past the field.
bool ReadResNameField(const ByteView& header, std::uint64_t& offset, bool& isNumber, std::uint16_t& number) {
    std::uint16_t first = 0;
    if (!header.U16(offset, first)) {
        return false;
    }
    if (first == 0xFFFF) {
        isNumber = true;
        offset += 2;
        return header.U16(offset, number) && (offset += 2, true);
    }
    isNumber = false;
    for (std::uint16_t unit = first; unit != 0;) {
        offset += 2;
        if (!header.U16(offset, unit)) {
            return false;
        }
    }
    offset += 2;
    return true;
}

}  // namespace

// Linear search in insertion order that ignores language, so when several languages share a type
// and id, the first one added wins.
std::span<const std::uint8_t> ResourceIndex::Find(std::uint16_t type, std::uint16_t id) const {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const ResourceEntry& e) { return e.type == type && e.id == id; });
    return found == entries_.end() ? std::span<const std::uint8_t>{} : found->bytes;
}

std::optional<ResourceIndex> ReadResourceFile(std::span<const std::uint8_t> bytes, std::string& error) {
    const ByteView file(bytes);
    ResourceIndex index;
    // Smallest header: the two sizes, numeric type and name, then the 16 bytes of version,
    // flags, language and characteristics.
    constexpr std::uint32_t MinimumHeader = 8 + 4 + 4 + 16;
    std::uint64_t position = 0;
    while (position < file.Size()) {
        std::uint32_t dataSize = 0, headerSize = 0;
        if (!file.U32(position, dataSize) || !file.U32(position + 4, headerSize)) {
            return Fail(error, "resource file: truncated entry header");
        }
        // The header must hold at least the numeric minimum and lie wholly inside the file; its
        // fields are then read through a view limited to the header, so a name cannot run into the
        // data.
        if (headerSize < MinimumHeader || !file.Fits(position, headerSize)) {
            return Fail(error, "resource file: entry header of impossible size");
        }
        const ByteView header(file.Slice(position, headerSize));
        std::uint64_t field = 8;
        bool typeIsNumber = false, nameIsNumber = false;
        std::uint16_t type = 0, id = 0;
        if (!ReadResNameField(header, field, typeIsNumber, type) ||
            !ReadResNameField(header, field, nameIsNumber, id)) {
            return Fail(error, "resource file: type or name runs past its header");
        }
        // The fixed fields start on a 4-byte boundary after the names; with two numeric fields
        // `field` is already 16, while text names ending at 18 are rounded up to 20.
        field = (field + 3) & ~std::uint64_t(3);
        std::uint16_t language = 0;
        // The language sits six bytes into the 16-byte block of fixed fields.
        if (!header.Fits(field, 16) || !header.U16(field + 6, language)) {
            return Fail(error, "resource file: header too short for its fields");
        }
        if (!file.Fits(position + headerSize, dataSize)) {
            return Fail(error, "resource file: data runs past the end of the file");
        }
        // The leading empty entry (type 0, name 0) only marks the file format.
        if (typeIsNumber && nameIsNumber && !(type == 0 && id == 0)) {
            index.Add({type, id, language, file.Slice(position + headerSize, dataSize)});
        }
        // The next entry also starts on a 4-byte boundary: header 32 and data 5 at position 0 give
        // 37, rounded up to 40. A position at or past the end ends the loop.
        position = (position + headerSize + dataSize + 3) & ~std::uint64_t(3);
    }
    return index;
}

namespace {

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint64_t fileOffset = 0;
    std::uint64_t fileLength = 0;  // raw data actually present in the file
};

// Where an address of the loaded image lies in the file, and how many bytes follow it there.
bool MapAddress(const std::vector<Section>& sections, std::uint32_t address, std::uint64_t& offset,
                std::uint64_t& available) {
    for (const Section& s : sections) {
        if (address >= s.virtualAddress && std::uint64_t(address) - s.virtualAddress < s.fileLength) {
            offset = s.fileOffset + (address - s.virtualAddress);
            available = s.fileLength - (address - s.virtualAddress);
            return true;
        }
    }
    return false;
}

// Walks the resource directory tree with a fixed depth (type, name, language), so a directory
// that points back at itself cannot loop; the entry budget stops trees whose directories are
// shared so often that walking them would take forever.
class DirectoryWalker {
public:
    DirectoryWalker(const ByteView& file, const ByteView& tree, const std::vector<Section>& sections)
        : file_(file), tree_(tree), sections_(sections) {}

    bool Walk(ResourceIndex& index, std::string& error) { return Directory(0, 0, 0, 0, index, error); }

private:
    static constexpr std::uint32_t Subdirectory = 0x80000000u;
    static constexpr std::uint64_t EntryBudget = 1u << 16;

    // Offsets are relative to the start of the tree view. The entry counts are read at +12 and
    // +14, and the 8-byte entries follow at +16. Level 0 entries give the type, level 1 entries
    // give the id, and level 2 entries give the language of a data leaf.
    bool Directory(std::uint32_t offset, int level, std::uint16_t type, std::uint16_t id, ResourceIndex& index,
                   std::string& error) {
        std::uint16_t named = 0, numbered = 0;
        if (!tree_.U16(std::uint64_t(offset) + 12, named) || !tree_.U16(std::uint64_t(offset) + 14, numbered)) {
            error = "resource section: directory outside the section";
            return false;
        }
        const std::uint64_t count = std::uint64_t(named) + numbered;
        if (!tree_.Fits(std::uint64_t(offset) + 16, count * 8)) {
            error = "resource section: directory entries outside the section";
            return false;
        }
        // The budget counts entries over the whole walk, not per directory, so a tree that reuses
        // one directory many times is still stopped.
        visited_ += count;
        if (visited_ > EntryBudget) {
            error = "resource section: too many directory entries";
            return false;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint32_t name = 0, target = 0;
            // These reads cannot fail, because the whole entry array was checked to fit above.
            tree_.U32(std::uint64_t(offset) + 16 + i * 8, name);
            tree_.U32(std::uint64_t(offset) + 20 + i * 8, target);
            const bool isNumber = (name & Subdirectory) == 0 && name <= 0xFFFF;
            const bool toDirectory = (target & Subdirectory) != 0;
            // Entries at levels 0 and 1 must point to directories and entries at level 2 to data.
            // Any mismatch fails the whole read rather than skipping the entry.
            if (toDirectory != (level < 2)) {
                error = "resource section: directory tree of the wrong depth";
                return false;
            }
            if (level < 2) {
                if (!isNumber) {
                    continue;  // resources named by text are not indexed
                }
                const std::uint16_t number = std::uint16_t(name);
                if (!Directory(target & ~Subdirectory, level + 1, level == 0 ? number : type, level == 1 ? number : id,
                               index, error)) {
                    return false;
                }
            } else if (!Data(target, type, id, std::uint16_t(name), index, error)) {
                return false;
            }
        }
        return true;
    }

    // A data entry holds an image address, not a tree offset, so the bytes are found through the
    // sections and sliced from the whole file; the size must fit within both the section's raw
    // data and the file.
    bool Data(std::uint32_t offset, std::uint16_t type, std::uint16_t id, std::uint16_t language, ResourceIndex& index,
              std::string& error) {
        std::uint32_t address = 0, size = 0;
        if (!tree_.U32(offset, address) || !tree_.U32(std::uint64_t(offset) + 4, size)) {
            error = "resource section: data entry outside the section";
            return false;
        }
        std::uint64_t fileOffset = 0, available = 0;
        if (!MapAddress(sections_, address, fileOffset, available) || size > available ||
            !file_.Fits(fileOffset, size)) {
            error = "resource section: resource data outside the file";
            return false;
        }
        index.Add({type, id, language, file_.Slice(fileOffset, size)});
        return true;
    }

    const ByteView& file_;
    const ByteView& tree_;
    const std::vector<Section>& sections_;
    std::uint64_t visited_ = 0;
};

}  // namespace

std::optional<ResourceIndex> ReadPeResources(std::span<const std::uint8_t> bytes, std::string& error) {
    const ByteView file(bytes);
    std::uint16_t magic = 0;
    std::uint32_t headerOffset = 0, signature = 0;
    // The two signature checks; the headers that follow the signature come after its 4 bytes.
    if (!file.U16(0, magic) || magic != 0x5A4D || !file.U32(0x3C, headerOffset) || !file.U32(headerOffset, signature) ||
        signature != 0x00004550) {
        return Fail(error, "not a PE image file");
    }
    const std::uint64_t coff = std::uint64_t(headerOffset) + 4;
    std::uint16_t sectionCount = 0, optionalSize = 0, optionalMagic = 0;
    if (!file.U16(coff + 2, sectionCount) || !file.U16(coff + 16, optionalSize)) {
        return Fail(error, "PE image: truncated file header");
    }
    const std::uint64_t optional = coff + 20;
    if (!file.Fits(optional, optionalSize) || !file.U16(optional, optionalMagic)) {
        return Fail(error, "PE image: truncated optional header");
    }
    std::uint64_t countField = 0;
    if (optionalMagic == 0x10B) {
        countField = 92;  // PE32
    } else if (optionalMagic == 0x20B) {
        countField = 108;  // PE32+
    } else {
        return Fail(error, "PE image: unknown optional header kind");
    }
    std::uint32_t directoryCount = 0;
    // The data directory count must lie inside the declared optional header, not just inside the
    // file.
    if (countField + 4 > optionalSize || !file.U32(optional + countField, directoryCount)) {
        return Fail(error, "PE image: optional header too short");
    }
    const std::uint64_t sectionTable = optional + optionalSize;
    if (!file.Fits(sectionTable, std::uint64_t(sectionCount) * 40)) {
        return Fail(error, "PE image: section table outside the file");
    }
    std::vector<Section> sections;
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t entry = sectionTable + i * 40;
        std::uint32_t address = 0, rawSize = 0, rawOffset = 0;
        // These reads cannot fail, because the whole section table was checked to fit.
        file.U32(entry + 12, address);
        file.U32(entry + 16, rawSize);
        file.U32(entry + 20, rawOffset);
        Section s{address, rawOffset, 0};
        // A section whose raw data is cut short by the end of the file keeps what is there.
        if (rawOffset < file.Size()) {
            s.fileLength = std::min<std::uint64_t>(rawSize, file.Size() - rawOffset);
        }
        sections.push_back(s);
    }

    ResourceIndex index;
    constexpr std::uint32_t ResourceDirectory = 2;
    // With no more than two data directories there is no resource directory: the result is an
    // empty index, not a failure.
    if (directoryCount <= ResourceDirectory) {
        return index;
    }
    // Directories are 8 bytes each after the count field, and the resource directory is the third
    // one; for PE32 that is 92 + 4 + 16 = 112, which needs an optional header of at least 120
    // bytes.
    const std::uint64_t directoryField = countField + 4 + ResourceDirectory * 8;
    std::uint32_t treeAddress = 0;
    if (directoryField + 8 > optionalSize || !file.U32(optional + directoryField, treeAddress)) {
        return Fail(error, "PE image: data directories outside the optional header");
    }
    if (treeAddress == 0) {
        return index;
    }
    std::uint64_t treeOffset = 0, treeLength = 0;
    if (!MapAddress(sections, treeAddress, treeOffset, treeLength)) {
        return Fail(error, "PE image: resource directory outside every section");
    }
    // The tree view runs from the mapped address to the end of that section's raw data, so
    // directory offsets beyond it fail.
    const ByteView tree(file.Slice(treeOffset, treeLength));
    DirectoryWalker walker(file, tree, sections);
    if (!walker.Walk(index, error)) {
        return std::nullopt;
    }
    return index;
}

}  // namespace standin
