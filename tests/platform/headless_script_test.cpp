// The headless display's script is checked whole before the program starts; its dialog
// verbs are a user's gestures on the controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/display/script.h"
#include "platform/linux/display/script_actions.h"
#include "platform/linux/testing/test_support.h"
#include "platform/linux/window/window_internals.h"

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
        "button left down\n"
        "button left up\n"
        "deactivate\n"
        "press 1002\n"
        "choose 1021 2\n"
        "scroll 1001 thumb 7\n"
        "scroll 1001 pageleft\n"
        "type pass word #1\r\n"
        "shot out dir/shot.png\n");
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.commands.size(), 16u);
    EXPECT_EQ(parsed.commands[0].first, 4294967290);
    EXPECT_EQ(parsed.commands[1].third, 112);
    EXPECT_EQ(parsed.commands[3].second, -2);
    EXPECT_EQ(parsed.commands[5].first, 0x20);
    EXPECT_EQ(parsed.commands[6].button, standin::MouseButton::Middle);
    EXPECT_EQ(parsed.commands[6].first, standin::ButtonClick);
    EXPECT_EQ(parsed.commands[7].first, standin::ButtonDownOnly);
    EXPECT_EQ(parsed.commands[8].first, standin::ButtonUpOnly);
    EXPECT_EQ(parsed.commands[12].scroll, standin::ScrollAction::Thumb);
    EXPECT_EQ(parsed.commands[12].second, 7);
    EXPECT_EQ(parsed.commands[14].verb, Verb::Type);
    EXPECT_EQ(parsed.commands[14].text, "pass word #1") << "typed text is taken as written";
    EXPECT_EQ(parsed.commands[15].text, "out dir/shot.png");
    EXPECT_EQ(parsed.commands[15].line, 17);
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
        {"button left sideways\n", 1},
        {"button left down up\n", 1},
        {"scroll 1001 thumb\n", 1},
        {"scroll 1001 left 4\n", 1},
        {"scroll 1001 sideways\n", 1},
        {"type\n", 1},
        {"shot\n", 1},
        {"\r\nshot \r \n", 2},
        {"wait 10\nclock 5\n", 2},
        {"wait 10\nhost 1 2 3\n", 2},
        {"host 0 10 10\n", 1},
        {"host 5 10 99999\n", 1},
        {"deactivate now\n", 1},
        {"move 1\n", 1},
        {"resize 5 20 20\n", 1},
        {"host 5 10 10\nresize 6 20 20\n", 2},
        {"host 5 10 10\nresize 5 20\n", 2},
        {"host 5 10 10\nresize 5 20 99999\n", 2},
    };
    for (const Case& c : cases) {
        auto parsed = ParseScript(c.script);
        EXPECT_NE(parsed.error, "") << c.script;
        EXPECT_EQ(parsed.errorLine, c.line) << c.script;
    }
    auto resized = ParseScript("host 5 10 10\nwait 1\nresize 5 400 300\n");
    ASSERT_EQ(resized.error, "") << "a host window may be resized at any time";
    EXPECT_EQ(resized.commands[2].verb, Verb::Resize);
    EXPECT_EQ(resized.commands[2].third, 300);
    auto shot = ParseScript("shot out.png \r \n");
    ASSERT_EQ(shot.error, "");
    EXPECT_EQ(shot.commands[0].text, "out.png") << "a file name never ends in blanks or a carriage return";
    std::string withNul("wait 1\0 2\n", 10);
    EXPECT_NE(ParseScript(withNul).error, "");
}

// ---- the verbs' gestures --------------------------------------------------------------------

struct Report {
    // One notification the parent received: its message, the notification code, and the control id
    // or thumb position.
    UINT message;
    WORD code;
    WORD position;
    bool operator==(const Report&) const = default;
};
// Global because RecordingParent is a plain window procedure; cleared in SetUp and before each
// case.
std::vector<Report> reports;

