// Writing profile files: what changes and what is kept byte for byte, and writes that
// must not touch the file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "fresh_windows_directory.h"
#include "platform/platform.h"
#include "profile_junk.h"
#include "replayable_seeds.h"

namespace {

// Every name in a directory with the bytes (or kind) of what it names.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& directory) {
    // The map is keyed by file name, so two snapshots compare equal only when the same names exist
    // with the same contents. Links are recorded by their target and never read through, which
    // keeps a link to a device from being opened.
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string& seen = entries[entry.path().filename().string()];
        // The link test comes first because the regular-file test would follow a link to a regular
        // file.
        if (entry.is_symlink()) {
            seen = "link to " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            seen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            seen = "not a file";
        }
    }
    return entries;
}

TEST(ProfileWrite, NewFileInNewDirectoryHasKeysInWriteOrderWithCrlf) {
    FreshWindowsDirectory root;
    // The variable gets a trailing slash and names two levels that do not exist yet, so the first
    // write has to create both directories.
    const std::filesystem::path home = root.path() / "not" / "yet";
    ::setenv("GLIMMERKINS_HOME", (home.string() + "/").c_str(), 1);
    // Reading creates nothing.
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 3, "v.ini"), 3u);
    // Reading a missing file must leave the missing directory missing too.
    EXPECT_FALSE(std::filesystem::exists(home));

    EXPECT_TRUE(WritePrivateProfileStringA("Glim Sec", "Redraw Speed", "5", "v.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Glim Sec", "Selected Bitmap", "1", "v.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Glim Sec", "Selected Mode", "1", "v.ini"));
    // A file made from nothing uses CR LF, has a single header, and lists keys in the order they
    // were written.
    EXPECT_EQ(root.Read("not/yet/v.ini"), "[Glim Sec]\r\nRedraw Speed=5\r\nSelected Bitmap=1\r\nSelected Mode=1\r\n");
}

// One edit: the file's bytes before the write, the arguments to WritePrivateProfileStringA, and
// the exact bytes expected afterwards.
struct EditCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Mixes LF and CR LF lines, comments, blank lines, blanks around `=` and a last line with no line
// end, so any rewrite that normalises the file shows up as a byte difference.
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

// New lines copy the line end of the line before them. When there is none, as in the file "[S]",
// CR LF is used, as in a new file.
const EditCase EditCases[] = {
    {"replacing keeps the key's spelling and line end, and every other byte", Kept, "s", "K", "new",
     "; settings\n[Other]\na = 1 \n\n[S]\r\nk=new\r\n; keep me\r\nj = 2\r\n\r\n; about the last section\n[Last]\nz=9"},
    {"a new key follows the section's last key", Kept, "S", "n", "3",
     "; settings\n[Other]\na = 1 \n\n[S]\r\nk=old\r\n; keep me\r\nj = 2\r\nn=3\r\n\r\n; about the last section\n"
     "[Last]\nz=9"},
    {"a new section goes at the end, the last line ended first", Kept, "New", "n", "3", Kept + "\n[New]\nn=3\n"},
    {"a new key in a section without keys follows its header", "[S]\n[T]\nx=1\n", "S", "n", "3",
     "[S]\nn=3\n[T]\nx=1\n"},
    {"new lines end as the line before them", "[S]\rk=1\r", "S", "n", "3", "[S]\rk=1\rn=3\r"},
    {"a UTF-16 file stays UTF-16, other characters kept", Utf16(u"; \u03B1\r\n[S]\r\nk=1\r\n"), "S", "k", "5",
     Utf16(u"; \u03B1\r\n[S]\r\nk=5\r\n")},
    {"a new section in a UTF-16 file", Utf16(u"[S]\r\nk=1", true), "T", "k", "\x80",
     Utf16(u"[S]\r\nk=1\r\n[T]\r\nk=\u20AC\r\n", true)},
    {"half a UTF-16 character at the end is made whole", Utf16(u"[S]\r\nk=1") + "A", "S", "n", "2",
     Utf16(u"[S]\r\nk=1A\r\nn=2\r\n")},
    {"a UTF-8 file keeps its mark and takes UTF-8", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n", "S", "j", "\xE9",
     "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\nj=\xC3\xA9\r\n"},
    {"a new key in the last line's section", "[S]", "S", "n", "3", "[S]\r\nn=3\r\n"},
    {"only the first of two sections changes", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "x", "[S]\nk=x\n[S]\nk=2\n"},
    {"a value keeps its own blanks", "", "S", "k", " v ", "[S]\r\nk= v \r\n"},
    {"NULL value removes the key only", Kept, "S", "j", nullptr,
     "; settings\n[Other]\na = 1 \n\n[S]\r\nk=old\r\n; keep me\r\n\r\n; about the last section\n[Last]\nz=9"},
    {"NULL key removes the section with its lines", Kept, "S", nullptr, nullptr,
     "; settings\n[Other]\na = 1 \n\n[Last]\nz=9"},
    {"NULL key removes every section of that name", "[S]\nk=1\n[T]\n[s]\nk=2\n", "S", nullptr, nullptr, "[T]\n"},
    {"removing what is missing changes nothing", Kept, "S", "missing", nullptr, Kept},
    {"a key's name alone takes the value in its place", "[S]\r\n  k  \r\nj=1\r\nk=2\r\n", "S", "K", "5",
     "[S]\r\nk=5\r\nj=1\r\nk=2\r\n"},
    {"a new key goes after the last key, a name alone included, not a line of text", "[S]\nj=1\nk\n=4\n", "S", "n", "3",
     "[S]\nj=1\nk\nn=3\n=4\n"},
};

