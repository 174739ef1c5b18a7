/*
 * Tests the front door that reads a run's Linux-style flags before the classic switch parser sees
 * them. ReadFrontDoor takes the full argument list and the value of XSCREENSAVER_WINDOW and
 * returns a plan. The plan either ends the run with an exit status and message, or hands on the
 * words for the switch parser, a preview place and settings for the run. Separate tests cover the
 * parser's own refusals, the usage text, and profile overrides, which change what profile reads
 * return for this run without touching the file.
 */
#include "platform/linux/system/front_door.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fresh_windows_directory.h"
#include "platform/linux/system/system_state.h"
#include "platform/platform.h"

namespace {

using standin::PreviewPlace;

// One row of the table: the words and host window given to the front door, then the plan expected
// back.
struct DoorCase {
    std::vector<std::string> arguments;  // after the program name
    // nullptr leaves the variable unset; the rows show an empty value behaving the same, falling
    // back to the display's root.
    const char* hostWindow;              // XSCREENSAVER_WINDOW
    // GoesOn means the run continues; help and version end it with 0 and every refusal with 255.
    std::optional<int> exitStatus;
    std::vector<std::string> handedOn;  // the words the switch parser gets, when the run goes on
    PreviewPlace preview;
    std::vector<std::string> settings;  // "key=value"
    // nullptr means the plan must carry no error text at all.
    const char* errorHolds;             // a piece of the message, for refusals
};

// gtest prints a failing row through this; bracketing each word makes empty words and embedded
// blanks visible, e.g. [-p][1234].
void PrintTo(const DoorCase& c, std::ostream* out) {
    for (const std::string& word : c.arguments) {
        *out << '[' << word << ']';
    }
}

// Short names keep each table row on one line.
constexpr std::optional<int> GoesOn = std::nullopt;
constexpr PreviewPlace Switches = PreviewPlace::AsTheSwitchesSay;
constexpr PreviewPlace InWindow = PreviewPlace::Window;

class FrontDoor : public testing::TestWithParam<DoorCase> {};

TEST_P(FrontDoor, TakesTheLinuxFlagsAndHandsTheSwitchesOn) {
    const DoorCase& c = GetParam();
    // ReadFrontDoor takes the whole argument list, program name first, so the name is put in front
    // here and expected back in front at 97.
    std::vector<std::string> arguments{"glimmerkins"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const standin::FrontDoorPlan plan = standin::ReadFrontDoor(arguments, c.hostWindow);
    EXPECT_EQ(plan.exitStatus, c.exitStatus);
    // A refusal's message must hold the expected piece and end in a newline, so it can be printed
    // as it is.
    if (c.errorHolds != nullptr) {
        EXPECT_NE(plan.error.find(c.errorHolds), std::string::npos) << plan.error;
        EXPECT_EQ(plan.error.back(), '\n');
    } else {
        EXPECT_EQ(plan.error, "");
    }
    // When the run ends, the arguments, preview and settings are not checked.
    if (plan.exitStatus) {
        return;
    }
    std::vector<std::string> expected{"glimmerkins"};
    expected.insert(expected.end(), c.handedOn.begin(), c.handedOn.end());
    EXPECT_EQ(plan.arguments, expected);
    EXPECT_EQ(plan.preview, c.preview);
    std::vector<std::string> settings;
    // Every setting must target the same profile file and section; flattening to key=value keeps
    // their order and duplicates, so -mode 1 -mode 2 must give two entries.
    for (const standin::SettingForRun& setting : plan.settings) {
        EXPECT_EQ(setting.fileName, "vezodov.ini");
        EXPECT_EQ(setting.section, "Glimmerkins ScreenSaver");
        settings.push_back(setting.key + "=" + setting.value);
    }
    EXPECT_EQ(settings, c.settings);
}

// The classic switches, with slash, dash or double dash and in any case, reach the parser
// unchanged, and no words at all stay no words.
INSTANTIATE_TEST_SUITE_P(Switches, FrontDoor,
                         testing::Values(
                             // The classic switches pass untouched, however they are written.
                             DoorCase{{"/s"}, nullptr, GoesOn, {"/s"}, Switches, {}, nullptr},
                             DoorCase{{"-s"}, nullptr, GoesOn, {"-s"}, Switches, {}, nullptr},
                             DoorCase{{"--S"}, nullptr, GoesOn, {"--S"}, Switches, {}, nullptr},
                             DoorCase{{"-c"}, nullptr, GoesOn, {"-c"}, Switches, {}, nullptr},
                             DoorCase{{"-p", "1234"}, nullptr, GoesOn, {"-p", "1234"}, Switches, {}, nullptr},
                             DoorCase{{"-l77"}, nullptr, GoesOn, {"-l77"}, Switches, {}, nullptr},
                             DoorCase{{"-a", "5"}, nullptr, GoesOn, {"-a", "5"}, Switches, {}, nullptr},
                             DoorCase{{"-", "/s"}, nullptr, GoesOn, {"-", "/s"}, Switches, {}, nullptr},
                             DoorCase{{}, nullptr, GoesOn, {}, Switches, {}, nullptr},
                             // Words without a dash are the parser's, refused or not.
                             DoorCase{{"/?"}, nullptr, GoesOn, {"/?"}, Switches, {}, nullptr},
                             DoorCase{{"x"}, nullptr, GoesOn, {"x"}, Switches, {}, nullptr}));

// Window ids are rewritten as /p with the decimal value: 0x400001 is 4194305, 0x2a00007 is
// 44040199, and 0xFFFFFFFF (any letter case) is 4294967295. --help wins even after a classic
// switch and in its single-dash spelling.
INSTANTIATE_TEST_SUITE_P(
    Flags, FrontDoor,
    testing::Values(DoorCase{{"--help"}, nullptr, 0, {}, Switches, {}, nullptr},
                    DoorCase{{"-h"}, nullptr, 0, {}, Switches, {}, nullptr},
                    DoorCase{{"/s", "-help"}, nullptr, 0, {}, Switches, {}, nullptr},
                    DoorCase{{"--version"}, nullptr, 0, {}, Switches, {}, nullptr},
                    // A host's window, decimal or hex, becomes the classic preview switch.
                    DoorCase{{"-window-id", "0x400001"}, nullptr, GoesOn, {"/p", "4194305"}, InWindow, {}, nullptr},
                    DoorCase{{"--window-id", "1234"}, nullptr, GoesOn, {"/p", "1234"}, InWindow, {}, nullptr},
                    DoorCase{{"--window-id=0XfFfFfFfF"}, nullptr, GoesOn, {"/p", "4294967295"}, InWindow, {}, nullptr},
                    // -root is the host's window when it names one, else the display's root.
                    DoorCase{{"-root"}, "0x2a00007", GoesOn, {"/p", "44040199"}, InWindow, {}, nullptr},
                    DoorCase{{"-root"}, "", GoesOn, {}, PreviewPlace::DisplayRoot, {}, nullptr},
                    DoorCase{{"--root"}, nullptr, GoesOn, {}, PreviewPlace::DisplayRoot, {}, nullptr},
                    // A window the host names outright wins over -root, as xscreensaver's preview passes both.
                    DoorCase{{"-root", "-window-id", "0x10"}, "0x20", GoesOn, {"/p", "16"}, InWindow, {}, nullptr},
                    // Settings for the run, in any order and either spelling.
                    DoorCase{{"-root", "-mode", "3", "--speed=10", "-picture", "1"},
                             "77",
                             GoesOn,
                             {"/p", "77"},
                             InWindow,
                             {"Selected Mode=3", "Redraw Speed=10", "Selected Bitmap=1"},
                             nullptr},
                    DoorCase{{"-speed", "2", "-s"}, nullptr, GoesOn, {"-s"}, Switches, {"Redraw Speed=2"}, nullptr},
                    DoorCase{{"/p", "9", "-mode", "1", "-mode", "2"},
                             nullptr,
                             GoesOn,
                             {"/p", "9"},
                             Switches,
                             {"Selected Mode=1", "Selected Mode=2"},
                             nullptr}));

// Every refusal ends the run with 255. A window id must be nonzero, fit 32 bits (0x100000000
// fails) and use 0x for letters (12ab fails). -window-id given twice is refused, and so is -root
// beside a classic switch. Mode must be 1 to 3, and speed and picture 1 to 10. An unknown flag is
// refused even after --help.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FrontDoor,
    testing::Values(DoorCase{{"-root", "-bogus"}, nullptr, 255, {}, Switches, {}, "unknown flag \"-bogus\""},
                    DoorCase{{"--help", "--bogus"}, nullptr, 255, {}, Switches, {}, "unknown flag"},
                    // A word that starts like a switch but goes on is a flag, and unknown.
                    DoorCase{{"-sx"}, nullptr, 255, {}, Switches, {}, "unknown flag \"-sx\""},
                    DoorCase{{"--settings"}, nullptr, 255, {}, Switches, {}, "unknown flag"},
                    DoorCase{{"-window-id"}, nullptr, 255, {}, Switches, {}, "-window-id needs a value"},
                    DoorCase{{"-window-id", "0"}, nullptr, 255, {}, Switches, {}, "not \"0\""},
                    DoorCase{{"-window-id", "0x100000000"}, nullptr, 255, {}, Switches, {}, "X window id"},
                    DoorCase{{"-window-id", "12ab"}, nullptr, 255, {}, Switches, {}, "X window id"},
                    DoorCase{{"-root"}, "0xZZ", 255, {}, Switches, {}, "XSCREENSAVER_WINDOW=0xZZ"},
                    DoorCase{
                        {"-window-id", "5", "-window-id", "6"}, nullptr, 255, {}, Switches, {}, "give one of them"},
                    DoorCase{{"-root", "/s"}, nullptr, 255, {}, Switches, {}, "cannot go with \"/s\""},
                    DoorCase{{"-mode", "4", "/s"}, nullptr, 255, {}, Switches, {}, "a mode from 1 to 3, not \"4\""},
                    DoorCase{{"-speed", "0", "/s"}, nullptr, 255, {}, Switches, {}, "a speed from 1 to 10"},
                    DoorCase{{"-speed", "-3", "/s"}, nullptr, 255, {}, Switches, {}, "not \"-3\""},
                    DoorCase{{"-picture=11", "/s"}, nullptr, 255, {}, Switches, {}, "a picture from 1 to 10"},
                    DoorCase{{"-picture"}, nullptr, 255, {}, Switches, {}, "needs a value"},
                    DoorCase{{"-root=1"}, nullptr, 255, {}, Switches, {}, "takes no value"},
                    // Settings for a run never reach the dialog, which would save them.
                    DoorCase{{"-mode", "2"}, nullptr, 255, {}, Switches, {}, "settings dialog"},
                    DoorCase{{"-mode", "2", "/c"}, nullptr, 255, {}, Switches, {}, "settings dialog"}));

// One row for the switch parser's judgement: words after the program name, whether passwords are
// offered, and the expected reason.
struct RefusalCase {
    std::vector<std::string> arguments;
    bool passwordsOffered;
    const char* why;  // a piece of the reason, or "" when the switches may be carried out
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    for (const std::string& word : c.arguments) {
        *out << '[' << word << ']';
    }
}

class SwitchRefusal : public testing::TestWithParam<RefusalCase> {};

// ReadSwitchRequest parses the words, and WhySwitchesAreRefused judges the request; /a is accepted
// only when passwords are offered.
TEST_P(SwitchRefusal, SaysWhyTheParserWillRefuse) {
    const RefusalCase& c = GetParam();
    std::vector<std::string> arguments{"glimmerkins"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const std::string why = standin::WhySwitchesAreRefused(standin::ReadSwitchRequest(arguments), c.passwordsOffered);
    // An empty expected reason means the switches must be accepted with an empty answer.
    if (*c.why == '\0') {
        EXPECT_EQ(why, "");
    } else {
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// /p12 joined is accepted. A hex /p value is refused with a hint to let the shell convert it. An
// empty word is named in quotes, and a word with a blank inside is not a switch.
INSTANTIATE_TEST_SUITE_P(Table, SwitchRefusal,
                         testing::Values(RefusalCase{{"/s"}, false, ""}, RefusalCase{{}, false, ""},
                                         RefusalCase{{"-p", "12"}, false, ""}, RefusalCase{{"/p12"}, false, ""},
                                         RefusalCase{{"/a"}, true, ""},
                                         RefusalCase{{"/a"}, false, "Windows 95 family only"},
                                         RefusalCase{{"/x"}, false, "unknown switch /x;"},
                                         RefusalCase{{""}, false, "unknown switch \"\";"},
                                         RefusalCase{{"/s x"}, false, "unknown switch \"/s x\";"},
                                         RefusalCase{{"/p", "0x400001"}, false, "write /p $((XSCREENSAVER_WINDOW))"},
                                         RefusalCase{{"/p"}, false, "needs the number of the window"},
                                         RefusalCase{{"/p", "0"}, false, "\"0\" is no window number"},
                                         RefusalCase{{"/l", "abc"}, false, "\"abc\" is no window number"}));

// The usage text must mention each flag the front door accepts, so a flag added without usage text
// fails here.
TEST(FrontDoor, UsageNamesEveryFlag) {
    const std::string usage = standin::UsageText();
    for (const char* flag : {"-root", "-window-id", "-mode", "-speed", "-picture", "--help", "--version"}) {
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
}

// Creating the directory first points GLIMMERKINS_HOME at it before any profile is read. The
// overrides live in the shared System() state and are keyed by file, section and key.
TEST(ProfileOverrides, ReplaceTheFilesValuesForReadsAndNeverReachTheFile) {
    FreshWindowsDirectory home;
    home.Write("vezodov.ini", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=5\r\nSelected Mode=1\r\n");
    standin::System().profileOverrides.Set("vezodov.ini", "Glimmerkins ScreenSaver", "Redraw Speed", "9");
    standin::System().profileOverrides.Set("vezodov.ini", "Glimmerkins ScreenSaver", "Selected Bitmap", "2");

    // Section and key match regardless of case, so the override of 9 is found through differently
    // cased names; a key without an override falls through to the file's 1.
    EXPECT_EQ(GetPrivateProfileIntA("glimmerkins screensaver", "REDRAW SPEED", 5, "vezodov.ini"), 9u);
    EXPECT_EQ(GetPrivateProfileIntA("Glimmerkins ScreenSaver", "Selected Mode", 0, "vezodov.ini"), 1u);
    // Zeroed so the string read leaves a terminated result to compare.
    char text[10] = {};
    // A key the file lacks is given too.
    EXPECT_EQ(
        GetPrivateProfileStringA("Glimmerkins ScreenSaver", "Selected Bitmap", "1", text, sizeof text, "vezodov.ini"),
        1u);
    // The string read returns the number of characters copied, 1 for "2".
    EXPECT_STREQ(text, "2");
    // Another file, or another section, reads as it is.
    home.Write("other.ini", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=4\r\n");
    EXPECT_EQ(GetPrivateProfileIntA("Glimmerkins ScreenSaver", "Redraw Speed", 5, "other.ini"), 4u);
    EXPECT_EQ(GetPrivateProfileIntA("Other", "Redraw Speed", 3, "vezodov.ini"), 3u);

    // A write keeps to the file: the run's values neither reach it nor go away.
    EXPECT_TRUE(WritePrivateProfileStringA("Glimmerkins ScreenSaver", "Selected Mode", "3", "vezodov.ini"));
    // The file shows the written mode 3 but still Redraw Speed=5: the override of 9 was never
    // written, yet reads still return it.
    EXPECT_EQ(home.Read("vezodov.ini"), "[Glimmerkins ScreenSaver]\r\nRedraw Speed=5\r\nSelected Mode=3\r\n");
    EXPECT_EQ(GetPrivateProfileIntA("Glimmerkins ScreenSaver", "Redraw Speed", 5, "vezodov.ini"), 9u);
}

}  // namespace