LRESULT CALLBACK RecordingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_HSCROLL) {
        // WM_COMMAND carries the code in the high word and the control id in the low word;
        // WM_HSCROLL carries the code low and the thumb position high, so position holds the id
        // for commands.
        reports.push_back({message, message == WM_COMMAND ? HIWORD(wParam) : LOWORD(wParam),
                           message == WM_COMMAND ? LOWORD(wParam) : HIWORD(wParam)});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Lets gtest print Reports when a comparison of report lists fails.
std::ostream& operator<<(std::ostream& out, const Report& report) {
    return out << "{" << report.message << ", " << report.code << ", " << report.position << "}";
}

class ScriptGestures : public ::testing::Test {
protected:
    // The headless display and the dialog classes must exist before any control is created; the
    // parent is a 400 by 300 popup at (20, 20).
    void SetUp() override {
        standin::testing::UseHeadlessDisplay(640, 480);
        standin::RegisterDialogClasses();
        reports.clear();
        WNDCLASSA windowClass{};
        windowClass.lpszClassName = "GestureParent";
        windowClass.lpfnWndProc = RecordingParent;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        parent = CreateWindowExA(0, "GestureParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        // Handles the messages from creating the parent before a test starts.
        standin::testing::DispatchPending();
    }
    HWND Child(const char* className, DWORD style, int id, int x, int y, int width, int height) {
        // A child's id travels in the menu argument, and that id is what WM_COMMAND reports.
        return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    // Each step once the messages of the one before are handled, as the display runs them;
    // the first failing step's reason, or "".
    static std::string Perform(const standin::Gesture& gesture) {
        for (const standin::GestureStep& step : gesture) {
            std::string error;
            // A false step stops the gesture at once; its message is the result and later steps
            // are not run.
            if (!step(error)) {
                return error;
            }
            standin::testing::DispatchPending();
        }
        return "";
    }
    HWND parent = nullptr;
};

// The list shows a few entries at a time; entries below its window are reached as well, and
// only a change of selection is notified.
TEST_F(ScriptGestures, ChooseReachesEveryEntryOfAListLongerThanItsWindow) {
    // A drop list only 80 high over 12 entries, so most entries lie below its window.
    HWND combo = Child("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 20, 10, 10, 200, 80);
    for (int i = 0; i < 12; ++i) {
        const std::string entry = "Entry " + std::to_string(i);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    const struct {
        int selected;
        int entry;
        int changes;
    } cases[] = {{-1, 0, 1}, {-1, 11, 1}, {3, 0, 1}, {0, 7, 1}, {11, 11, 0}, {7, 6, 1}};
    for (const auto& c : cases) {
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        reports.clear();
        EXPECT_EQ(Perform(standin::ChooseGesture(combo, c.entry)), "") << "entry " << c.entry;
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), c.entry);
        EXPECT_EQ(reports, std::vector<Report>(c.changes, Report{WM_COMMAND, CBN_SELCHANGE, 20}))
            << "from " << c.selected << " to " << c.entry;
        // After each choice the list is closed, no list window remains and the combo has the
        // focus.
        EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
        EXPECT_EQ(FindWindowA("ComboLBox", nullptr), nullptr);
        EXPECT_EQ(standin::FocusWindow(), combo);
    }
}

// The parent here never moves the bar, so every gesture starts from the same thumb and the
// reports show exactly what the pointer (or a key) did.
TEST_F(ScriptGestures, ScrollClicksArrowsAndTrackAndDragsTheThumbToBothEnds) {
    using standin::ScrollAction;
    // A 200 by 16 horizontal bar with range 0 to 100, reset before each case because the parent
    // never moves it.
    HWND bar = Child("SCROLLBAR", SBS_HORZ, 30, 10, 150, 200, 16);
    SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
    const std::vector<Report> none;
    // Turns (code, position) pairs into the WM_HSCROLL reports expected.
    auto reported = [](std::vector<std::pair<WORD, WORD>> codes) {
        std::vector<Report> out;
        for (auto [code, position] : codes) {
            out.push_back({WM_HSCROLL, code, position});
        }
        return out;
    };
    const struct {
        int start;
        bool focused;
        ScrollAction action;
        int position;
        std::vector<Report> expected;
    } cases[] = {
        {50, false, ScrollAction::LineLeft, 0, reported({{SB_LINELEFT, 0}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::LineRight, 0, reported({{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::PageLeft, 0, reported({{SB_PAGELEFT, 0}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::PageRight, 0, reported({{SB_PAGERIGHT, 0}, {SB_ENDSCROLL, 0}})},
        {1, false, ScrollAction::PageLeft, 0, reported({{SB_PAGELEFT, 0}, {SB_ENDSCROLL, 0}})},
        {0, false, ScrollAction::PageLeft, 0, none},  // no track left of the thumb
        {100, false, ScrollAction::PageRight, 0, none},
        {0, false, ScrollAction::LineLeft, 0, reported({{SB_LINELEFT, 0}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::Thumb, 0, reported({{SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::Thumb, 100,
         reported({{SB_THUMBTRACK, 100}, {SB_THUMBPOSITION, 100}, {SB_ENDSCROLL, 0}})},
        {0, false, ScrollAction::Thumb, 37, reported({{SB_THUMBTRACK, 37}, {SB_THUMBPOSITION, 37}, {SB_ENDSCROLL, 0}})},
        {100, false, ScrollAction::Thumb, 99,
         reported({{SB_THUMBTRACK, 99}, {SB_THUMBPOSITION, 99}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::Thumb, 500,
         reported({{SB_THUMBTRACK, 100}, {SB_THUMBPOSITION, 100}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::Thumb, 50, reported({{SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::Left, 0, reported({{SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}})},
        {50, false, ScrollAction::Right, 0,
         reported({{SB_THUMBTRACK, 100}, {SB_THUMBPOSITION, 100}, {SB_ENDSCROLL, 0}})},
        {50, true, ScrollAction::Left, 0, reported({{SB_LEFT, 0}, {SB_ENDSCROLL, 0}})},
        {50, true, ScrollAction::Right, 0, reported({{SB_RIGHT, 0}, {SB_ENDSCROLL, 0}})},
    };
    for (const auto& c : cases) {
        SetScrollPos(bar, SB_CTL, c.start, TRUE);
        standin::SetFocusWindow(c.focused ? bar : parent);
        // Messages from the position and focus changes are handled before reports is cleared, so
        // only the gesture's own are counted.
        standin::testing::DispatchPending();
        reports.clear();
        EXPECT_EQ(Perform(standin::ScrollGesture(bar, c.action, c.position)), "");
        EXPECT_EQ(reports, c.expected) << "from " << c.start << ", action " << int(c.action) << " " << c.position;
        // No gesture may leave the mouse captured.
        EXPECT_EQ(standin::CaptureWindow(), nullptr);
    }
}

TEST_F(ScriptGestures, PressClicksOnlyAButtonThePointerReaches) {
    // With the parent at (20, 20), the button's centre falls near (70, 232), inside the 50..90 by
    // 230..270 square the cover takes later.
    HWND button = Child("BUTTON", BS_PUSHBUTTON, 40, 10, 200, 80, 24);
    EXPECT_EQ(Perform(standin::PressGesture(button)), "");
    // A press clicks the button with id 40 and leaves the keyboard focus on it.
    EXPECT_EQ(reports, std::vector<Report>{Report({WM_COMMAND, BN_CLICKED, 40})});
    EXPECT_EQ(standin::FocusWindow(), button);
    // A window of ours over the button's centre takes the click instead: the press says so.
    reports.clear();
    HWND cover = CreateWindowExA(WS_EX_TOPMOST, "GestureParent", "", WS_POPUP | WS_VISIBLE, 50, 230, 40, 40, nullptr,
                                 nullptr, nullptr, nullptr);
    standin::testing::DispatchPending();
    EXPECT_EQ(Perform(standin::PressGesture(button)), "control 40 is covered where it would be clicked");
    DestroyWindow(cover);
    // A disabled button takes no click.
    standin::EnableWindowDirect(button, false);
    standin::testing::DispatchPending();
    EXPECT_EQ(Perform(standin::PressGesture(button)), "");
    // Neither the covered press nor the disabled one produced any report since the clear above.
    EXPECT_EQ(reports, std::vector<Report>{});
}

// Longer than the keys the window manager remembers waiting to be translated, with blanks and
// signs that have no key of their own: each arrives as typed, in order.
TEST_F(ScriptGestures, TypeEntersEveryCharacterInOrder) {
    // The edit scrolls sideways, so text wider than its 300 pixels is still all taken in.
    HWND edit = Child("EDIT", ES_AUTOHSCROLL | WS_TABSTOP, 50, 10, 240, 300, 20);
    standin::SetFocusWindow(edit);
    // Blanks, punctuation, braces, '#' and a byte beyond ASCII are all typed.
    const std::string text = "Open:Sesame! 0123456789 the quick brown fox, {jumps} #1 \xE4rger";
    standin::Gesture gesture;
    std::string error;
    // ScriptType fills the gesture and fails with a reason when there is nothing to type into.
    ASSERT_TRUE(standin::ScriptType(text, gesture, error)) << error;
    EXPECT_EQ(Perform(gesture), "");
    // The edit's text must equal the typed text byte for byte, in order.
    EXPECT_EQ(standin::WindowText(edit), text);
    standin::SetFocusWindow(nullptr);
    // With no focus window, typing is refused at once.
    EXPECT_FALSE(standin::ScriptType("x", gesture, error));
    EXPECT_EQ(error, "no window has the keyboard focus to type into");
}

}  // namespace