// Each row starts from its own fresh directory, so no row sees the file an earlier row wrote.
TEST(ProfileWrite, EditTable) {
    for (const EditCase& c : EditCases) {
        FreshWindowsDirectory home;
        home.Write("t.ini", c.before);
        // A successful write must return TRUE, and then the whole file is compared byte for byte,
        // not just the changed line.
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, "t.ini")) << c.what;
        EXPECT_EQ(home.Read("t.ini"), c.after) << c.what;
    }
}

TEST(ProfileWrite, DeletingFromNoFileCreatesNone) {
    FreshWindowsDirectory home;
    // Removing a key, or a whole section, from a file that does not exist still reports success
    // and must not create an empty file.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, "t.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, "t.ini"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "t.ini"));
}

// Each row passes text that could not be read back as the same section and key (a line break, a ]
// in a section name, = in a key, a key starting with [), or leaves the section or key missing. The
// write must return FALSE and leave Kept byte for byte.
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

// Writes that cannot be done are refused with the platform's reason, and what was there
// stays as it was.
TEST(ProfileWrite, WritesThatCannotBeDoneSayWhyAndTouchNothing) {
    // `make` shapes the directory before the write, and `error` is the code GetLastError must give
    // afterwards.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& home)> make;
        DWORD error;
        bool asRootToo;  // root may write where permissions say no
    };
    // Eight bytes of content plus 1 MiB of comment characters, just past the size limit.
    const std::string huge = "[S]\nk=v\n" + std::string(1024 * 1024, ';');
    const Case cases[] = {
        {"a file over 1 MiB", [&](auto& home) { std::ofstream(home / "t.ini") << huge; }, ERROR_FILE_TOO_LARGE, true},
        {"a directory", [](auto& home) { std::filesystem::create_directory(home / "t.ini"); }, ERROR_ACCESS_DENIED,
         true},
        {"a FIFO", [](auto& home) { ::mkfifo((home / "t.ini").c_str(), 0644); }, ERROR_ACCESS_DENIED, true},
        {"a link to a device", [](auto& home) { std::filesystem::create_symlink("/dev/zero", home / "t.ini"); },
         ERROR_ACCESS_DENIED, true},
        {"a read-only file",
         [](auto& home) {
             std::ofstream(home / "t.ini") << "[S]\nk=1\n";
             ::chmod((home / "t.ini").c_str(), 0444);
         },
         ERROR_ACCESS_DENIED, true},
        {"the Windows directory is a file",
         [](auto& home) {
             // The variable points at a regular file, so the path to t.ini runs through a file and
             // ERROR_PATH_NOT_FOUND is expected.
             std::ofstream(home / "file") << "x";
             ::setenv("GLIMMERKINS_HOME", (home / "file").c_str(), 1);
         },
         ERROR_PATH_NOT_FOUND, true},
        {"a read-only folder", [](auto& home) { ::chmod(home.c_str(), 0555); }, ERROR_ACCESS_DENIED, false},
    };
    for (const Case& c : cases) {
        // Root may write into a read-only folder, so that row would not be refused and is skipped.
        if (!c.asRootToo && ::geteuid() == 0) {
            continue;
        }
        FreshWindowsDirectory home;
        c.make(home.path());
        const auto before = Snapshot(home.path());
        // Clearing the last error first stops a code left by an earlier call from passing the
        // check.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "2", "t.ini")) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        ::chmod(home.path().c_str(), 0755);
        // The chmod just before this restores write access taken away by the read-only folder row,
        // before the snapshot is compared.
        EXPECT_EQ(Snapshot(home.path()), before) << c.what;
    }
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
    // Kept already runs past 64 bytes and the new value adds 200 more, so the write cannot finish.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    BOOL written = WritePrivateProfileStringA("S", "k", std::string(200, 'v').c_str(), "t.ini");
    ::setrlimit(RLIMIT_FSIZE, &old);

    // The limit is restored before any check, so reading the file back is not limited.
    EXPECT_FALSE(written);
    EXPECT_EQ(home.Read("t.ini"), Kept);
    // t.ini should be the only entry: a write that failed half way may not leave its temporary
    // file behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

