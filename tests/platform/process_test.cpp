#include "platform/linux/system/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct JoinCase {
    std::vector<std::string> arguments;
    std::string line;
};

void PrintTo(const JoinCase& c, std::ostream* out) {
    *out << c.line;
}

class CommandLineJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(CommandLineJoin, QuotesEachArgumentAsTheCRuntimeReadsIt) {
    EXPECT_EQ(standin::JoinCommandLine(GetParam().arguments), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineJoin,
    testing::Values(JoinCase{{"/usr/bin/glimmerkins", "/s"}, "/usr/bin/glimmerkins /s"},
                    JoinCase{{"/opt/my savers/glimmerkins", "/p", "1234"}, "\"/opt/my savers/glimmerkins\" /p 1234"},
                    JoinCase{{"a\tb"}, "\"a\tb\""}, JoinCase{{"g"}, "g"}, JoinCase{{}, ""},
                    // A quoted name ends at the next quote whatever comes before it, so quotes in
                    // the name are left out.
                    JoinCase{{"/tmp/my \"odd\" dir/glimmerkins", "/s"}, "\"/tmp/my odd dir/glimmerkins\" /s"},
                    JoinCase{{"\"g", "/s"}, "\"g\" /s"}, JoinCase{{"", "/s"}, "\"\" /s"},
                    // An argument is one word however it reads: quoted when empty or holding a
                    // space or a tab, and nothing else.
                    JoinCase{{"g", "/p 1234"}, "g \"/p 1234\""}, JoinCase{{"g", "", "/s"}, "g \"\" /s"},
                    JoinCase{{"g", "a\tb", "\n/s", "\v"}, "g \"a\tb\" \n/s \v"},
                    // Quotes are escaped; backslashes double only where a quote follows them.
                    JoinCase{{"g", "s\"", "a\\b", "a\\\"b", "a\\", "x y\\"}, "g s\\\" a\\b a\\\\\\\"b a\\ \"x y\\\\\""},
                    JoinCase{{"g", "say \"hi\""}, "g \"say \\\"hi\\\"\""}));

TEST(ExitProcess, FlushesBufferedOutputAndEndsWithTheLowByteOfTheCode) {
    const std::string path = testing::TempDir() + "exit_process_flush.txt";
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
            std::FILE* file = std::fopen(path.c_str(), "w");
            std::setvbuf(file, nullptr, _IOFBF, 4096);
            std::fputs("pending output", file);
            ExitProcess(static_cast<UINT>(-1));
        },
        testing::ExitedWithCode(255), "");
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char text[32] = {};
    EXPECT_NE(std::fgets(text, sizeof text, file), nullptr);
    std::fclose(file);
    EXPECT_STREQ(text, "pending output");
    EXPECT_EXIT(ExitProcess(3), testing::ExitedWithCode(3), "");
}

}  // namespace
