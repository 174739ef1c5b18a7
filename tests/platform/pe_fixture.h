// Builds small PE image files with a resource section, for the module and resource tests:
// one section ".rsrc" at address 0x1000, raw data at file offset 0x200.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fresh_windows_directory.h"

namespace fixture {

struct Resource {
    std::uint16_t type;
    std::uint16_t id;
    std::uint16_t language;
    std::vector<std::uint8_t> data;
};

constexpr std::uint32_t SectionAddress = 0x1000;
constexpr std::uint32_t SectionFileOffset = 0x200;

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 2) {
        b.resize(at + 2);
    }
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The 40-byte information header of a packed picture; the colour table and pixels follow.
inline std::vector<std::uint8_t> PictureHeader(int width, int height, int bits, std::uint32_t compression,
                                               std::uint32_t sizeImage, std::uint32_t tableEntries) {
    std::vector<std::uint8_t> b(40, 0);
    Put32(b, 0, 40);
    Put32(b, 4, std::uint32_t(width));
    Put32(b, 8, std::uint32_t(height));
    Put16(b, 12, 1);
    Put16(b, 14, std::uint32_t(bits));
    Put32(b, 16, compression);
    Put32(b, 20, sizeImage);
    Put32(b, 32, tableEntries);
    return b;
}

// A picture file: the 14-byte file header (its size field left zero), the information header,
// `tableBytes` of zero colour table and `pixelBytes` of zero pixels.
inline std::vector<std::uint8_t> BmpFile(int width, int height, int bits, std::uint32_t compression,
                                         std::size_t tableBytes, std::size_t pixelBytes) {
    std::vector<std::uint8_t> b(14, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, std::uint32_t(14 + 40 + tableBytes));
    const std::vector<std::uint8_t> header = PictureHeader(width, height, bits, compression, 0, 0);
    b.insert(b.end(), header.begin(), header.end());
    b.resize(b.size() + tableBytes + pixelBytes, 0);
    return b;
}

// The resource directory tree (type, id, language) and the data, laid out as one block whose
// offsets count from its start; data entries hold addresses of the loaded image.
inline std::vector<std::uint8_t> BuildTree(const std::vector<Resource>& resources) {
    std::map<std::uint16_t, std::map<std::uint16_t, std::map<std::uint16_t, const Resource*>>> tree;
    for (const Resource& r : resources) {
        tree[r.type][r.id][r.language] = &r;
    }
    std::vector<std::uint8_t> out;
    // Pass 1: place the directories, then the data entries, then the data.
    std::size_t size = 16 + 8 * tree.size();
    std::map<std::uint16_t, std::size_t> typeDir;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::size_t> nameDir;
    for (auto& [type, names] : tree) {
        typeDir[type] = size;
        size += 16 + 8 * names.size();
    }
    for (auto& [type, names] : tree) {
        for (auto& [id, languages] : names) {
            nameDir[{type, id}] = size;
            size += 16 + 8 * languages.size();
        }
    }
    std::map<const Resource*, std::size_t> dataEntry, dataAt;
    for (const Resource& r : resources) {
        dataEntry[&r] = size;
        size += 16;
    }
    for (const Resource& r : resources) {
        dataAt[&r] = size;
        size += (r.data.size() + 3) & ~std::size_t(3);
    }
    out.assign(size, 0);
    auto directory = [&](std::size_t at, std::size_t count) { Put16(out, at + 14, std::uint32_t(count)); };
    directory(0, tree.size());
    std::size_t i = 0;
    for (auto& [type, names] : tree) {
        Put32(out, 16 + 8 * i, type);
        Put32(out, 20 + 8 * i, 0x80000000u | std::uint32_t(typeDir[type]));
        directory(typeDir[type], names.size());
        std::size_t j = 0;
        for (auto& [id, languages] : names) {
            Put32(out, typeDir[type] + 16 + 8 * j, id);
            Put32(out, typeDir[type] + 20 + 8 * j, 0x80000000u | std::uint32_t(nameDir[{type, id}]));
            directory(nameDir[{type, id}], languages.size());
            std::size_t k = 0;
            for (auto& [language, resource] : languages) {
                Put32(out, nameDir[{type, id}] + 16 + 8 * k, language);
                Put32(out, nameDir[{type, id}] + 20 + 8 * k, std::uint32_t(dataEntry[resource]));
                ++k;
            }
            ++j;
        }
        ++i;
    }
    for (const Resource& r : resources) {
        Put32(out, dataEntry[&r], SectionAddress + std::uint32_t(dataAt[&r]));
        Put32(out, dataEntry[&r] + 4, std::uint32_t(r.data.size()));
        std::memcpy(out.data() + dataAt[&r], r.data.data(), r.data.size());
    }
    return out;
}

// A whole image file around a resource tree block (PE32+ unless `pe32`).
inline std::vector<std::uint8_t> BuildImage(const std::vector<std::uint8_t>& tree, bool pe32 = false) {
    std::vector<std::uint8_t> b(SectionFileOffset, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    Put32(b, 0x40, 0x00004550);
    const std::size_t coff = 0x44;
    Put16(b, coff, pe32 ? 0x14C : 0x8664);
    Put16(b, coff + 2, 1);
    const std::uint32_t optionalSize = pe32 ? 96 + 16 * 8 : 112 + 16 * 8;
    Put16(b, coff + 16, optionalSize);
    const std::size_t optional = coff + 20;
    Put16(b, optional, pe32 ? 0x10B : 0x20B);
    const std::size_t directories = optional + (pe32 ? 96 : 112);
    Put32(b, directories - 4, 16);
    Put32(b, directories + 2 * 8, SectionAddress);
    Put32(b, directories + 2 * 8 + 4, std::uint32_t(tree.size()));
    const std::size_t section = optional + optionalSize;
    std::memcpy(b.data() + section, ".rsrc", 5);
    Put32(b, section + 8, std::uint32_t(tree.size()));
    Put32(b, section + 12, SectionAddress);
    Put32(b, section + 16, std::uint32_t(tree.size()));
    Put32(b, section + 20, SectionFileOffset);
    b.insert(b.end(), tree.begin(), tree.end());
    return b;
}

// A string-table block (16 counted UTF-16 strings) with `texts` at its first places.
inline std::vector<std::uint8_t> StringBlock(const std::vector<std::u16string>& texts) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::u16string text = i < texts.size() ? texts[i] : u"";
        Put16(out, out.size(), std::uint32_t(text.size()));
        for (char16_t unit : text) {
            Put16(out, out.size(), unit);
        }
    }
    return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace fixture
