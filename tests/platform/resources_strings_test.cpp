// LoadStringA over the program's own string table and over a loaded library's.
#include <gtest/gtest.h>

#include <cstring>

#include "pe_fixture.h"
#include "platform/linux/resources/resource_index.h"
#include "platform/platform.h"

namespace {

TEST(LoadString, ProgramStringsAreLoadedWhole) {
    const HINSTANCE self = GetModuleHandleA(nullptr);
    const std::pair<UINT, const char*> table[] = {{1, "Glimmerkins"},
                                                  {1001, "vezodov.ini"},
                                                  {1007, "Glimmerkins ScreenSaver"},
                                                  {1008, "Meet the Glimmerkins"},
                                                  {1017, "Random Blit - Mode 1"},
                                                  {1018, "Bitmap Trails - Mode 2"},
                                                  {1019, "Bitmap Bounce - Mode 3"}};
    for (auto [id, text] : table) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadStringA(self, id, buffer, sizeof buffer), int(std::strlen(text))) << id;
        EXPECT_STREQ(buffer, text);
    }
}

TEST(LoadString, MissingStringsGiveZeroAndAnEmptyText) {
    const HINSTANCE self = GetModuleHandleA(nullptr);
    // 0: first place of a block that exists; 1000: empty place; 1020: after the table's last
    // string in its block; 5000: a block that does not exist; 70000: not a 16-bit number.
    for (UINT id : {0u, 2u, 1000u, 1020u, 5000u, 70000u}) {
        char buffer[8] = "junk";
        EXPECT_EQ(LoadStringA(self, id, buffer, sizeof buffer), 0) << id;
        EXPECT_STREQ(buffer, "") << id;
    }
    char buffer[8] = "junk";
    EXPECT_EQ(LoadStringA(reinterpret_cast<HINSTANCE>(std::uintptr_t(0x1234)), 1, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(LoadString, LongTextIsCutToTheBufferWithATerminator) {
    const HINSTANCE self = GetModuleHandleA(nullptr);
    struct Case {
        int size;
        int result;
        const char* text;
    };
    // 13 bytes for "vezodov.ini" (11 characters) as the settings code reads it, and tighter.
    for (Case c : {Case{13, 11, "vezodov.ini"},
                   {12, 11, "vezodov.ini"},
                   {11, 10, "vezodov.in"},
                   {5, 4, "vezo"},
                   {2, 1, "v"},
                   {1, 0, ""}}) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadStringA(self, 1001, buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer of " << c.size;
    }
}

TEST(LoadString, ZeroOrNegativeSizeOrNoBufferWritesNothing) {
    const HINSTANCE self = GetModuleHandleA(nullptr);
    char buffer[4] = "abc";
    EXPECT_EQ(LoadStringA(self, 1, buffer, 0), 0);
    EXPECT_EQ(LoadStringA(self, 1, buffer, -5), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(LoadStringA(self, 1, nullptr, 10), 0);
}

TEST(LoadString, LibraryTextIsConvertedToTheAnsiCodePage) {
    FreshWindowsDirectory home;
    // Block 2 holds ids 16..31: 16 plain, 17 Latin-1 and code-page specials, 18 outside the
    // code page (a Chinese character and a pair for an emoji), 19 a count that overruns.
    std::vector<std::uint8_t> block =
        fixture::StringBlock({u"plain", u"Caf\u00e9 \u20ac\u2122 \u00ff", u"a\u4e2db\U0001F600c"});
    std::vector<std::uint8_t> broken = fixture::StringBlock({u"x", u"y"});
    fixture::Put16(broken, 0, 500);  // the first string claims more units than the block has
    fixture::WriteFile(home.path() / "texts.dll",
                       fixture::BuildImage(fixture::BuildTree({{6, 2, 0x409, block}, {6, 3, 0x409, broken}})));
    const HMODULE library = LoadLibraryA("texts.dll");
    ASSERT_NE(library, nullptr);
    char buffer[32];
    EXPECT_EQ(LoadStringA(library, 16, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "plain");
    EXPECT_EQ(LoadStringA(library, 17, buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "Caf\xE9 \x80\x99 \xFF");
    EXPECT_EQ(LoadStringA(library, 18, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "a?b?c");
    EXPECT_EQ(LoadStringA(library, 32, buffer, sizeof buffer), 0);
    EXPECT_EQ(LoadStringA(library, 33, buffer, sizeof buffer), 0);
    EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
