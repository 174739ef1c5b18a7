// The configuration and About dialogs driven as a user would: through the real dialog made
// from template 2003, its controls' own messages, the pointer, and (for the modal runs) the
// headless script.
#include "settings/setup_dialog.h"

#include <string>

#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/display/script_actions.h"
#include "platform/linux/system/modules.h"
#include "platform/linux/testing/test_support.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/window_internals.h"
#include "settings_fixture.h"

namespace {

using standin::ScrollAction;

class SetupDialogTest : public SettingsTest {
protected:
    // The dialog as DialogBoxParamA makes it, without entering its modal loop.
    HWND Open() {
        std::string error;
        auto parsed = standin::ParseDialogTemplate(
            standin::FindResourceBytes(SaverHostState.moduleInstance, standin::ResourceTypeDialog, 2003), error);
        EXPECT_TRUE(parsed) << error;
        HWND dialog = parsed ? standin::CreateDialogFromTemplate(*parsed, SaverHostState.moduleInstance, nullptr,
                                                                 SetupDialogProc, 0)
                             : nullptr;
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    static int Thumb() { return static_cast<int>(SendMessageA(speedScrollBar, SBM_GETPOS, 0, 0)); }
    static int Selection(HWND list) { return static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0)); }
    // The script's gestures, each step once the messages of the one before are handled; the
    // dialog is shown first so that the pointer finds its controls.
    static void Perform(const standin::Gesture& gesture) {
        ShowWindow(GetParent(speedScrollBar), SW_SHOW);
        standin::testing::DispatchPending();
        for (const standin::GestureStep& step : gesture) {
            std::string error;
            ASSERT_TRUE(step(error)) << error;
            standin::testing::DispatchPending();
        }
    }
    static void Scroll(ScrollAction action, int position = 0) {
        Perform(standin::ScrollGesture(speedScrollBar, action, position));
    }
    static void Choose(HWND list, int entry) { Perform(standin::ChooseGesture(list, entry)); }
    static void Press(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
    // EndDialog leaves its wake-up message for the dialog's loop.
    static bool Ended(HWND dialog) {
        for (const MSG& msg : standin::testing::PendingMessages(dialog)) {
            if (msg.message == WM_NULL) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(SetupDialogTest, WithoutSettingsFileOpensOnSpeedFiveFirstPictureFirstMode) {
    HWND dialog = Open();
    EXPECT_EQ(Thumb(), 5);
    EXPECT_EQ(SendMessageA(pictureList, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(Selection(pictureList), 0);
    char text[40] = {};
    SendDlgItemMessageA(dialog, 1020, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Meet the Glimmerkins");
    EXPECT_EQ(SendMessageA(modeList, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Selection(modeList), 0);
    EXPECT_EQ(speedScrollBar, GetDlgItem(dialog, 1001));
}

TEST_F(SetupDialogTest, StoredSpeedOutsideOneToTenShowsFiveAndOkWritesFive) {
    const struct {
        const char* stored;
        int shown;
    } cases[] = {{"25", 5}, {"0", 5}, {"-3", 5}, {"11", 5}, {"1", 1}, {"10", 10}, {"7", 7}};
    for (const auto& c : cases) {
        WriteSettingsFile(std::string("[Glimmerkins ScreenSaver]\r\nRedraw Speed=") + c.stored + "\r\n");
        HWND dialog = Open();
        EXPECT_EQ(Thumb(), c.shown) << "stored " << c.stored;
        DestroyWindow(dialog);
    }
    WriteSettingsFile("[Glimmerkins ScreenSaver]\r\nRedraw Speed=25\r\n");
    HWND dialog = Open();
    Press(dialog, 1002);
    EXPECT_TRUE(Ended(dialog));
    EXPECT_NE(SettingsFileBytes().find("Redraw Speed=5\r\n"), std::string::npos) << SettingsFileBytes();
}

TEST_F(SetupDialogTest, StepsStopAtOneAndTenAndEndsJump) {
    const struct {
        int start;
        ScrollAction action;
        int position;
        int expected;
    } cases[] = {
        {1, ScrollAction::LineLeft, 0, 1},    {1, ScrollAction::PageLeft, 0, 1},  {10, ScrollAction::LineRight, 0, 10},
        {10, ScrollAction::PageRight, 0, 10}, {5, ScrollAction::PageRight, 0, 6}, {5, ScrollAction::PageLeft, 0, 4},
        {5, ScrollAction::LineLeft, 0, 4},    {5, ScrollAction::Left, 0, 1},      {5, ScrollAction::Right, 0, 10},
        {5, ScrollAction::Thumb, 8, 8},       {5, ScrollAction::Thumb, 99, 10},   {5, ScrollAction::Thumb, 5, 5},
    };
    for (const auto& c : cases) {
        WriteSettingsFile("[Glimmerkins ScreenSaver]\r\nRedraw Speed=" + std::to_string(c.start) + "\r\n");
        HWND dialog = Open();
        Scroll(c.action, c.position);
        EXPECT_EQ(SaverSettings.redrawSpeed, c.expected) << "from " << c.start << ", action " << int(c.action);
        EXPECT_EQ(Thumb(), c.expected) << "from " << c.start << ", action " << int(c.action);
        DestroyWindow(dialog);
    }
}

// The thumb dragged with the pointer: while it is held the speed and the bar's position stay;
// letting go sets them.
TEST_F(SetupDialogTest, DraggingTheThumbChangesNothingUntilItIsLetGo) {
    HWND dialog = Open();
    ShowWindow(dialog, SW_SHOW);
    standin::testing::DispatchPending();
    RECT bar{};
    GetClientRect(speedScrollBar, &bar);
    const POINT origin = standin::ClientOriginOnScreen(speedScrollBar);
    const int arrow = bar.bottom;
    const int travel = bar.right - 3 * arrow;
    const int thumbCentre = arrow + (5 - 1) * travel / 9 + arrow / 2;
    standin::testing::SetPointer(origin.x + thumbCentre, origin.y + arrow / 2);
    standin::InjectButton(standin::MouseButton::Left, true);
    standin::testing::DispatchPending();
    standin::testing::MovePointer(origin.x + bar.right - arrow - 2, origin.y + arrow / 2);
    standin::testing::DispatchPending();
    EXPECT_EQ(SaverSettings.redrawSpeed, 5);
    EXPECT_EQ(Thumb(), 5);
    standin::InjectButton(standin::MouseButton::Left, false);
    standin::testing::DispatchPending();
    EXPECT_EQ(SaverSettings.redrawSpeed, 10);
    EXPECT_EQ(Thumb(), 10);
    // A track report on its own is answered 1 and changes nothing.
    EXPECT_EQ(SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3), reinterpret_cast<LPARAM>(speedScrollBar)),
              1);
    EXPECT_EQ(SaverSettings.redrawSpeed, 10);
}

TEST_F(SetupDialogTest, CancelAfterMovingLeavesTheFileByteForByte) {
    const std::string original =
        "; kept as it is\r\n[Other]\r\nx = 1\r\n\r\n[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\nSelected Mode=2";
    WriteSettingsFile(original);
    HWND dialog = Open();
    Scroll(ScrollAction::Right);
    Choose(modeList, 2);
    Press(dialog, 1003);
    EXPECT_TRUE(Ended(dialog));
    EXPECT_EQ(SettingsFileBytes(), original);
}

TEST_F(SetupDialogTest, NamesMatchingNoEntry) {
    // A picture found nowhere opens on the first entry; a mode found nowhere leaves the list
    // empty, and OK then writes 0 for it.
    WriteSettingsFile("[Glimmerkins ScreenSaver]\r\nSelected Bitmap=9\r\nSelected Mode=7\r\n");
    HWND dialog = Open();
    EXPECT_EQ(Selection(pictureList), 0);
    EXPECT_EQ(Selection(modeList), CB_ERR);
    Press(dialog, 1002);
    EXPECT_EQ(SettingsFileBytes(),
              "[Glimmerkins ScreenSaver]\r\nSelected Bitmap=1\r\nSelected Mode=0\r\nRedraw Speed=5\r\n");
}

TEST_F(SetupDialogTest, OnlyOkCancelAndAboutIdsAct) {
    HWND dialog = Open();
    // Escape's IDCANCEL, an unknown id and the lists' own notifications close nothing.
    const WPARAM ignored[] = {IDCANCEL, 4242, MAKEWPARAM(1020, CBN_SELCHANGE), MAKEWPARAM(1001, 0)};
    for (WPARAM wParam : ignored) {
        EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, wParam, 0), 0);
        EXPECT_FALSE(Ended(dialog)) << "command " << wParam;
    }
    EXPECT_FALSE(std::filesystem::exists(home() / "vezodov.ini"));
    // Whatever the notification code, 1003 is Cancel.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1003, 7), 0);
    EXPECT_TRUE(Ended(dialog));
}

TEST_F(SetupDialogTest, EscapeLeavesBothDialogsOpen) {
    // Escape in each dialog, then About closed with its OK, the speed moved and OK pressed:
    // every later line only works if both dialogs stayed open.
    UseScript("key 27\npress 1004\nkey 27\npress 1\nkey 27\nscroll 1001 right\npress 1002\n");
    EXPECT_EQ(DialogBoxParamA(SaverHostState.moduleInstance, MAKEINTRESOURCEA(2003), nullptr, SetupDialogProc, 0), 1);
    EXPECT_NE(SettingsFileBytes().find("Redraw Speed=10\r\n"), std::string::npos) << SettingsFileBytes();
}

TEST_F(SetupDialogTest, NinePicturesFromTheLibraryAndTheLastOneChosen) {
    std::map<int, std::string> strings = {{1112, "9"}};
    for (int i = 0; i < 9; ++i) {
        strings[1009 + i] = "Add-on picture " + std::to_string(i + 2);
    }
    MakeAddonLibrary(strings, {});
    HWND dialog = Open();
    ASSERT_EQ(SendMessageA(pictureList, CB_GETCOUNT, 0, 0), 10);
    Choose(pictureList, 9);
    Press(dialog, 1002);
    EXPECT_NE(SettingsFileBytes().find("Selected Bitmap=10\r\n"), std::string::npos) << SettingsFileBytes();
}

}  // namespace
