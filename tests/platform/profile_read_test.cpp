// Reading profile files: a table of file contents and queries, the integer reader, the
// name lists and files that are not there or not sane.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fresh_windows_directory.h"
#include "platform/platform.h"
#include "profile_junk.h"
#include "replayable_seeds.h"

namespace {

// One row of the string table: the file's bytes, the arguments passed to GetPrivateProfileStringA,
// and the text expected back, with `what` naming the row in failure messages.
struct StringCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    const char* fallback;
    // The length handed to the call as the buffer size; no row uses more than 64, so buffer[size]
    // always lies inside the 128-byte test buffer and can serve as the overrun guard.
    DWORD size;
    std::string expected;
};

// Rows built with an explicit length keep the bytes after an embedded NUL, which a plain literal
// would cut off. The Utf16 rows come from profile_junk.h and start with a byte-order mark unless
// it is stripped with substr(2).
const StringCase StringCases[] = {
    {"plain value", "[S]\r\nk=v\r\n", "S", "k", "d", 64, "v"},
    {"names without regard to case", "[Glim Sec]\nKey One=Val\n", "gLIM sEC", "kEY oNE", "d", 64, "Val"},
    {"blanks around names and value", "[ S ]\n \t k  =  v w \t\n", "S", "k", "d", 64, "v w"},
    {"double quotes taken off", "[S]\nk=\"  q \"\n", "S", "k", "d", 64, "  q "},
    {"single quotes taken off", "[S]\nk='x'\n", "S", "k", "d", 64, "x"},
    {"unmatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "d", 64, "\"x'"},
    {"a lone quote kept", "[S]\nk=\"\n", "S", "k", "d", 64, "\""},
    {"empty value is empty, not the default", "[S]\nk=\n", "S", "k", "d", 64, ""},
    {"missing key gives the default", "[S]\nk=v\n", "S", "other", "d", 64, "d"},
    {"missing section gives the default", "[S]\nk=v\n", "T", "k", "d", 64, "d"},
    {"default loses trailing blanks", "", "S", "k", "d e  ", 64, "d e"},
    {"no default is empty", "", "S", "k", nullptr, 64, ""},
    {"value cut to size - 1", "[S]\nk=abcdef\n", "S", "k", "d", 4, "abc"},
    {"default cut to size - 1", "", "S", "k", "123456789012", 10, "123456789"},
    {"first of two sections wins", "[S]\nk=1\n[T]\n[s]\nk=2\nj=3\n", "S", "j", "d", 64, "d"},
    {"first of two keys wins", "[S]\nk=1\nK=2\n", "S", "k", "d", 64, "1"},
    {"keys before any section belong to none", "k=0\n[S]\n", "S", "k", "d", 64, "d"},
    {"a NUL ends the value", std::string("[S]\nk=ab\0cd\nj=2\n", 17), "S", "k", "d", 64, "ab"},
    {"lines after a NUL still read", std::string("[S]\nk=ab\0cd\nj=2\n", 17), "S", "j", "d", 64, "2"},
    {"no final newline", "[S]\nk=v", "S", "k", "d", 64, "v"},
    {"comment lines are not keys", "[S]\n;k=v\n", "S", "k", "d", 64, "d"},
    {"a byte-order mark before the first section", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "d", 64, "v"},
    {"value may hold = and ]", "[S]\nk=a=b]c\n", "S", "k", "d", 64, "a=b]c"},
    {"text after ] of a section is ignored", "[S] junk\nk=v\n", "S", "k", "d", 64, "v"},
    {"lines without = are skipped", "[S]\njunk\n=v\nk=v\n", "S", "k", "d", 64, "v"},
    {"a key's name alone is that key without a value", "[S]\nk\nk=v\n", "S", "k", "d", 64, "d"},
    {"a name alone, matched without regard to case and blanks", "[S]\n  K  \nk=v\n", "S", "k", "d", 64, "d"},
    {"a CR alone ends a line", "[S]\rk=1\rj=2\r", "S", "j", "d", 64, "2"},
    {"CR, LF and CR LF mixed", "[T]\r\nk=9\n[S]\rk=1\nj=2\r\n", "S", "k", "d", 64, "1"},
    {"a section line needs its ]", "[S\nk=1\n", "S", "k", "d", 64, "d"},
    {"a section name runs to the last ]", "[S]x]\nk=1\n", "S]x", "k", "d", 64, "1"},
    {"UTF-8 after its mark is read in the code page", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\xE2\x82\xAC\r\n", "S", "k", "d",
     64, "\xE9\x80"},
    {"a byte that is not UTF-8 is taken as it is", "\xEF\xBB\xBF[S]\r\nk=\xE9\r\n", "S", "k", "d", 64, "\xE9"},
    {"UTF-16 little-endian after its mark", Utf16(u"[S]\r\nk=\u20AC\r\n"), "S", "k", "d", 64, "\x80"},
    {"UTF-16 big-endian after its mark", Utf16(u"[S]\nk=7", true), "S", "k", "d", 64, "7"},
    {"a character the code page lacks reads as ?", Utf16(u"[S]\nk=\u03B1"), "S", "k", "d", 64, "?"},
    {"UTF-16 without its mark is not read", Utf16(u"[S]\nk=7").substr(2), "S", "k", "d", 64, "d"},
};

