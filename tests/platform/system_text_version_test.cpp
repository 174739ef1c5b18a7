// wsprintfA, CharNextA, GetVersionExA and the screen-saver-running state.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/linux/system/screen_saver_running.h"
#include "platform/platform.h"

namespace {

// Each value goes through wsprintfA with one int argument, and the return must equal the length of
// the expected text, so the count leaves out the terminator.
TEST(Wsprintf, NumberTable) {
    struct Case {
        const char* format;
        int value;
        const char* expected;
    };
    // %u and %lx read -1 as 32-bit unsigned, %hd cuts 65535 to a short and gives -1, %#X of 0 gets
    // no prefix, and an unknown conversion such as %q is copied as it stands while the 3 still
    // goes to the following %d.
    const Case cases[] = {
        {"%ld", 5, "5"},
        {"%d", -42, "-42"},
        {"%i", 0, "0"},
        {"%ld", INT_MIN, "-2147483648"},
        {"[%5d]", 42, "[   42]"},
        {"[%-5d]", 42, "[42   ]"},
        {"[%05d]", -42, "[-0042]"},
        {"[%.3d]", 7, "[007]"},
        {"%u", -1, "4294967295"},
        {"%lu", 7, "7"},
        {"%x", 255, "ff"},
        {"%X", 255, "FF"},
        {"%lx", -1, "ffffffff"},
        {"[%#06x]", 255, "[0x00ff]"},
        {"%#X", 0, "0"},
        {"%hd", 65535, "-1"},
        {"%c", 'A', "A"},
        {"100%% %d", 1, "100% 1"},
        {"%q%d", 3, "%q3"},  // not a conversion: copied, no argument taken
    };
    for (const Case& c : cases) {
        char buffer[64];
        int written = wsprintfA(buffer, c.format, c.value);
        EXPECT_STREQ(buffer, c.expected) << c.format;
        EXPECT_EQ(written, static_cast<int>(std::strlen(c.expected))) << c.format;
    }
}

TEST(Wsprintf, TextTable) {
    struct Case {
        const char* format;
        const char* text;
        const char* expected;
    };
    // A zero flag with %s still pads with spaces, a null text prints "(null)", and a lone % at the
    // end of the format is dropped.
    const Case cases[] = {
        {"%s", "abc", "abc"},  {"[%5s]", "abc", "[  abc]"}, {"[%-5s]", "abc", "[abc  ]"}, {"[%05s]", "abc", "[  abc]"},
        {"%.2s", "abc", "ab"}, {"%s", nullptr, "(null)"},   {"end %", "x", "end "},
    };
    for (const Case& c : cases) {
        char buffer[64];
        EXPECT_EQ(wsprintfA(buffer, c.format, c.text), static_cast<int>(std::strlen(c.expected))) << c.format;
        EXPECT_STREQ(buffer, c.expected) << c.format;
    }
}

// Two 3000-byte texts would make 6000 characters, but output stops at 1023 plus the terminator, so
// buffer[1024] keeps its X. A field width of 2000 is cut at the same place.
TEST(Wsprintf, OutputStopsAt1024Bytes) {
    const std::string longText(3000, 'z');
    std::string buffer(2048, 'X');
    EXPECT_EQ(wsprintfA(buffer.data(), "%s%s", longText.c_str(), longText.c_str()), 1023);
    EXPECT_EQ(buffer[1022], 'z');
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], 'X');
    EXPECT_EQ(wsprintfA(buffer.data(), "%2000d", 1), 1023);
    EXPECT_EQ(buffer[1024], 'X');
}

// CharNextA steps one byte per character and stays on the terminator once it gets there.
TEST(CharNext, OneByteAndNeverPastTheEnd) {
    const char text[] = "ab";
    EXPECT_EQ(CharNextA(text), text + 1);
    EXPECT_EQ(CharNextA(text + 2), text + 2);
}

TEST(Version, PlatformChosenByEnvironment) {
    struct Case {
        const char* value;  // nullptr: unset
        DWORD platform;
    };
    // An unset, empty, "nt" or "NT" value gives the NT platform, and only "95" gives the other
    // one.
    const Case cases[] = {
        {nullptr, VER_PLATFORM_WIN32_NT}, {"nt", VER_PLATFORM_WIN32_NT},      {"NT", VER_PLATFORM_WIN32_NT},
        {"", VER_PLATFORM_WIN32_NT},      {"95", VER_PLATFORM_WIN32_WINDOWS},
    };
    for (const Case& c : cases) {
        if (c.value) {
            ::setenv("GLIMMERKINS_PLATFORM", c.value, 1);
        } else {
            ::unsetenv("GLIMMERKINS_PLATFORM");
        }
        // Both record sizes are accepted. Filling the record with 0xEE first shows that the last
        // byte of the declared size is written and the byte just past it is not.
        for (DWORD size : {148u, 156u}) {
            unsigned char record[200];
            std::memset(record, 0xEE, sizeof record);
            auto* info = reinterpret_cast<OSVERSIONINFOA*>(record);
            info->dwOSVersionInfoSize = size;
            ASSERT_TRUE(GetVersionExA(info)) << (c.value ? c.value : "(unset)");
            EXPECT_EQ(info->dwPlatformId, c.platform) << (c.value ? c.value : "(unset)");
            EXPECT_EQ(info->dwMajorVersion, 4u);
            EXPECT_EQ(record[size - 1], 0) << "the whole record is filled";
            EXPECT_EQ(record[size], 0xEE) << "nothing past the record is written";
        }
    }
}

TEST(Version, WrongRecordSizeFails) {
    // Sizes one off either accepted size fail, as do zero, a size that is too large, and a null
    // record.
    for (DWORD size : {0u, 147u, 149u, 155u, 200u}) {
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = size;
        EXPECT_FALSE(GetVersionExA(&info)) << size;
    }
    EXPECT_FALSE(GetVersionExA(nullptr));
}

// An unknown value falls back to NT. The warning names "os2" once over three calls, which holds
// only if find and rfind meet at the same place.
TEST(Version, UnknownPlatformWarnsOnce) {
    ::setenv("GLIMMERKINS_PLATFORM", "os2", 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = sizeof info;
        GetVersionExA(&info);
    }
    std::string warning = testing::internal::GetCapturedStderr();
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_NE(warning.find("os2"), std::string::npos);
    EXPECT_EQ(warning.find("os2"), warning.rfind("os2")) << warning;
}

// The state is held for the whole process, so this test expects it to start false. Any nonzero
// uiParam, 5 included, sets it, and the state before the change is written over the 7 put in
// previous.
TEST(ScreenSaverRunning, KeepsStateAndHandsBackThePrevious) {
    EXPECT_FALSE(standin::ScreenSaverRunningState());
    BOOL previous = 7;
    EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, 1, &previous, 0));
    EXPECT_EQ(previous, FALSE);
    EXPECT_TRUE(standin::ScreenSaverRunningState());
    EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, 5, &previous, 0));
    EXPECT_EQ(previous, TRUE);
    // A null pvParam is accepted when only clearing the state.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, 0, nullptr, 0));
    EXPECT_FALSE(standin::ScreenSaverRunningState());
    // Another action code fails and leaves the state unchanged.
    EXPECT_FALSE(SystemParametersInfoA(0x0011, 1, &previous, 0));
    EXPECT_FALSE(standin::ScreenSaverRunningState());
}

}  // namespace
