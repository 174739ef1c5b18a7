// The two resource readers against good inputs, damaged inputs and hostile trees.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pe_fixture.h"
#include "platform/linux/resources/resource_index.h"

namespace {

using standin::ReadPeResources;
using standin::ReadResourceFile;

// Four resources: a string block and three bitmaps, two of which share id 111 under languages
// 0x409 and 0x407.
std::vector<fixture::Resource> SampleResources() {
    return {{6, 1, 0x409, fixture::StringBlock({u"", u"one"})},
            {2, 111, 0x409, {1, 2, 3, 4, 5}},
            {2, 111, 0x407, {9}},
            {2, 112, 0x409, {6, 7}}};
}

// True when inner lies within outer's bytes; an empty span is accepted whatever its data pointer.
bool SpanInside(std::span<const std::uint8_t> inner, const std::vector<std::uint8_t>& outer) {
    return inner.empty() ||
           (inner.data() >= outer.data() && inner.data() + inner.size() <= outer.data() + outer.size());
}

TEST(ResourceReaders, PeTreeOfBothImageKindsIsIndexedByTypeIdAndFirstLanguage) {
    for (bool pe32 : {false, true}) {
        SCOPED_TRACE(pe32 ? "PE32" : "PE32+");
        // The flag selects PE32 when true and PE32+ when false, so both optional header layouts
        // are read.
        const std::vector<std::uint8_t> image = fixture::BuildImage(fixture::BuildTree(SampleResources()), pe32);
        std::string error;
        auto index = ReadPeResources(image, error);
        ASSERT_TRUE(index) << error;
        // All four entries are kept, including both languages of id 111.
        EXPECT_EQ(index->Entries().size(), 4u);
        // Within one id the languages come in ascending order: 0x407 before 0x409.
        auto picture = index->Find(2, 111);
        ASSERT_EQ(picture.size(), 1u);
        EXPECT_EQ(picture[0], 9);
        // Bitmap 112 has a single language and returns its two bytes.
        EXPECT_EQ(index->Find(2, 112).size(), 2u);
        EXPECT_TRUE(index->Find(2, 113).empty());
        // Type 5 with id 111 is absent, so a lookup must match type and id together.
        EXPECT_TRUE(index->Find(5, 111).empty());
    }
}

TEST(ResourceReaders, CompiledScriptIsReadWithAllItsResources) {
    // Reads the compiled resource script from the build directory; each listed type and id must be
    // present and every entry must carry language 0x409.
    std::ifstream file(GLIMMERKINS_BINARY_DIR "/glimmerkins.res", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto index = ReadResourceFile(bytes, error);
    ASSERT_TRUE(index) << error;
    for (auto [type, id] : {std::pair{2, 108},
                            {2, 109},
                            {2, 110},
                            {2, 133},
                            {5, 2003},
                            {5, 107},
                            {240, 2003},
                            {6, 1},
                            {6, 63},
                            {6, 64}}) {
        EXPECT_FALSE(index->Find(std::uint16_t(type), std::uint16_t(id)).empty()) << type << "/" << id;
    }
    for (const standin::ResourceEntry& entry : index->Entries()) {
        EXPECT_EQ(entry.language, 0x409) << entry.type << "/" << entry.id;
    }
    // Dialog initialisation data: control 1021, message 0x0403, one zero byte, then the end word.
    const std::vector<std::uint8_t> init(index->Find(240, 2003).begin(), index->Find(240, 2003).end());
    // The bytes FD 03 are 0x03FD = 1021 in little-endian order; 1, 0, 0, 0 is the 32-bit length 1
    // that precedes the single zero byte, giving 2 + 2 + 4 + 1 + 2 = 11 bytes.
    EXPECT_EQ(init, (std::vector<std::uint8_t>{0xFD, 0x03, 0x03, 0x04, 1, 0, 0, 0, 0, 0, 0}));
}

// Every prefix of a good file is either refused or read without pointing past the prefix; run
// under the address sanitizer this also proves that nothing is read beyond it.
TEST(ResourceReaders, EveryTruncationIsRefusedOrStaysInside) {
    const std::vector<std::uint8_t> image = fixture::BuildImage(fixture::BuildTree(SampleResources()));
    std::ifstream file(GLIMMERKINS_BINARY_DIR "/glimmerkins.res", std::ios::binary);
    std::vector<std::uint8_t> res((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The .res file is cut to at most 4096 bytes so the loop below stays short.
    res.resize(std::min<std::size_t>(res.size(), 4096));  // the headers and the start of the first picture
    // Every length from 0 up to one short of the whole image is tried; a refused PE prefix must
    // also explain itself in error.
    for (std::size_t length = 0; length < image.size(); ++length) {
        std::vector<std::uint8_t> prefix(image.begin(), image.begin() + long(length));
        std::string error;
        auto index = ReadPeResources(prefix, error);
        if (index) {
            for (const auto& entry : index->Entries()) {
                ASSERT_TRUE(SpanInside(entry.bytes, prefix)) << "PE prefix " << length;
            }
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    // For .res prefixes only the bounds of what is read are checked; refusals need no error text.
    for (std::size_t length = 0; length < res.size(); ++length) {
        std::vector<std::uint8_t> prefix(res.begin(), res.begin() + long(length));
        std::string error;
        if (auto index = ReadResourceFile(prefix, error)) {
            for (const auto& entry : index->Entries()) {
                ASSERT_TRUE(SpanInside(entry.bytes, prefix)) << ".res prefix " << length;
            }
        }
    }
}

TEST(ResourceReaders, DamagedImagesAreRefused) {
    const std::vector<std::uint8_t> tree = fixture::BuildTree(SampleResources());
    // 0x44 is where the COFF header starts, 20 bytes before the optional header; 112 bytes of
    // PE32+ fields and 16 data directories of 8 bytes follow, giving 0x148.
    const std::size_t section = 0x44 + 20 + 112 + 16 * 8;  // the section header of a PE32+ fixture
    const std::size_t root = fixture::SectionFileOffset;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"no MZ", [](auto& b) { b[0] = 'X'; }},
        {"header offset past the end", [](auto& b) { fixture::Put32(b, 0x3C, 0x7FFFFFF0); }},
        {"no PE signature", [](auto& b) { b[0x41] = 'X'; }},
        {"unknown optional header", [](auto& b) { fixture::Put16(b, 0x44 + 20, 0x107); }},
        {"optional header past the end", [](auto& b) { fixture::Put16(b, 0x44 + 16, 0xFFFF); }},
        {"section table past the end", [](auto& b) { fixture::Put16(b, 0x44 + 2, 0xFFFF); }},
        {"resource address in no section", [](auto& b) { fixture::Put32(b, 0x44 + 20 + 112 + 16, 0x9000); }},
        {"absurd entry count", [root](auto& b) { fixture::Put16(b, root + 14, 0xFFFF); }},
        {"subdirectory outside the section", [root](auto& b) { fixture::Put32(b, root + 20, 0x8FFFFFF0); }},
        {"type entry pointing at data", [root](auto& b) { fixture::Put32(b, root + 20, 0x10); }},
        {"directory pointing back at the root", [root](auto& b) { fixture::Put32(b, root + 20, 0x80000000); }},
        {"data beyond the section",
         [section](auto& b) {
             // Offset 16 of a section header is the raw data size.
             fixture::Put32(b, section + 16, 0x40);  // raw data cut to the directories only
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image = fixture::BuildImage(tree);
        c.damage(image);
        std::string error;
        EXPECT_FALSE(ReadPeResources(image, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Three levels of directories whose entries all point at the same next directory: small on
// disk, but 200^3 paths to walk. The walk gives up instead of running for minutes.
TEST(ResourceReaders, SharedDirectoriesCannotMakeTheWalkExplode) {
    constexpr std::uint32_t N = 200;
    // Each directory is 16 + 8 * 200 = 1616 bytes; the tree adds one 16-byte data entry and 4
    // bytes of data after the three directories.
    const std::uint32_t dirSize = 16 + 8 * N;
    std::vector<std::uint8_t> tree(3 * dirSize + 16 + 4, 0);
    for (std::uint32_t level = 0; level < 3; ++level) {
        const std::uint32_t at = level * dirSize;
        fixture::Put16(tree, at + 14, N);
        for (std::uint32_t i = 0; i < N; ++i) {
            fixture::Put32(tree, at + 16 + 8 * i, i + 1);
            // Levels 0 and 1 point every entry at the next level with the high bit set, and level
            // 2 points every entry at the one data entry, giving 200^3 = 8000000 leaves.
            fixture::Put32(tree, at + 20 + 8 * i, level < 2 ? (0x80000000u | ((level + 1) * dirSize)) : 3 * dirSize);
        }
    }
    // The data entry holds the data's address inside the section, just past its own 16 bytes, and
    // a size of 4.
    fixture::Put32(tree, 3 * dirSize, fixture::SectionAddress + 3 * dirSize + 16);
    fixture::Put32(tree, 3 * dirSize + 4, 4);
    std::string error;
    EXPECT_FALSE(ReadPeResources(fixture::BuildImage(tree), error));
    // The refusal must name the cause: the error text contains "too many".
    EXPECT_NE(error.find("too many"), std::string::npos) << error;
}

TEST(ResourceReaders, DamagedResourceFilesAreRefused) {
    // A minimal entry: data 2 bytes, header 32, type 0xFFFF 6, name 0xFFFF 1, 16 bytes of fields.
    std::vector<std::uint8_t> good(32 + 4, 0);
    fixture::Put32(good, 0, 2);
    fixture::Put32(good, 4, 32);
    // 0x0006FFFF stores 0xFFFF and then 6 in little-endian order, marking a numbered type rather
    // than a name; the same holds for name 1 at offset 12.
    fixture::Put32(good, 8, 0x0006FFFF);
    fixture::Put32(good, 12, 0x0001FFFF);
    std::string error;
    ASSERT_TRUE(ReadResourceFile(good, error)) << error;
    // The two data bytes come back as string block 1 of type 6.
    ASSERT_EQ(ReadResourceFile(good, error)->Find(6, 1).size(), 2u);

    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"header smaller than its fields", [](auto& b) { fixture::Put32(b, 4, 20); }},
        {"header past the end", [](auto& b) { fixture::Put32(b, 4, 0xFFFFFFF0); }},
        {"data past the end", [](auto& b) { fixture::Put32(b, 0, 0xFFFFFFF0); }},
        {"unterminated type text",
         [](auto& b) {
             // Filling from offset 8 to the header's end with 'A' leaves the type text with no
             // terminating zero inside the header.
             for (std::size_t i = 8; i < 32; i += 2) {
                 fixture::Put16(b, i, 'A');
             }
         }},
        {"stray bytes after the last entry", [](auto& b) { b.resize(b.size() + 5, 0); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(ReadResourceFile(bytes, error)) << c.name;
    }
}

}  // namespace
