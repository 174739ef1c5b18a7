#include "host/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TailCase {
    const char* commandLine;
    const char* tail;
};

void PrintTo(const TailCase& c, std::ostream* out) {
    *out << '"' << c.commandLine << '"';
}

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, StartsAfterTheProgramNameAndItsBlanks) {
    const TailCase& c = GetParam();
    const std::string line = c.commandLine;
    LPCSTR tail = FindCommandTail(line.c_str());
    ASSERT_GE(tail, line.c_str());
    ASSERT_LE(tail, line.c_str() + line.size());
    EXPECT_STREQ(tail, c.tail);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandTail,
                         testing::Values(TailCase{"glimmerkins /s", "/s"},
                                         TailCase{"\"C:\\Program Files\\g.scr\" /p 12", "/p 12"},
                                         // A quoted name followed directly by the switch still ends at the quote.
                                         TailCase{"\"C:\\g.scr\"/s", "/s"}, TailCase{"\"\"/c", "/c"},
                                         // An unquoted name runs up to the first blank and swallows the switch.
                                         TailCase{"g.scr/s", ""},
                                         // A missing closing quote makes everything the name.
                                         TailCase{"\"C:\\no close /s", ""}, TailCase{"\"quoted\"", ""},
                                         // Every byte from 0x01 to 0x20 is blank, tabs and control bytes included.
                                         TailCase{"g.scr \t\r\x01 /p 5", "/p 5"}, TailCase{"g\x01x /s", "x /s"},
                                         // Bytes from 0x80 up belong to the name.
                                         TailCase{"g\xA0name\xFF /s", "/s"}, TailCase{"\xE9 /c", "/c"},
                                         // A first byte that is blank means an empty name.
                                         TailCase{" /s", "/s"}, TailCase{"\t\t-s", "-s"}, TailCase{"", ""},
                                         TailCase{"name", ""}, TailCase{"name   ", ""}));

struct RequestCase {
    const char* tail;
    BOOL isWindows95Family;
    LaunchKind kind;
    DWORD windowNumber;
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << '"' << c.tail << '"' << (c.isWindows95Family ? " (95 family)" : "");
}

class LaunchRequestScan : public testing::TestWithParam<RequestCase> {};

TEST_P(LaunchRequestScan, DecidesOnTheFirstCharacterThatIsNoSeparator) {
    const RequestCase& c = GetParam();
    const LaunchRequest request = ParseLaunchRequest(c.tail, c.isWindows95Family);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.windowNumber, c.windowNumber);
}

constexpr BOOL Nt = FALSE;
constexpr BOOL Win95 = TRUE;