TEST(ProfileRead, StringTable) {
    // Each row writes into a fresh directory, so a file from an earlier row can never answer the
    // query.
    for (const StringCase& c : StringCases) {
        FreshWindowsDirectory home;
        home.Write("t.ini", c.file);
        char buffer[128];
        // Filling with 'X' first lets the last check see whether the call touched buffer[size],
        // one byte past what it was allowed.
        std::memset(buffer, 'X', sizeof buffer);
        // The returned length counts the characters copied without the terminating zero: for
        // "value cut to size - 1" with size 4 the buffer holds "abc" and 3 comes back.
        DWORD length = GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer, c.size, "t.ini");
        EXPECT_EQ(std::string(buffer), c.expected) << c.what;
        EXPECT_EQ(length, c.expected.size()) << c.what;
        EXPECT_EQ(buffer[c.size], 'X') << c.what << ": wrote past the buffer";
    }
}

TEST(ProfileRead, VeryLongLineIsCutToTheBuffer) {
    FreshWindowsDirectory home;
    // A 200000-byte line is far longer than any buffer, and the key after it checks that the
    // reader goes on past the long line rather than stopping at it.
    home.Write("t.ini", "[S]\nk=" + std::string(200000, 'a') + "\nj=after\n");
    char buffer[10];
    // With a 10-byte buffer, 9 characters and the zero fit, so 9 is returned.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buffer, sizeof buffer, "t.ini"), 9u);
    EXPECT_EQ(std::string(buffer), std::string(9, 'a'));
    EXPECT_EQ(GetPrivateProfileStringA("S", "j", "", buffer, sizeof buffer, "t.ini"), 5u);
    EXPECT_STREQ(buffer, "after");
}

TEST(ProfileRead, IntegerTable) {
    struct Case {
        const char* line;  // nullptr: the key is missing
        UINT expected;
    };
    const Case cases[] = {
        {"k=7", 7},     {"k=  +7abc", 7},    {"k=-3", static_cast<UINT>(-3)},
        {"k=0x1F", 31}, {"k=0X1fz", 31},     {"k=-0x10", static_cast<UINT>(-16)},
        {"k=abc", 0},  // text without digits is 0, not the default
        {"k=+", 0},     {"k=0x", 0},         {"k=12 34", 12},
        {"k='42'", 42}, {"k=4294967297", 1},  // wraps at 32 bits instead of overflowing
        {"k=", 5},                            // no value at all gives the default
        {nullptr, 5},
    };
    for (const Case& c : cases) {
        FreshWindowsDirectory home;
        // Every row sits under [S] with CR LF. The missing-key row writes an unrelated key
        // instead, so the section exists and only k is absent.
        home.Write("t.ini", std::string("[S]\r\n") + (c.line ? c.line : "other=1") + "\r\n");
        // Negative values come back as their unsigned 32-bit form, so "k=-3" reads as 4294967293.
        EXPECT_EQ(GetPrivateProfileIntA("S", "k", 5, "t.ini"), c.expected) << (c.line ? c.line : "(missing)");
    }
}

