// The dialog manager: creation from a template, tab order, the default button, Enter and
// Escape, the modal loop (owner disabled, every window's messages dispatched, EndDialog's
// result) and message boxes. Modal loops run on a headless script.
#include "platform/linux/dialogs/dialog_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dialog_template_writer.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/testing/test_support.h"
#include "platform/linux/window/classic_look.h"
#include "platform/linux/window/window_internals.h"

namespace {

using dialog_test::Item;

// Every WM_COMMAND the dialog procedure receives, as id and control, in arrival order.
std::vector<std::pair<WORD, HWND>> commands;
// The lParam that WM_INITDIALOG delivered; Create passes 77.
LPARAM initParam = 0;
// RecordingProc returns this for WM_INITDIALOG; SetUp resets it to TRUE.
INT_PTR initResult = TRUE;

// Each WM_COMMAND is recorded and answered TRUE; id 5 also ends the dialog with 42, which the
// modal test expects back. Every other message returns FALSE, leaving it to the dialog manager's
// own handling.
INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        initParam = lParam;
        return initResult;
    }
    if (message == WM_COMMAND) {
        commands.emplace_back(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        if (LOWORD(wParam) == 5) {
            EndDialog(dialog, 42);
        }
        return TRUE;
    }
    return FALSE;
}

// Each control sits at x 10 and is 50x14 dialog units; only the row differs.
Item Control(WORD classOrdinal, WORD id, DWORD style, const std::string& text, short y) {
    Item item;
    item.classOrdinal = classOrdinal;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.text = text;
    item.x = 10;
    item.y = y;
    item.cx = 50;
    item.cy = 14;
    return item;
}

// Edit 10 (tab stop), a label, push button 3, a disabled button 4, default button 5,
// button 6 without a tab stop.
standin::DialogTemplate SampleTemplate() {
    // The item order is the template order, which the tab test expects as the Tab order. The
    // label's id 0xFFFF marks it as having no id of its own.
    std::vector<Item> items = {
        Control(0x81, 10, WS_TABSTOP, "", 5),
        Control(0x82, 0xFFFF, SS_LEFT, "Label", 20),
        Control(0x80, 3, WS_TABSTOP, "Three", 35),
        Control(0x80, 4, WS_TABSTOP | WS_DISABLED, "Four", 50),
        Control(0x80, 5, WS_TABSTOP | BS_DEFPUSHBUTTON, "Five", 65),
        Control(0x80, 6, 0, "Six", 80),
    };
    std::string error;
    // The dialog is 120x100 units at (20, 10). The creation test expects 120 units as 180 px, 100
    // units as 162 px, and a position of (30, 16).
    auto bytes = dialog_test::TemplateWriter().Write(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, "Sample", 120,
                                                     100, items, 20, 10);
    return *standin::ParseDialogTemplate(bytes, error);
}

// A button wears the default frame when its WM_GETDLGCODE answer includes DLGC_DEFPUSHBUTTON.
bool WearsDefaultFrame(HWND button) {
    return (SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
}

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::testing::UseHeadlessDisplay(640, 480);
        commands.clear();
        initResult = TRUE;
    }
    // The 77 passed here comes back through initParam.
    HWND Create(HWND owner = nullptr) {
        return standin::CreateDialogFromTemplate(SampleTemplate(), nullptr, owner, RecordingProc, 77);
    }
    // A key as the modal loop sees it: first the dialog manager, then the control.
    void Key(HWND dialog, UINT key, UINT message = WM_KEYDOWN) {
        // The message is aimed at the focused window, as a real key would be. IsDialogMessageA
        // takes Tab, Enter and Escape; anything it declines goes to the control.
        MSG msg{standin::FocusWindow(), message, key, 0, 0, {0, 0}};
        if (!IsDialogMessageA(dialog, &msg)) {
            DispatchMessageA(&msg);
        }
    }
    // The file name carries the process id, so separate test processes do not share a script.
    // setenv overwrites, so each test replaces the previous script.
    void RunScript(const std::string& lines) {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("dialog-script-" + std::to_string(getpid()));
        std::ofstream(path) << lines;
        setenv("GLIMMERKINS_SCRIPT", path.c_str(), 1);
    }
};

TEST_F(DialogManagerTest, CreatesControlsFromTheTemplateInDialogUnits) {
    HWND dialog = Create();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(initParam, 77);
    RECT client{};
    GetClientRect(dialog, &client);
    // 120 units become 180 px, 1.5 px each.
    EXPECT_EQ(client.right, 180);   // 120 units
    EXPECT_EQ(client.bottom, 162);  // 100 units
    RECT window{};
    standin::WindowRect(dialog, window);
    EXPECT_EQ(window.left, 30);  // template position from the screen's origin without an owner
    EXPECT_EQ(window.top, 16);
    HWND three = GetDlgItem(dialog, 3);
    ASSERT_NE(three, nullptr);
    RECT rect{};
    standin::WindowRect(three, rect);
    // The control scales like the dialog: x 10 becomes 15, y 35 becomes 56, and width 50 becomes
    // 75.
    EXPECT_EQ(rect.left, 15);
    EXPECT_EQ(rect.top, 56);
    EXPECT_EQ(rect.right - rect.left, 75);
    EXPECT_EQ(standin::WindowText(three), "Three");
    // With no control of id 99, GetDlgItem returns null and SendDlgItemMessageA returns 0.
    EXPECT_EQ(GetDlgItem(dialog, 99), nullptr);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 99, WM_GETTEXTLENGTH, 0, 0), 0);
    // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
    EXPECT_EQ(standin::FocusWindow(), GetDlgItem(dialog, 10));
}

