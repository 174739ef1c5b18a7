// The Linux start forms the command line from its arguments; the switch parser then reads it
// as it reads the platform's. Each row is checked the same way against the .scr under Wine.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "platform/linux/system/process.h"

namespace {

struct FormingCase {
    std::vector<std::string> arguments;
    LaunchKind kind;
    DWORD windowNumber;
};

void PrintTo(const FormingCase& c, std::ostream* out) {
    *out << standin::JoinCommandLine(c.arguments);
}

class CommandLineForming : public testing::TestWithParam<FormingCase> {};

TEST_P(CommandLineForming, EachArgumentStaysOneWord) {
    const FormingCase& c = GetParam();
    const std::string line = standin::JoinCommandLine(c.arguments);
    const LaunchRequest request = ParseLaunchRequest(FindCommandTail(line.c_str()), FALSE);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.windowNumber, c.windowNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineForming,
    testing::Values(FormingCase{{"glimmerkins", "/s"}, LaunchKind::RunFullScreen, 0},
                    FormingCase{{"glimmerkins", "-p", "1234"}, LaunchKind::RunPreview, 1234},
                    FormingCase{{"glimmerkins"}, LaunchKind::Configure, 0},
                    // An empty argument, or a switch and more in one argument, is a quoted word.
                    FormingCase{{"glimmerkins", ""}, LaunchKind::Refused, 0},
                    FormingCase{{"glimmerkins", "/s x"}, LaunchKind::Refused, 0},
                    FormingCase{{"glimmerkins", "- /s"}, LaunchKind::Refused, 0},
                    FormingCase{{"glimmerkins", "/p 1234"}, LaunchKind::Refused, 0},
                    FormingCase{{"glimmerkins", "s\""}, LaunchKind::RunFullScreen, 0},
                    // Line breaks are no separators of the C runtime, so stay unquoted.
                    FormingCase{{"glimmerkins", "\n/s"}, LaunchKind::RunFullScreen, 0},
                    // The program's own path never swallows the switch.
                    FormingCase{{"/tmp/my \"odd\" dir/glimmerkins", "/s"}, LaunchKind::RunFullScreen, 0},
                    FormingCase{{"/tmp/a\"b/glimmerkins", "/c"}, LaunchKind::ConfigureForeground, 0},
                    FormingCase{{"\"glimmerkins", "/p", "77"}, LaunchKind::RunPreview, 77},
                    FormingCase{{"", "/s"}, LaunchKind::RunFullScreen, 0}));

}  // namespace