TEST(ProfileRead, NameLists) {
    FreshWindowsDirectory home;
    // Names given twice are listed twice, as the platform lists them; a name alone is not.
    home.Write("t.ini", "[A]\nx=1\nw\ny=2\nX=3\n[b]\n[a]\nz=4\n");
    char buffer[64];
    std::memset(buffer, 'X', sizeof buffer);
    // With section NULL the call lists section names, each followed by a zero, and a second zero
    // ends the list. The count leaves out that final zero: "A\0b\0a\0" is 6.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buffer, sizeof buffer, "t.ini"), 6u);
    EXPECT_EQ(std::string(buffer, 7), std::string("A\0b\0a\0\0", 7));

    // With key NULL the call lists the key names of the first section whose name matches without
    // regard to case, here [A].
    EXPECT_EQ(GetPrivateProfileStringA("a", nullptr, "d", buffer, sizeof buffer, "t.ini"), 6u);
    EXPECT_EQ(std::string(buffer, 7), std::string("x\0y\0X\0\0", 7));

    // Too small: the last name that fits is cut, two zeros end the list, size - 2 comes back.
    std::memset(buffer, 'X', sizeof buffer);
    // With 4 bytes, "A" and its zero take two and the last two bytes become zeros, so nothing of
    // "b" is left. 4 - 2 = 2 comes back and buffer[4] keeps its 'X'.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buffer, 4, "t.ini"), 2u);
    EXPECT_EQ(std::string(buffer, 5), std::string("A\0\0\0X", 5));

    // Nothing to list: an empty list.
    std::memset(buffer, 'X', sizeof buffer);
    // For a list the default "d" is not used: a missing file gives 0 and just the two ending
    // zeros.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", buffer, sizeof buffer, "missing.ini"), 0u);
    EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
}

TEST(ProfileRead, FilesThatCannotBeUsedGiveDefaults) {
    FreshWindowsDirectory home;
    std::filesystem::create_directory(home.path() / "directory.ini");
    // The key sits at the very start of the file, so getting the default back shows that the size
    // limit rejects the whole file rather than reading its first part.
    home.Write("huge.ini", "[S]\nk=v\n" + std::string(1024 * 1024, ';'));
    // The empty file name is treated like the other unusable files: the string default and its
    // length 4 come back, and so does the integer default.
    for (const char* name : {"missing.ini", "directory.ini", "huge.ini", ""}) {
        char buffer[16];
        EXPECT_EQ(GetPrivateProfileStringA("S", "k", "dflt", buffer, sizeof buffer, name), 4u) << name;
        EXPECT_STREQ(buffer, "dflt") << name;
        EXPECT_EQ(GetPrivateProfileIntA("S", "k", 9, name), 9u) << name;
    }
}

TEST(ProfileRead, FileNameWithDirectoryIsUsedAsGiven) {
    FreshWindowsDirectory home;
    FreshWindowsDirectory elsewhere;  // the later one is the Windows directory now
    home.Write("t.ini", "[S]\nk=there\n");
    char buffer[16];
    // An absolute path is used as it stands. The bare name then resolves in `elsewhere`, which has
    // no t.ini, so the empty default comes back.
    GetPrivateProfileStringA("S", "k", "", buffer, sizeof buffer, (home.path() / "t.ini").c_str());
    EXPECT_STREQ(buffer, "there");
    GetPrivateProfileStringA("S", "k", "", buffer, sizeof buffer, "t.ini");
    EXPECT_STREQ(buffer, "");
}

TEST(ProfileRead, RandomJunkNeverCrashesOrOverruns) {
    // Each failure message prints the seed, so the same junk can be rebuilt with ProfileJunk.
    for (std::uint32_t seed : ReplayableSeeds("GLIMMERKINS_PROFILE_SEED", 200)) {
        const std::string junk = ProfileJunk(seed, 600);
        FreshWindowsDirectory home;
        home.Write("t.ini", junk);
        char buffer[24];
        std::memset(buffer, 'X', sizeof buffer);
        // The size passed is 20 in a 24-byte buffer, so buffer[20] stays 'X' unless the call
        // overruns.
        DWORD length = GetPrivateProfileStringA("S", "k", "d", buffer, 20, "t.ini");
        ASSERT_LE(length, 19u) << "seed " << seed;
        // For the list call, buffer[length] is the zero that closes the list, because the count
        // leaves it out.
        ASSERT_EQ(buffer[length], '\0') << "seed " << seed;
        ASSERT_EQ(buffer[20], 'X') << "seed " << seed;
        length = GetPrivateProfileStringA(nullptr, nullptr, "d", buffer, 20, "t.ini");
        ASSERT_LE(length, 19u) << "seed " << seed;
        ASSERT_EQ(buffer[length], '\0') << "seed " << seed;
        ASSERT_EQ(buffer[20], 'X') << "seed " << seed;
        // The result is not checked here; the call only has to return without crashing.
        GetPrivateProfileIntA("S", "k", 1, "t.ini");
    }
}

}  // namespace