// Each window of a dialog keeps its own pixels, so a damaged template's sizes must not turn
// into gigabytes: a dialog whose windows need too many pixels is refused before any is made.
TEST_F(DialogManagerTest, RefusesTemplatesWhoseWindowsNeedTooManyPixels) {
    struct SizeCase {
        const char* name;
        short cx, cy;
        std::vector<Item> items;
        bool made;
    };
    // Builds button 3 at the top with the given size.
    auto sized = [](short cx, short cy) {
        Item item = Control(0x80, 3, WS_TABSTOP, "Big", 0);
        item.cx = cx;
        item.cy = cy;
        return item;
    };
    // 32767 is the largest value a short holds. Each 2000x2000 control passes alone, but three
    // together exceed the budget. Negative sizes yield empty windows with no pixels, so that
    // dialog is made.
    const SizeCase cases[] = {
        {"the largest sizes a template can hold", 32767, 32767, {}, false},
        {"one control that large in a small dialog", 100, 80, {sized(32767, 32767)}, false},
        {"controls fitting one by one, too large together", 100, 80, std::vector<Item>(3, sized(2000, 2000)), false},
        {"negative sizes, which make empty windows", -32768, -32768, {sized(-32768, -1)}, true},
        {"a large dialog within the budget", 2000, 1000, {sized(2000, 1000)}, true},
    };
    for (const SizeCase& c : cases) {
        std::string error;
        // There is no DS_SETFONT and no position here; only the sizes vary.
        auto bytes = dialog_test::TemplateWriter().Write(WS_POPUP | WS_CAPTION, "Sized", c.cx, c.cy, c.items);
        std::optional<standin::DialogTemplate> parsed = standin::ParseDialogTemplate(bytes, error);
        // Parsing must succeed, so a refusal can only come from creation.
        ASSERT_TRUE(parsed) << c.name << ": " << error;
        HWND dialog = standin::CreateDialogFromTemplate(*parsed, nullptr, nullptr, RecordingProc, 0);
        EXPECT_EQ(dialog != nullptr, c.made) << c.name;
        if (dialog != nullptr) {
            // Each dialog that was made is destroyed before the next case.
            DestroyWindow(dialog);
        }
    }
}

TEST_F(DialogManagerTest, TabAndShiftTabVisitEnabledTabStopsInTemplateOrder) {
    HWND dialog = Create();
    ASSERT_NE(dialog, nullptr);
    // The focus starts on edit 10. Tab skips 4, which is disabled, and 6, which has no tab stop,
    // then wraps from 5 back to 10.
    const int forward[] = {3, 5, 10, 3};
    for (int id : forward) {
        Key(dialog, VK_TAB);
        EXPECT_EQ(standin::FocusWindow(), GetDlgItem(dialog, id)) << "expected control " << id;
    }
    // Shift goes in as a key message and counts as held until the WM_KEYUP below.
    Key(dialog, VK_SHIFT);
    // Backward from 3 wraps to 10, then moves to 5, then to 3.
    const int backward[] = {10, 5, 3};
    for (int id : backward) {
        Key(dialog, VK_TAB);
        EXPECT_EQ(standin::FocusWindow(), GetDlgItem(dialog, id)) << "expected control " << id;
    }
    Key(dialog, VK_SHIFT, WM_KEYUP);
    // With Shift released, Tab moves forward again, from 3 to 5.
    Key(dialog, VK_TAB);
    EXPECT_EQ(standin::FocusWindow(), GetDlgItem(dialog, 5));
}