TEST(ProfileWrite, ALinkStaysALinkToTheFileWritten) {
    FreshWindowsDirectory home;
    home.Write("real.ini", "[S]\nk=1\n");
    std::filesystem::create_symlink(home.path() / "real.ini", home.path() / "t.ini");
    // The write reaches the link's target, and the link itself must survive rather than be
    // replaced by a regular file.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "2", "t.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(home.path() / "t.ini"));
    EXPECT_EQ(home.Read("real.ini"), "[S]\nk=2\n");

    // A link to a file not made yet, relative and through a second link: the file is made.
    std::filesystem::create_directory(home.path() / "sub");
    // Both link targets are relative and resolve from the link's own directory: u.ini leads to
    // next.ini, which leads to sub/new.ini. That file does not exist, so it is created with CR LF.
    std::filesystem::create_symlink("sub/new.ini", home.path() / "next.ini");
    std::filesystem::create_symlink("next.ini", home.path() / "u.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "3", "u.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(home.path() / "u.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(home.path() / "next.ini"));
    EXPECT_EQ(home.Read("sub/new.ini"), "[S]\r\nk=3\r\n");
}

// Temporaries left by killed writes go with the next write; one that a live writer holds
// (locked), and other files' temporaries, stay.
TEST(ProfileWrite, LeftTemporariesOfTheFileAreRemovedHeldOnesKept) {
    FreshWindowsDirectory home;
    // The test expects only temporaries of this file with a six-character suffix, such as Ab12Cd,
    // to be removed. .t.ini.toolong7 has eight characters and .other.ini.Ab12Cd belongs to another
    // file, so both stay.
    for (const char* name : {".t.ini.Ab12Cd", ".t.ini.held01", ".other.ini.Ab12Cd", ".t.ini.toolong7"}) {
        home.Write(name, "partial");
    }
    const int held = ::open((home.path() / ".t.ini.held01").c_str(), O_RDONLY);
    // An exclusive flock on .t.ini.held01 stands for a writer still at work, and the write must
    // leave that file alone.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "1", "t.ini"));
    ::close(held);
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".t.ini.Ab12Cd")) << "a left temporary was kept";
    EXPECT_TRUE(std::filesystem::exists(home.path() / ".t.ini.held01")) << "a write in progress lost its file";
    EXPECT_TRUE(std::filesystem::exists(home.path() / ".other.ini.Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(home.path() / ".t.ini.toolong7"));
    // Four entries remain: t.ini, the held temporary, the other file's temporary and the
    // long-suffixed one.
    EXPECT_EQ(Snapshot(home.path()).size(), 4u);
}

TEST(ProfileWrite, JunkFilesKeepTheirBytesAndTakeTheNewValue) {
    for (std::uint32_t seed : ReplayableSeeds("GLIMMERKINS_PROFILE_SEED", 100)) {
        const std::string junk = ProfileJunk(seed, 400);
        FreshWindowsDirectory home;
        home.Write("t.ini", junk);
        // Whatever the junk holds, the write must succeed; the value must read back under a lookup
        // that differs only in case, and the junk must stay as the file's first bytes.
        ASSERT_TRUE(WritePrivateProfileStringA("Fresh Section", "k", "value", "t.ini")) << "seed " << seed;
        char buffer[16];
        GetPrivateProfileStringA("fresh section", "K", "", buffer, sizeof buffer, "t.ini");
        EXPECT_STREQ(buffer, "value") << "seed " << seed;
        EXPECT_TRUE(home.Read("t.ini").starts_with(junk)) << "seed " << seed;
    }
}

}  // namespace