INSTANTIATE_TEST_SUITE_P(
    Table, LaunchRequestScan,
    testing::Values(
        // No switch at all.
        RequestCase{"", Nt, LaunchKind::Configure, 0}, RequestCase{"/", Nt, LaunchKind::Configure, 0},
        RequestCase{" - ", Win95, LaunchKind::Configure, 0}, RequestCase{"--//  ", Nt, LaunchKind::Configure, 0},
        // Full screen: the rest, a number included, is ignored.
        RequestCase{"/s", Nt, LaunchKind::RunFullScreen, 0}, RequestCase{"-S", Nt, LaunchKind::RunFullScreen, 0},
        RequestCase{"s", Nt, LaunchKind::RunFullScreen, 0}, RequestCase{"//s", Nt, LaunchKind::RunFullScreen, 0},
        RequestCase{"- /s", Nt, LaunchKind::RunFullScreen, 0}, RequestCase{"/s 1234", Nt, LaunchKind::RunFullScreen, 0},
        RequestCase{"/sx", Nt, LaunchKind::RunFullScreen, 0},
        // Configuration owned by the foreground window.
        RequestCase{"/c:1234", Nt, LaunchKind::ConfigureForeground, 0},
        RequestCase{"C", Win95, LaunchKind::ConfigureForeground, 0},
        // Preview: spaces only between letter and number, digits up to the first non-digit.
        RequestCase{"/p 1234", Nt, LaunchKind::RunPreview, 1234},
        RequestCase{"/p1234", Nt, LaunchKind::RunPreview, 1234},
        RequestCase{"/P    1234", Nt, LaunchKind::RunPreview, 1234},
        RequestCase{"/l 1234", Nt, LaunchKind::RunPreview, 1234},
        RequestCase{"L1234", Win95, LaunchKind::RunPreview, 1234},
        RequestCase{"/p 12ab34", Nt, LaunchKind::RunPreview, 12},
        RequestCase{"/p 12 34", Nt, LaunchKind::RunPreview, 12},
        RequestCase{"/p 12\xB3", Nt, LaunchKind::RunPreview, 12}, RequestCase{"/p", Nt, LaunchKind::RunPreview, 0},
        RequestCase{"/p 0", Nt, LaunchKind::RunPreview, 0}, RequestCase{"/p:1234", Nt, LaunchKind::RunPreview, 0},
        RequestCase{"/p -5", Nt, LaunchKind::RunPreview, 0}, RequestCase{"/p +5", Nt, LaunchKind::RunPreview, 0},
        RequestCase{"/p 0x1F", Nt, LaunchKind::RunPreview, 0}, RequestCase{"/p\t1234", Nt, LaunchKind::RunPreview, 0},
        // Past ten digits the number wraps modulo 2^32.
        RequestCase{"/p 4294967295", Nt, LaunchKind::RunPreview, 0xFFFFFFFFu},
        RequestCase{"/p 4294967296", Nt, LaunchKind::RunPreview, 0},
        RequestCase{"/p 4294967297", Nt, LaunchKind::RunPreview, 1},
        RequestCase{"/p 99999999999", Nt, LaunchKind::RunPreview, 1215752191u},
        RequestCase{"/p 000000000000000000042", Nt, LaunchKind::RunPreview, 42},
        // Password change only on the Windows 95 family.
        RequestCase{"/a 1234", Win95, LaunchKind::PasswordChange, 1234},
        RequestCase{"/A", Win95, LaunchKind::PasswordChange, 0},
        RequestCase{"-a  77", Win95, LaunchKind::PasswordChange, 77},
        RequestCase{"/a 1234", Nt, LaunchKind::Refused, 0}, RequestCase{"A", Nt, LaunchKind::Refused, 0},
        // Everything else, control bytes and bytes from 0x80 up included.
        RequestCase{"/x", Nt, LaunchKind::Refused, 0}, RequestCase{"/?", Win95, LaunchKind::Refused, 0},
        RequestCase{"/\tp 1234", Nt, LaunchKind::Refused, 0}, RequestCase{"\ts", Nt, LaunchKind::Refused, 0},
        RequestCase{"1234", Nt, LaunchKind::Refused, 0}, RequestCase{"\x80", Nt, LaunchKind::Refused, 0},
        RequestCase{"\xE9s", Win95, LaunchKind::Refused, 0}, RequestCase{"/\xFF", Nt, LaunchKind::Refused, 0},
        RequestCase{"\xD3", Nt, LaunchKind::Refused, 0}));

// Every letter, both cases, on both platforms: only c, s, p, l and (on the Windows 95 family) a
// are switches.
TEST(LaunchRequestScan, EveryLetterInBothCasesOnBothPlatforms) {
    for (const BOOL win95 : {Nt, Win95}) {
        for (char lower = 'a'; lower <= 'z'; ++lower) {
            for (const char letter : {lower, static_cast<char>(lower - 'a' + 'A')}) {
                const std::string tail = std::string("/") + letter + " 9";
                LaunchKind expected = LaunchKind::Refused;
                DWORD number = 0;
                switch (lower) {
                    case 'c':
                        expected = LaunchKind::ConfigureForeground;
                        break;
                    case 's':
                        expected = LaunchKind::RunFullScreen;
                        break;
                    case 'p':
                    case 'l':
                        expected = LaunchKind::RunPreview;
                        number = 9;
                        break;
                    case 'a':
                        expected = win95 ? LaunchKind::PasswordChange : LaunchKind::Refused;
                        number = win95 ? 9 : 0;
                        break;
                    default:
                        break;
                }
                const LaunchRequest request = ParseLaunchRequest(tail.c_str(), win95);
                EXPECT_EQ(request.kind, expected) << "tail " << tail << " win95 " << win95;
                EXPECT_EQ(request.windowNumber, number) << "tail " << tail << " win95 " << win95;
            }
        }
    }
}

}  // namespace
