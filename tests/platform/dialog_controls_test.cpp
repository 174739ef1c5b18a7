// The stand-in's controls: the drop-down list's messages and its list used with the pointer
// and keys, the scroll bar's reports, the edit field with password masking, push buttons.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/testing/test_support.h"
#include "platform/linux/window/classic_look.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/window_internals.h"

namespace {

// One notification as the parent saw it: the message, the low and high words of wParam, and the
// sending window from lParam. The defaulted == lets a whole sequence be compared with EXPECT_EQ.
struct Report {
    UINT message;
    WORD low;
    WORD high;
    HWND from;
    bool operator==(const Report&) const = default;
};
// This is global because ParentProc is a plain callback that cannot reach the fixture. SetUp
// empties it, so each test sees only its own reports.
std::vector<Report> reports;

// For WM_COMMAND the low word is the control id and the high word is the notification code. For
// WM_HSCROLL the low word is the scroll code. Both are answered with 0; every other message takes
// default handling, so the parent still behaves as an ordinary window.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_HSCROLL) {
        reports.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class ControlsTest : public ::testing::Test {
protected:
    // The headless display is set up first, before the parent's class is registered and the parent
    // is made.
    void SetUp() override {
        standin::testing::UseHeadlessDisplay(640, 480);
        reports.clear();
        WNDCLASSA windowClass{};
        windowClass.lpszClassName = "ControlsTestParent";
        windowClass.lpfnWndProc = ParentProc;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        // A visible 400x300 popup at the screen's origin, so its children can be hit with the
        // pointer.
        parent = CreateWindowExA(0, "ControlsTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    // The id travels in the HMENU argument, as for any child window. WS_CHILD and WS_VISIBLE are
    // always added to the given style.
    HWND Child(const char* className, DWORD style, int id, int x, int y, int width, int height, const char* text = "") {
        return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    // Every combo box gets id 20, the id the reports carry. Entries are added in the given order
    // without CBS_SORT, so an entry's index is its position in the list.
    HWND Combo(std::initializer_list<const char*> entries) {
        HWND combo = Child("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 20, 10, 10, 200, 100);
        for (const char* entry : entries) {
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        }
        return combo;
    }
    // Clicks at a point of a window's client area.
    static void ClickAt(HWND window, int x, int y) {
        // The pointer moves in screen coordinates, so the client point is offset by the client
        // origin. DispatchPending runs the click's messages before the caller checks anything.
        POINT origin = standin::ClientOriginOnScreen(window);
        standin::testing::MovePointer(origin.x + x, origin.y + y);
        standin::testing::ClickButton(0);
        standin::testing::DispatchPending();
    }
    static void Press(UINT key) {
        standin::testing::PressKey(key);
        standin::testing::DispatchPending();
    }
    // Finds the open drop-down list by its window class; this is null while the list is closed.
    static HWND OpenList() { return FindWindowA("ComboLBox", nullptr); }
    HWND parent = nullptr;
};

// Searching starts after the given index and wraps: "meet" from 0 finds 1, and from 1 wraps to 0.
// From 99, past the end, "b" still finds 2. An empty or longer text never matches. Entries with
// bytes above 0x7F also match across case: from -1 the upper-case text finds 3, and from 3 the
// search finds 4.
TEST_F(ControlsTest, ComboFindStringMatchesPrefixesWithoutRegardToCase) {
    HWND combo = Combo({"Meet the Glimmerkins", "meet", "Bitmap Trails - Mode 2", "\xC4rger", "\xE4rgerlich"});
    const struct {
        INT_PTR start;
        const char* text;
        LRESULT found;
    } cases[] = {
        {-1, "meet", 0},
        {-1, "MEET THE", 0},
        {0, "meet", 1},
        {1, "meet", 0},
        {-1, "", CB_ERR},
        {-1, "x", CB_ERR},
        {-1, "bitmap trails - mode 2 and more", CB_ERR},
        {-1, "\xE4RGER", 3},
        {3, "\xC4rger", 4},
        {99, "b", 2},
        {-1, "Meet the Glimmerkins!", CB_ERR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)),
                  c.found)
            << "from " << c.start << " '" << c.text << "'";
    }
    // A null text pointer is answered with CB_ERR.
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), 0), CB_ERR);
    // With no entries left, every search fails.
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("m")), CB_ERR);
}

