// The headless display's script is checked whole before the program starts.
#include <gtest/gtest.h>

#include "platform/linux/display/script.h"

namespace {

using standin::ParseScript;
using Verb = standin::ScriptCommand::Verb;

TEST(HeadlessScript, ReadsEveryVerbWithItsArguments) {
    auto parsed = ParseScript(
        "# a comment line\n"
        "clock 4294967290\n"
        "host 4660 152 112\n"
        "wait 1200   # trailing comment\n"
        "move 3 -2\n"
        "moveto 10 20\n"
        "key 0x20\n"
        "button middle\n"
        "deactivate\n"
        "press 1002\n"
        "choose 1021 2\n"
        "scroll 1001 thumb 7\n"
        "scroll 1001 pageleft\n"
        "type pass word #1\r\n"
        "shot out dir/shot.png\n");
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.commands.size(), 14u);
    EXPECT_EQ(parsed.commands[0].first, 4294967290);
    EXPECT_EQ(parsed.commands[1].third, 112);
    EXPECT_EQ(parsed.commands[3].second, -2);
    EXPECT_EQ(parsed.commands[5].first, 0x20);
    EXPECT_EQ(parsed.commands[6].button, standin::MouseButton::Middle);
    EXPECT_EQ(parsed.commands[10].scroll, standin::ScrollAction::Thumb);
    EXPECT_EQ(parsed.commands[10].second, 7);
    EXPECT_EQ(parsed.commands[12].verb, Verb::Type);
    EXPECT_EQ(parsed.commands[12].text, "pass word #1") << "typed text is taken as written";
    EXPECT_EQ(parsed.commands[13].text, "out dir/shot.png");
    EXPECT_EQ(parsed.commands[13].line, 15);
}

TEST(HeadlessScript, RefusesMalformedLinesWithTheirNumber) {
    struct Case {
        const char* script;
        int line;
    } cases[] = {
        {"wait\n", 1},
        {"wait -5\n", 1},
        {"wait 12abc\n", 1},
        {"\n\nfly 3\n", 3},
        {"key 0\n", 1},
        {"key 300\n", 1},
        {"button up\n", 1},
        {"scroll 1001 thumb\n", 1},
        {"scroll 1001 left 4\n", 1},
        {"scroll 1001 sideways\n", 1},
        {"type\n", 1},
        {"shot\n", 1},
        {"wait 10\nclock 5\n", 2},
        {"wait 10\nhost 1 2 3\n", 2},
        {"host 0 10 10\n", 1},
        {"host 5 10 99999\n", 1},
        {"deactivate now\n", 1},
        {"move 1\n", 1},
    };
    for (const Case& c : cases) {
        auto parsed = ParseScript(c.script);
        EXPECT_NE(parsed.error, "") << c.script;
        EXPECT_EQ(parsed.errorLine, c.line) << c.script;
    }
    std::string withNul("wait 1\0 2\n", 10);
    EXPECT_NE(ParseScript(withNul).error, "");
}

}  // namespace
