// Writing profile files: what changes and what is kept byte for byte, and writes that
// must not touch the file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "fresh_windows_directory.h"
#include "profile_junk.h"
#include "replayable_seeds.h"
#include "platform/platform.h"

namespace {

TEST(ProfileWrite, NewFileInNewDirectoryHasKeysInWriteOrderWithCrlf) {
    FreshWindowsDirectory root;
    const std::filesystem::path home = root.path() / "not" / "yet";
    ::setenv("GLIMMERKINS_HOME", (home.string() + "/").c_str(), 1);
    // Reading creates nothing.
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 3, "v.ini"), 3u);
    EXPECT_FALSE(std::filesystem::exists(home));

    EXPECT_TRUE(WritePrivateProfileStringA("Glim Sec", "Redraw Speed", "5", "v.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Glim Sec", "Selected Bitmap", "1", "v.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Glim Sec", "Selected Mode", "1", "v.ini"));
    EXPECT_EQ(root.Read("not/yet/v.ini"), "[Glim Sec]\r\nRedraw Speed=5\r\nSelected Bitmap=1\r\nSelected Mode=1\r\n");
}

struct EditCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

const std::string Kept =
    "; settings\n"
    "[Other]\n"
    "a = 1 \n"
    "\n"
    "[S]\r\n"
    "k=old\r\n"
    "; keep me\r\n"
    "j = 2\r\n"
    "\r\n"
    "; about the last section\n"
    "[Last]\n"
    "z=9";

const EditCase EditCases[] = {
    {"replacing keeps the key's spelling and line end, and every other byte", Kept, "s", "K", "new",
     "; settings\n[Other]\na = 1 \n\n[S]\r\nk=new\r\n; keep me\r\nj = 2\r\n\r\n; about the last section\n[Last]\nz=9"},
    {"a new key follows the section's last key", Kept, "S", "n", "3",
     "; settings\n[Other]\na = 1 \n\n[S]\r\nk=old\r\n; keep me\r\nj = 2\r\nn=3\r\n\r\n; about the last section\n"
     "[Last]\nz=9"},
    {"a new section goes at the end, the last line ended first", Kept, "New", "n", "3", Kept + "\r\n[New]\r\nn=3\r\n"},
    {"a new key in a section without keys follows its header", "[S]\n[T]\nx=1\n", "S", "n", "3",
     "[S]\nn=3\r\n[T]\nx=1\n"},
    {"a new key in the last line's section", "[S]", "S", "n", "3", "[S]\r\nn=3\r\n"},
    {"only the first of two sections changes", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "x", "[S]\nk=x\n[S]\nk=2\n"},
    {"a value keeps its own blanks", "", "S", "k", " v ", "[S]\r\nk= v \r\n"},
    {"NULL value removes the key only", Kept, "S", "j", nullptr,
     "; settings\n[Other]\na = 1 \n\n[S]\r\nk=old\r\n; keep me\r\n\r\n; about the last section\n[Last]\nz=9"},
    {"NULL key removes the section with its lines", Kept, "S", nullptr, nullptr,
     "; settings\n[Other]\na = 1 \n\n[Last]\nz=9"},
    {"NULL key removes every section of that name", "[S]\nk=1\n[T]\n[s]\nk=2\n", "S", nullptr, nullptr, "[T]\n"},
    {"removing what is missing changes nothing", Kept, "S", "missing", nullptr, Kept},
};

TEST(ProfileWrite, EditTable) {
    for (const EditCase& c : EditCases) {
        FreshWindowsDirectory home;
        home.Write("t.ini", c.before);
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, "t.ini")) << c.what;
        EXPECT_EQ(home.Read("t.ini"), c.after) << c.what;
    }
}

TEST(ProfileWrite, DeletingFromNoFileCreatesNone) {
    FreshWindowsDirectory home;
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, "t.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, "t.ini"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "t.ini"));
}

TEST(ProfileWrite, RefusedWritesLeaveTheFileAsItWas) {
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"line break in a value", "S", "k", "a\r\n[Evil]\r\nx=1"},
        {"line break in a key", "S", "k\nx", "1"},
        {"] in a section name", "S]x", "k", "1"},
        {"= in a key", "S", "k=x", "1"},
        {"key read as a section", "S", "[k", "1"},
        {"empty key", "S", "  ", "1"},
        {"no section", nullptr, "k", "1"},
        {"all NULL asks to flush and answers FALSE", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FreshWindowsDirectory home;
        home.Write("t.ini", Kept);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, "t.ini")) << c.what;
        EXPECT_EQ(home.Read("t.ini"), Kept) << c.what;
    }
}

TEST(ProfileWrite, FilesItCouldNotReadAreNotReplaced) {
    FreshWindowsDirectory home;
    const std::string huge = "[S]\nk=v\n" + std::string(1024 * 1024, ';');
    home.Write("huge.ini", huge);
    std::filesystem::create_directory(home.path() / "directory.ini");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "1", "huge.ini"));
    EXPECT_EQ(home.Read("huge.ini"), huge);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "1", "directory.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "directory.ini"));
}

TEST(ProfileWrite, FailedWriteLeavesOldFileAndNoTemporary) {
    FreshWindowsDirectory home;
    home.Write("t.ini", Kept);
    // The write fails half way: the process may not write files past 64 bytes.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    BOOL written = WritePrivateProfileStringA("S", "k", std::string(200, 'v').c_str(), "t.ini");
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(written);
    EXPECT_EQ(home.Read("t.ini"), Kept);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

TEST(ProfileWrite, ALinkStaysALinkToTheReplacedFile) {
    FreshWindowsDirectory home;
    home.Write("real.ini", "[S]\nk=1\n");
    std::filesystem::create_symlink(home.path() / "real.ini", home.path() / "t.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "2", "t.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(home.path() / "t.ini"));
    EXPECT_EQ(home.Read("real.ini"), "[S]\nk=2\n");
}

TEST(ProfileWrite, JunkFilesKeepTheirBytesAndTakeTheNewValue) {
    for (std::uint32_t seed : ReplayableSeeds("GLIMMERKINS_PROFILE_SEED", 100)) {
        const std::string junk = ProfileJunk(seed, 400);
        FreshWindowsDirectory home;
        home.Write("t.ini", junk);
        ASSERT_TRUE(WritePrivateProfileStringA("Fresh Section", "k", "value", "t.ini")) << "seed " << seed;
        char buffer[16];
        GetPrivateProfileStringA("fresh section", "K", "", buffer, sizeof buffer, "t.ini");
        EXPECT_STREQ(buffer, "value") << "seed " << seed;
        EXPECT_TRUE(home.Read("t.ini").starts_with(junk)) << "seed " << seed;
    }
}

}  // namespace