TEST_F(ControlsTest, ComboSelectionAndTextLimits) {
    HWND combo = Combo({"Meet the Glimmerkins", "Two"});
    // A new combo box has no selection.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 0, 0), 0);
    // The limit counts the terminating zero, so limit 20 copies 19 of the 20 characters and
    // returns 19. Limit 1 yields an empty string, and limit 0 writes nothing and leaves
    // "untouched" in place.
    const struct {
        WPARAM limit;
        LRESULT length;
        const char* text;
    } cases[] = {{40, 20, "Meet the Glimmerkins"},
                 {21, 20, "Meet the Glimmerkins"},
                 {20, 19, "Meet the Glimmerkin"},
                 {5, 4, "Meet"},
                 {1, 0, ""},
                 {0, 0, "untouched"}};
    for (const auto& c : cases) {
        char buffer[64] = "untouched";
        EXPECT_EQ(SendMessageA(combo, WM_GETTEXT, c.limit, reinterpret_cast<LPARAM>(buffer)), c.length) << c.limit;
        EXPECT_STREQ(buffer, c.text) << c.limit;
    }
    char buffer[64] = {};
    // CB_GETLBTEXT takes no buffer size and returns the length without the zero: 3 for "Two".
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_STREQ(buffer, "Two");
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 0, 0), 20);
    // Index 2 is past the two entries, and -1 names no entry, so both fail.
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buffer)), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(-1), 0), CB_ERR);
    // -1 and an index past the end clear the selection; the text is then empty.
    for (WPARAM index : {static_cast<WPARAM>(-1), WPARAM{2}}) {
        // Selecting entry 1 first makes each pass start from a selection that then gets cleared.
        SendMessageA(combo, CB_SETCURSEL, 1, 0);
        EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, index, 0), CB_ERR);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessageA(combo, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 0);
        EXPECT_STREQ(buffer, "");
    }
    // Neither CB_SETCURSEL nor WM_GETTEXT produced a report.
    EXPECT_TRUE(reports.empty()) << "messages that set the selection do not notify";
}

TEST_F(ControlsTest, ComboListOpensOverEverythingAndIsChosenFromWithPointerAndKeys) {
    HWND combo = Combo({"Alpha", "Beta", "Gamma"});
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    RECT field{};
    GetClientRect(combo, &field);
    // The window was created 100 tall, but its client is only the field; the list is a separate
    // window.
    EXPECT_LT(field.bottom, 100) << "the closed combo box is only its field";

    ClickAt(combo, field.right / 2, field.bottom / 2);
    HWND list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The list floats above other windows, yet activation stays with the parent and the focus with
    // the combo box.
    EXPECT_NE(standin::WindowExStyle(list) & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(standin::ActiveWindow(), parent);
    EXPECT_EQ(standin::FocusWindow(), combo);
    // Each row is one font line high, so the middle of row 2 lies 2.5 lines down. With a line
    // height of 14, y = 28 + 7 = 35.
    const int itemHeight = standin::text::LineHeight(standin::look::DialogFont());
    ClickAt(list, 10, 2 * itemHeight + itemHeight / 2);  // "Gamma"
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // Choosing an entry closes the list and destroys its window.
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(standin::ActiveWindow(), parent);

    // Keys: F4 opens, Up moves the highlight, Escape closes without a change; closed, Up
    // changes the selection at once.
    Press(VK_F4);
    Press(VK_UP);
    Press(VK_ESCAPE);
    // Escape dropped the moved highlight, so entry 2 is still selected.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    Press(VK_F4);
    Press(VK_UP);
    Press(VK_RETURN);
    // Return committed the highlighted entry, one above 2.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    Press(VK_UP);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    Press(VK_UP);  // already at the top: no change, no report

    // There are exactly three changes: the click (0 to 2), Return (2 to 1) and the closed Up (1 to
    // 0). Opening, moving the highlight, Escape and the Up at the top report nothing.
    const Report change{WM_COMMAND, 20, CBN_SELCHANGE, combo};
    EXPECT_EQ(reports, (std::vector<Report>{change, change, change}));
}

TEST_F(ControlsTest, ScrollBarReportsWhatItsUserDoes) {
    HWND bar = Child("SCROLLBAR", SBS_HORZ | WS_TABSTOP, 30, 10, 200, 300, 16);
    // The range is 1 to 10.
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 1, 10, FALSE));
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 5, TRUE), 1);  // the previous position, clamped into the range
    // 12 is clamped to 10, and the call returns the previous position, 5.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 12, TRUE), 5);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 10);
    // 0 is clamped up to 1.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 0, TRUE), 10);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 1);
    // SB_HORZ addresses the window's own bar rather than the control's value; the call returns 0
    // here.
    EXPECT_EQ(SetScrollPos(bar, SB_HORZ, 3, TRUE), 0);
    // The parent is no scroll bar control, so SB_CTL on it fails.
    EXPECT_FALSE(SetScrollRange(parent, SB_CTL, 1, 10, FALSE));
    // Position 5 puts the thumb in the middle, so x 250 and x 20 land in the page areas on either
    // side.
    SetScrollPos(bar, SB_CTL, 5, TRUE);
    reports.clear();

    ClickAt(bar, 8, 8);    // left arrow
    ClickAt(bar, 292, 8);  // right arrow
    ClickAt(bar, 250, 8);  // page area right of the thumb
    ClickAt(bar, 20, 8);   // page area left of it
    // The keys need the focus: Home reports SB_LEFT and End reports SB_RIGHT.
    standin::SetFocusWindow(bar);
    Press(VK_HOME);
    Press(VK_END);
    // Every action is followed by SB_ENDSCROLL. The high word stays 0 for these codes.
    const Report end{WM_HSCROLL, SB_ENDSCROLL, 0, bar};
    auto step = [&](WORD code) { return Report{WM_HSCROLL, code, 0, bar}; };
    EXPECT_EQ(reports, (std::vector<Report>{step(SB_LINELEFT), end, step(SB_LINERIGHT), end, step(SB_PAGERIGHT), end,
                                            step(SB_PAGELEFT), end, step(SB_LEFT), end, step(SB_RIGHT), end}));

    // Held down, an arrow repeats; the position itself is the parent's to set.
    reports.clear();
    // The button is pressed without being released, so the press is held while the clock advances.
    POINT origin = standin::ClientOriginOnScreen(bar);
    standin::testing::MovePointer(origin.x + 8, origin.y + 8);
    standin::InjectButton(standin::MouseButton::Left, true);
    standin::testing::AdvanceClock(400 + 2 * 50 + 25);  // repeats at 400, 450 and 500 ms
    standin::InjectButton(standin::MouseButton::Left, false);
    standin::testing::DispatchPending();
    // Five reports: the press, three repeats, then SB_ENDSCROLL on release. Index 3 is the last
    // repeat.
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[3], step(SB_LINELEFT));
    EXPECT_EQ(reports[4], end);
    // Still 5: the bar only reports, and ParentProc never calls SetScrollPos.
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 5);
}