TEST_F(DialogManagerTest, EnterPressesTheDefaultOrFocusedButtonAndEscapeSendsCancel) {
    HWND dialog = Create();
    ASSERT_NE(dialog, nullptr);
    // The low word holds the id and the high word holds DC_HASDEFID.
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELONG(5, DC_HASDEFID));
    EXPECT_TRUE(WearsDefaultFrame(GetDlgItem(dialog, 5)));

    Key(dialog, VK_RETURN);  // from the edit: the default button
    Key(dialog, VK_TAB);     // onto button 3, which now takes the default frame
    EXPECT_TRUE(WearsDefaultFrame(GetDlgItem(dialog, 3)));
    EXPECT_FALSE(WearsDefaultFrame(GetDlgItem(dialog, 5)));
    // Enter on the focused push button sends that button's id, 3.
    Key(dialog, VK_RETURN);
    // Escape sends IDCANCEL with no control, hence the null handle expected below.
    Key(dialog, VK_ESCAPE);
    // Button 6 becomes the default. With the focus back on the edit, Enter sends 6 together with
    // button 6's handle.
    SendMessageA(dialog, DM_SETDEFID, 6, 0);
    standin::SetFocusWindow(GetDlgItem(dialog, 10));
    Key(dialog, VK_RETURN);

    const std::vector<std::pair<WORD, HWND>> expected = {
        {5, GetDlgItem(dialog, 5)}, {3, GetDlgItem(dialog, 3)}, {IDCANCEL, nullptr}, {6, GetDlgItem(dialog, 6)}};
    EXPECT_EQ(commands, expected);
}

TEST_F(DialogManagerTest, ModalLoopDisablesTheOwnerDispatchesItsMessagesAndReturnsTheResult) {
    // The owner's timer keeps ticking behind the dialog; button 5 ends it with 42.
    RunScript("wait 250\nshot " + (std::filesystem::temp_directory_path() / "dialog-manager-shot.png").string() +
              "\npress 5\n");
    // These are static so the captureless lambda can serve as a window procedure and still reach
    // them.
    static int ticks = 0;
    static bool ownerEnabledDuringDialog = true;
    WNDCLASSA windowClass{};
    windowClass.lpszClassName = "OwnerForDialogTest";
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_TIMER) {
            ++ticks;
            ownerEnabledDuringDialog = standin::IsWindowEnabled(window);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    };
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND owner = CreateWindowExA(0, "OwnerForDialogTest", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    // A 100 ms timer fires twice, at 100 and 200 ms, within the script's 250 ms wait.
    SetTimer(owner, 1, 100, nullptr);
    HWND dialog = Create(owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(standin::WindowOwner(dialog), owner);

    // The script's "press 5" makes RecordingProc call EndDialog with 42, which the loop returns.
    EXPECT_EQ(standin::RunModalDialog(dialog), 42);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(ownerEnabledDuringDialog);
    // After the loop, the owner is enabled again, the dialog is gone, activation returns to the
    // owner and no modal dialog remains.
    EXPECT_TRUE(standin::IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(standin::ActiveWindow(), owner);
    EXPECT_EQ(standin::ActiveModalDialog(), nullptr);
}

TEST_F(DialogManagerTest, MessageBoxWrapsItsTextAndReturnsOk) {
    RunScript("key 27\n");  // Escape on a box with only OK counts as OK
    HWND owner = CreateWindowExA(0, standin::DialogClassName, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    std::string longText;
    // Sixty words make 300 characters on one line, so the text has to wrap.
    for (int i = 0; i < 60; ++i) {
        longText += "word ";
    }
    EXPECT_EQ(MessageBoxA(owner, longText.c_str(), "Init Error", MB_OK), IDOK);
    EXPECT_TRUE(standin::IsWindowEnabled(owner));
    EXPECT_EQ(standin::ActiveWindow(), owner);
}

TEST_F(DialogManagerTest, MessageBoxLaysOutCaptionTextAndButton) {
    // A timer looks at the box from inside its loop, before OK is pressed.
    RunScript("wait 20\npress 1\n");
    static HWND seenBox = nullptr;
    static RECT labelRect{}, buttonRect{};
    static std::string caption;
    WNDCLASSA probeClass{};
    probeClass.lpszClassName = "MessageBoxProbe";
    probeClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_TIMER) {
            return DefWindowProcA(window, message, wParam, lParam);
        }
        // The timer is killed at once, so the probe looks at the box once.
        KillTimer(window, wParam);
        // While the box's loop runs, the box is the active modal dialog.
        seenBox = standin::ActiveModalDialog();
        caption = standin::WindowText(seenBox);
        standin::WindowRect(GetDlgItem(seenBox, IDOK), buttonRect);
        // The rect of the last STATIC child is kept as the label's.
        for (HWND child : standin::ChildWindows(seenBox)) {
            if (standin::WindowClassName(child) == "STATIC") {
                standin::WindowRect(child, labelRect);
            }
        }
        return 0;
    };
    ASSERT_NE(RegisterClassA(&probeClass), 0);
    HWND probe = CreateWindowExA(0, "MessageBoxProbe", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetTimer(probe, 1, 10, nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "First line\nSecond line", "Notice", MB_OK), IDOK);
    ASSERT_NE(seenBox, nullptr);
    EXPECT_EQ(caption, "Notice");
    // Two lines of text need a label at least two font lines tall.
    EXPECT_GE(labelRect.bottom - labelRect.top, 2 * standin::text::LineHeight(standin::look::DialogFont()));
    // The OK button is laid out below the text.
    EXPECT_GT(buttonRect.top, labelRect.bottom);
}

}  // namespace
