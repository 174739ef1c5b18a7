// The registry file: reading values through RegOpenKeyA / RegQueryValueExA, handles, and
// writing one value while keeping the rest of the file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "fresh_windows_directory.h"
#include "platform/linux/system/registry_file.h"
#include "platform/platform.h"

namespace {

// A path below HKEY_CURRENT_USER; the file's headers spell it out with the root name first.
constexpr const char* Desktop = "Control Panel\\Desktop";

// Covers dword, quoted text with escapes, hex, hex(2), hex(7) continued on the next line by a
// trailing backslash, and @ for the default value. A second header spells the same key in lower
// case, where a later line overrides a value and =- deletes one. The last key has a header but no
// values.
const std::string Sample =
    "REGEDIT4\r\n"
    "\r\n"
    "; exported\r\n"
    "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
    "\"ScreenSaveUsePassword\"=dword:00000001\r\n"
    "\"Zero\"=dword:00000000\r\n"
    "\"Name\"=\"a \\\"quoted\\\" \\\\ text\"\r\n"
    "\"Five\"=hex:01,02,03,04,05\r\n"
    "\"Two\"=hex:07,00\r\n"
    "\"Expand\"=hex(2):41,42,00\r\n"
    "\"Wrapped\"=hex(7):41,00,\\\r\n"
    "  42,00,00\r\n"
    "\"Twice\"=dword:00000001\r\n"
    "\"Gone\"=dword:00000001\r\n"
    "@=\"default\"\r\n"
    "\r\n"
    "[hkey_current_user\\control panel\\desktop]\r\n"
    "\"Twice\"=dword:00000002\r\n"
    "\"Gone\"=-\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Deep\\Below]\r\n";

// One query: `bufferSize` goes in as the size argument, and `result`, `type` and `data` are the
// expected return code, type and bytes.
struct QueryCase {
    const char* name;
    DWORD bufferSize;
    LONG result;
    DWORD type;
    std::vector<std::uint8_t> data;  // the size reported is data.size()
};

// The hex(n) rows read as type n, so hex(2) is 2 and hex(7) is 7. Wrapped joins its continued line
// into 5 bytes, Name loses its escapes and gains a closing zero, and "" asks for the @ value.
const QueryCase QueryCases[] = {
    {"ScreenSaveUsePassword", 4, ERROR_SUCCESS, REG_DWORD, {1, 0, 0, 0}},
    {"screensaveusepassword", 4, ERROR_SUCCESS, REG_DWORD, {1, 0, 0, 0}},
    {"Zero", 4, ERROR_SUCCESS, REG_DWORD, {0, 0, 0, 0}},
    {"Name",
     64,
     ERROR_SUCCESS,
     REG_SZ,
     {'a', ' ', '"', 'q', 'u', 'o', 't', 'e', 'd', '"', ' ', '\\', ' ', 't', 'e', 'x', 't', 0}},
    {"Five", 4, ERROR_MORE_DATA, REG_BINARY, {1, 2, 3, 4, 5}},
    {"Five", 8, ERROR_SUCCESS, REG_BINARY, {1, 2, 3, 4, 5}},
    {"Two", 4, ERROR_SUCCESS, REG_BINARY, {7, 0}},
    {"Expand", 4, ERROR_SUCCESS, 2, {'A', 'B', 0}},
    {"Wrapped", 8, ERROR_SUCCESS, 7, {'A', 0, 'B', 0, 0}},
    {"Twice", 4, ERROR_SUCCESS, REG_DWORD, {2, 0, 0, 0}},  // the later line counts
    {"Gone", 4, ERROR_FILE_NOT_FOUND, 0, {}},
    {"Absent", 4, ERROR_FILE_NOT_FOUND, 0, {}},
    {"", 16, ERROR_SUCCESS, REG_SZ, {'d', 'e', 'f', 'a', 'u', 'l', 't', 0}},
};

TEST(Registry, QueryTable) {
    FreshWindowsDirectory home;
    home.Write("registry.reg", Sample);
    HKEY key = nullptr;
    // The path is given in mixed case, so a successful open shows that key paths match without
    // regard to case.
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "control PANEL\\desktop", &key), ERROR_SUCCESS);
    for (const QueryCase& c : QueryCases) {
        std::uint8_t buffer[64];
        // The 0xEE fill makes an untouched buffer visible after a query that must not write to it.
        std::memset(buffer, 0xEE, sizeof buffer);
        DWORD type = 0xDEAD;
        DWORD size = c.bufferSize;
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, buffer, &size), c.result) << c.name;
        // A value that is missing or deleted gives no type or size to check.
        if (c.result == ERROR_FILE_NOT_FOUND) {
            continue;
        }
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(size, c.data.size()) << c.name;
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + size), c.data) << c.name;
        } else {
            EXPECT_EQ(buffer[0], 0xEE) << c.name << ": a failed query must not fill the buffer";
        }
        // Without a buffer the size alone comes back.
        size = 0;
        // With data and type NULL, only the size is reported and the call succeeds, even for Five,
        // where a 4-byte buffer gave ERROR_MORE_DATA.
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(size, c.data.size()) << c.name;
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST(Registry, WhichKeysOpen) {
    FreshWindowsDirectory home;
    // The handle is set to a non-null value first, so the check below shows that a failed open
    // writes nullptr into it.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, Desktop, &key), ERROR_FILE_NOT_FOUND) << "no file";
    EXPECT_EQ(key, nullptr);

    home.Write("registry.reg", Sample);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Nothing", &key), ERROR_FILE_NOT_FOUND);
    // A key with only keys below it exists too, as in the platform.
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Deep", &key), ERROR_SUCCESS);
    HKEY below = nullptr;
    // A subkey path can be opened relative to a handle that is already open.
    EXPECT_EQ(RegOpenKeyA(key, "Below", &below), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(below), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A byte-order mark and the text in UTF-16 little-endian, as the platform exports.
std::string Utf16(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    // Each code unit goes out low byte first, as in the little-endian form.
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The Version 5.00 header form. Its hex(2) data is UTF-16 code units, which reading turns into
// code-page bytes ('A', 0x80, 0 here). "Text" holds characters outside ASCII.
const std::u16string UnicodeSample =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
    u"\"ScreenSaveUsePassword\"=dword:00000001\r\n"
    u"\"Text\"=\"\u00E9\u03B1\"\r\n"
    u"\"Expand\"=hex(2):41,00,ac,20,00,00\r\n";

TEST(Registry, TheUtf16ExportFormReads) {
    FreshWindowsDirectory home;
    home.Write("registry.reg", Utf16(UnicodeSample));
    // The lookups below show that the `values` map is keyed by the lower-case value name.
    standin::RegistryKeySnapshot key = standin::ReadRegistryKey(Desktop);
    ASSERT_TRUE(key.exists);
    EXPECT_EQ(key.values["screensaveusepassword"].data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    // A character the code page lacks becomes '?', and the text keeps its closing zero.
    EXPECT_EQ(key.values["text"].data, (std::vector<std::uint8_t>{0xE9, '?', 0}));
    EXPECT_EQ(key.values["expand"].type, 2u);
    EXPECT_EQ(key.values["expand"].data, (std::vector<std::uint8_t>{'A', 0x80, 0}));
}

// A registry file that is there but cannot be read whole stops whatever asks it, naming
// the file and the line, rather than answer as if it held nothing (a password switched off).
TEST(Registry, DamagedFilesStopTheProgramNamingFileAndLine) {
    // `says` is the regular expression that EXPECT_EXIT matches against the child's error output,
    // and asRootToo marks the rows that still fail when run as root.
    struct Case {
        const char* what;
        std::function<void(const FreshWindowsDirectory& home)> make;
        const char* says;
        bool asRootToo;
    };
    // Builds a `make` function that writes the given bytes as registry.reg.
    auto contents = [](std::string bytes) {
        return [bytes](const FreshWindowsDirectory& home) { home.Write("registry.reg", bytes); };
    };
    const Case cases[] = {
        {"over 1 MiB", contents("REGEDIT4\r\n" + std::string(1024 * 1024, ';')), "registry.reg is larger than 1 MiB",
         true},
        {"no header line", contents("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"), "registry.reg: line 1: ", true},
        {"another header", contents("REGEDIT5\r\n"), "registry.reg: line 1: ", true},
        {"a value that cannot be read",
         contents(
             "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"ScreenSaveUsePassword\"=dword:1x\r\n"),
         "registry.reg: line 4: ", true},
        {"a line that is no value",
         contents("REGEDIT4\r\n[HKEY_CURRENT_USER\\X]\r\n\"a\"=hex:01,\\\r\n 02\r\njunk\r\n"),
         "registry.reg: line 5: ", true},
        {"a key line without ]", contents("REGEDIT4\r\n[HKEY_CURRENT_USER\\X\r\n"), "registry.reg: line 2: ", true},
        {"UTF-16 without the export header", contents(Utf16(u"REGEDIT4\r\n\r\n[X]\r\n@=-\r\n\u00E9\r\n")),
         "registry.reg: line 5: ", true},
        {"a directory", [](auto& home) { std::filesystem::create_directory(home.path() / "registry.reg"); },
         "registry.reg is a directory", true},
        {"a FIFO", [](auto& home) { ::mkfifo((home.path() / "registry.reg").c_str(), 0600); }, "registry.reg is a FIFO",
         true},
        {"unreadable",
         [](auto& home) {
             home.Write("registry.reg", "REGEDIT4\r\n");
             ::chmod((home.path() / "registry.reg").c_str(), 0);
         },
         "registry.reg cannot be read", false},
    };
    for (const Case& c : cases) {
        if (!c.asRootToo && ::geteuid() == 0) {
            continue;
        }
        FreshWindowsDirectory home;
        c.make(home);
        HKEY key = nullptr;
        // Each EXPECT_EXIT runs its call in a child process that must exit with code 2. Opening a
        // key and reading a single value must both stop this way.
        EXPECT_EXIT(RegOpenKeyA(HKEY_CURRENT_USER, Desktop, &key), testing::ExitedWithCode(2), c.says) << c.what;
        EXPECT_EXIT(standin::ReadRegistryValue(Desktop, "ScreenSaveUsePassword"), testing::ExitedWithCode(2), c.says)
            << c.what;
    }
}

TEST(Registry, HandlesAreChecked) {
    FreshWindowsDirectory home;
    home.Write("registry.reg", Sample);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, Desktop, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    // Passing a data buffer with a NULL size is a parameter error, because the call cannot know
    // how much it may write.
    EXPECT_EQ(RegQueryValueExA(key, "Zero", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, Desktop, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Once closed, a handle is refused by close, query and open, just like the made-up handle
    // 0x1234.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(key, "Zero", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(0x1234), "Zero", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyA(key, "x", &other), ERROR_INVALID_HANDLE);
}

TEST(Registry, OpenKeyKeepsWhatTheFileHeldWhenOpened) {
    FreshWindowsDirectory home;
    home.Write("registry.reg", Sample);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, Desktop, &key), ERROR_SUCCESS);
    // The file is rewritten while the key is still open; "dword:9" has a single digit and reads as
    // 9.
    home.Write("registry.reg", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"Zero\"=dword:9\r\n");
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "Zero", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    // The open handle still answers from the file as it was read at open time, so Zero stays 0.
    EXPECT_EQ(value, 0u);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, Desktop, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "Zero", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    // Reopening the key reads the new file and sees 9.
    EXPECT_EQ(value, 9u);
    RegCloseKey(key);
}

TEST(RegistryWrite, NewFileHoldsTheValueWithPrivateMode) {
    FreshWindowsDirectory root;
    const std::filesystem::path home = root.path() / "sub";
    ::setenv("GLIMMERKINS_HOME", home.c_str(), 1);
    std::string error;
    const std::uint8_t one[] = {1, 0, 0, 0};
    // On failure WriteRegistryValue returns false and puts a reason in `error`, which the message
    // prints.
    ASSERT_TRUE(standin::WriteRegistryValue(Desktop, "ScreenSaveUsePassword", REG_DWORD, one, error)) << error;
    // A new file gets the REGEDIT4 header, a blank line, the key header with the root name first,
    // and the value.
    EXPECT_EQ(root.Read("sub/registry.reg"),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
              "\"ScreenSaveUsePassword\"=dword:00000001\r\n");
    struct stat info {};
    ASSERT_EQ(::stat((home / "registry.reg").c_str(), &info), 0);
    // Only the owner may read or write the new file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(RegistryWrite, EachTypeReadsBackThroughTheFile) {
    struct Case {
        DWORD type;
        std::vector<std::uint8_t> data;
        const char* line;  // how it is written
    };
    // Data that cannot be written in the dword or quoted form falls back to hex(n) with n the type
    // in hexadecimal: text with a line break or no closing zero, a dword that is not 4 bytes, and
    // type 11, written as hex(b).
    const std::vector<Case> cases = {
        {REG_DWORD, {0x78, 0x56, 0x34, 0x12}, "\"V\"=dword:12345678"},
        {REG_SZ, {'a', '"', '\\', 0}, "\"V\"=\"a\\\"\\\\\""},
        {REG_SZ, {'a', '\n', 0}, "\"V\"=hex(1):61,0a,00"},  // a line break cannot go in quotes
        {REG_SZ, {'a'}, "\"V\"=hex(1):61"},                 // nor a text without its zero
        {REG_DWORD, {1, 2}, "\"V\"=hex(4):01,02"},
        {REG_BINARY, {}, "\"V\"=hex:"},
        {11, {0xff, 0}, "\"V\"=hex(b):ff,00"},
    };
    for (const Case& c : cases) {
        FreshWindowsDirectory home;
        std::string error;
        // The path is written with its root name and read back below without it and in another
        // case, so both forms name the same key.
        ASSERT_TRUE(standin::WriteRegistryValue("HKEY_CURRENT_USER\\Software\\T", "V", c.type, c.data, error))
            << c.line << ": " << error;
        // The expected line must appear somewhere in the file, followed by CR LF.
        EXPECT_NE(home.Read("registry.reg").find(std::string(c.line) + "\r\n"), std::string::npos) << c.line;
        std::optional<standin::RegistryValue> back = standin::ReadRegistryValue("Software\\t", "v");
        ASSERT_TRUE(back) << c.line;
        EXPECT_EQ(back->type, c.type) << c.line;
        EXPECT_EQ(back->data, c.data) << c.line;
    }
}

TEST(RegistryWrite, KeepsTheRestOfTheFile) {
    FreshWindowsDirectory home;
    home.Write("registry.reg", Sample);
    std::string error;
    const std::uint8_t zero[] = {0, 0, 0, 0};
    // Changing a value twice given changes the later line, which is the one that counts.
    ASSERT_TRUE(standin::WriteRegistryValue(Desktop, "twice", REG_DWORD, zero, error)) << error;
    std::string expected = Sample;
    // 22 is the length of "Twice"=dword:00000002, the quotes included.
    expected.replace(expected.find("\"Twice\"=dword:00000002"), 22, "\"Twice\"=dword:00000000");
    EXPECT_EQ(home.Read("registry.reg"), expected);

    // A deleted value comes back after its deletion.
    ASSERT_TRUE(standin::WriteRegistryValue(Desktop, "Gone", REG_DWORD, zero, error)) << error;
    // 10 is the length of "Gone"=- with its CR LF, so the new line goes straight after the
    // deletion, inside the second header's section.
    expected.insert(expected.find("\"Gone\"=-\r\n") + 10, "\"Gone\"=dword:00000000\r\n");
    EXPECT_EQ(home.Read("registry.reg"), expected);

    // A new key is added at the end after a blank line.
    ASSERT_TRUE(standin::WriteRegistryValue("Software\\New", "", REG_DWORD, zero, error)) << error;
    // The empty value name is written as @.
    expected += "\r\n[HKEY_CURRENT_USER\\Software\\New]\r\n@=dword:00000000\r\n";
    EXPECT_EQ(home.Read("registry.reg"), expected);
}

TEST(RegistryWrite, AUtf16FileStaysUtf16) {
    FreshWindowsDirectory home;
    home.Write("registry.reg", Utf16(UnicodeSample));
    std::string error;
    const std::uint8_t text[] = {'x', 0x80, 0};
    ASSERT_TRUE(standin::WriteRegistryValue(Desktop, "Wide", 2, text, error)) << error;
    ASSERT_TRUE(standin::WriteRegistryValue("Software\\New", "S", REG_SZ, text, error)) << error;
    // The new value is added at the end of the last Desktop section, with its hex(2) data widened
    // to UTF-16 units. The new key follows a blank line, and its text is written in quotes in the
    // file's UTF-16.
    EXPECT_EQ(home.Read("registry.reg"), Utf16(UnicodeSample + u"\"Wide\"=hex(2):78,00,ac,20,00,00\r\n"
                                                               u"\r\n[HKEY_CURRENT_USER\\Software\\New]\r\n"
                                                               u"\"S\"=\"x\u20AC\"\r\n"));
    EXPECT_EQ(standin::ReadRegistryValue(Desktop, "wide")->data, (std::vector<std::uint8_t>{'x', 0x80, 0}));
}

TEST(RegistryWrite, RefusesFilesItWouldDamage) {
    const std::uint8_t one[] = {1, 0, 0, 0};
    // One file has no header and the other is one byte over 1 MiB. Neither may be changed, and
    // each refusal must give a reason.
    for (const std::string& contents : {std::string("not a registry file\n"), std::string(1024 * 1024 + 1, 'x')}) {
        FreshWindowsDirectory home;
        home.Write("registry.reg", contents);
        std::string error;
        EXPECT_FALSE(standin::WriteRegistryValue(Desktop, "V", REG_DWORD, one, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(home.Read("registry.reg"), contents);
    }
    FreshWindowsDirectory home;
    std::string error;
    EXPECT_FALSE(standin::WriteRegistryValue("Bad]Key", "V", REG_DWORD, one, error));
    EXPECT_FALSE(standin::WriteRegistryValue(Desktop, "Bad\nName", REG_DWORD, one, error));
    // A key path with ] or a value name with a line break is refused before anything is written,
    // so no file is created.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "registry.reg"));
}

}  // namespace

namespace {

TEST(RegistryWrite, AContinuedLastLineDoesNotSwallowTheNewLine) {
    const std::uint8_t one[] = {1, 0, 0, 0};
    for (const char* file : {"REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,\\\n  02",
                             "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,\\\n  02\\\n"}) {
        // RegistryDocument works on bytes directly, and Bytes() gives back the text after the
        // edits.
        standin::RegistryDocument document(file);
        // Both files end inside a continued value: one with no final line end, the other with a
        // last line that itself ends in a backslash. Each added line must still start a line of
        // its own, so the reread finds a, b and c.
        ASSERT_TRUE(document.SetValue("K", "b", REG_DWORD, one)) << file;
        ASSERT_TRUE(document.SetValue("Other", "c", REG_DWORD, one)) << file;
        standin::RegistryDocument reread(document.Bytes());
        EXPECT_EQ(reread.Key("K").values.count("a"), 1u) << document.Bytes();
        EXPECT_EQ(reread.Key("K").values.count("b"), 1u) << document.Bytes();
        EXPECT_EQ(reread.Key("Other").values.count("c"), 1u) << document.Bytes();
    }
    // One that continues into nothing cannot be read, so it is not written either.
    standin::RegistryDocument dangling("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,\\\n");
    // Here the last continued line ends in a comma and a backslash with nothing after it, so the
    // document is not valid and SetValue refuses to write it.
    EXPECT_FALSE(dangling.valid());
    EXPECT_FALSE(dangling.SetValue("K", "b", REG_DWORD, one));
}

TEST(RegistryWrite, AKeyPathEndingInBlanksAndBackslashesReadsBackAsWritten) {
    const std::uint8_t one[] = {1, 0, 0, 0};
    // Each path ends in blanks, a form feed, a tab or backslashes, and the header written for it
    // must read back as the very same key, with the value under it.
    for (const char* path : {"K \\", "K\f\\\\", "K\\ \\\t"}) {
        standin::RegistryDocument document("REGEDIT4\r\n");
        ASSERT_TRUE(document.SetValue(path, "v", REG_DWORD, one)) << path;
        standin::RegistryDocument reread(document.Bytes());
        EXPECT_TRUE(reread.Key(path).exists) << document.Bytes();
        EXPECT_EQ(reread.Key(path).values.count("v"), 1u) << document.Bytes();
    }
}

}  // namespace