TEST_F(ControlsTest, EditTakesTypingAndMasksPasswords) {
    HWND plain = Child("EDIT", WS_TABSTOP, 40, 10, 10, 120, 21);
    HWND password = Child("EDIT", WS_TABSTOP | ES_PASSWORD, 41, 10, 40, 120, 21);
    // A password edit masks with '*' by default.
    EXPECT_EQ(SendMessageA(password, EM_GETPASSWORDCHAR, 0, 0), '*');
    // Characters go in one by one: a, b, then backspace removes b, then c and !, which leaves
    // "ac!". The cast keeps bytes above 0x7F from sign-extending into the WPARAM.
    for (char c : std::string("ab\bc!")) {
        SendMessageA(password, WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    SendMessageA(password, WM_CHAR, 0x1B, 0);  // not a character to insert
    char text[16] = {};
    // WM_GETTEXT returns the real text and its length, 3, not the mask.
    EXPECT_EQ(SendMessageA(password, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_STREQ(text, "ac!");
    // Both fields are the same size, so their pixel buffers compare directly. Plain "***" must
    // look exactly like the masked "ac!".
    SendMessageA(plain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("***"));
    standin::testing::DispatchPending();  // both paint
    auto plainPixels = standin::WindowPixels(plain);
    auto passwordPixels = standin::WindowPixels(password);
    EXPECT_EQ(plainPixels->xrgb, passwordPixels->xrgb) << "the password field shows one '*' a character";
    SendMessageA(plain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("ac!"));
    standin::testing::DispatchPending();
    // With the real text shown, the pixels differ, so the match above came from masking.
    EXPECT_NE(plainPixels->xrgb, passwordPixels->xrgb);
}

TEST_F(ControlsTest, PushButtonClicksReachTheParentOnlyWhenEnabled) {
    HWND button = Child("BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 50, 10, 10, 75, 23, "Go");
    // BM_CLICK and a real pointer click each send one BN_CLICKED. After the button is disabled,
    // BM_CLICK sends nothing, which leaves two reports.
    SendMessageA(button, BM_CLICK, 0, 0);
    ClickAt(button, 30, 10);
    standin::EnableWindowDirect(button, false);
    SendMessageA(button, BM_CLICK, 0, 0);
    const Report click{WM_COMMAND, 50, BN_CLICKED, button};
    EXPECT_EQ(reports, (std::vector<Report>{click, click}));
}

}  // namespace
