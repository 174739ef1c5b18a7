// The dialog's default button, step by step, on a dialog laid out like the saver's setup
// dialog: OK (BS_DEFPUSHBUTTON), Cancel, two drop-down lists and About (BS_DEFPUSHBUTTON).
// Each row is what the platform showed under Wine after the same step: where the focus is,
// what DM_GETDEFID answers, which push buttons wear the default frame, and which commands
// the step and a following Enter send.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_template_writer.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/testing/test_support.h"
#include "platform/linux/window/classic_look.h"
#include "platform/linux/window/window_internals.h"

namespace {

using dialog_test::Item;

constexpr WORD Ok = 1002;
constexpr WORD Cancel = 1003;
constexpr WORD Pictures = 1020;
constexpr WORD Modes = 1021;
constexpr WORD About = 1004;
constexpr WORD Nothing = 4242;  // no control has it

std::vector<std::pair<WORD, HWND>> commands;

INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        commands.emplace_back(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    }
    return FALSE;
}

Item Control(WORD classOrdinal, WORD id, DWORD style, short x, short y) {
    Item item;
    item.classOrdinal = classOrdinal;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
    item.text = classOrdinal == 0x80 ? "B" + std::to_string(id) : "";
    item.x = x;
    item.y = y;
    item.cx = classOrdinal == 0x80 ? 35 : 187;
    item.cy = classOrdinal == 0x80 ? 14 : 40;
    return item;
}

standin::DialogTemplate Template(const std::vector<Item>& items) {
    std::string error;
    auto bytes = dialog_test::TemplateWriter().Write(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, "Setup", 234,
                                                     126, items, 6, 18);
    return *standin::ParseDialogTemplate(bytes, error);
}

standin::DialogTemplate SetupLikeTemplate() {
    return Template({
        Control(0x80, Ok, BS_DEFPUSHBUTTON, 11, 105),
        Control(0x80, Cancel, BS_PUSHBUTTON, 105, 105),
        Control(0x85, Pictures, CBS_DROPDOWNLIST | WS_VSCROLL, 35, 15),
        Control(0x85, Modes, CBS_DROPDOWNLIST | WS_VSCROLL, 35, 40),
        Control(0x80, About, BS_DEFPUSHBUTTON, 185, 105),
    });
}

enum class Step { Open, Tab, ShiftTab, Right, PlainFocus, Click, SetDefId, Disable };

struct Row {
    Step step;
    WORD argument;
    WORD focus;
    WORD defaultId;  // 0: DM_GETDEFID answers none
    std::set<WORD> framed;
    std::vector<WORD> sent;  // by the step, then by Enter
};

class DialogDefaultButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::testing::UseHeadlessDisplay(640, 480);
        commands.clear();
    }

    void Key(UINT key, UINT message = WM_KEYDOWN) {
        MSG msg{standin::FocusWindow(), message, key, 0, 0, {0, 0}};
        if (!IsDialogMessageA(dialog_, &msg)) {
            DispatchMessageA(&msg);
        }
    }

    void Perform(const Row& row) {
        HWND target = GetDlgItem(dialog_, row.argument);
        switch (row.step) {
            case Step::Open:
                break;
            case Step::Tab:
                Key(VK_TAB);
                break;
            case Step::ShiftTab:
                Key(VK_SHIFT);
                Key(VK_TAB);
                Key(VK_SHIFT, WM_KEYUP);
                break;
            case Step::Right:
                Key(VK_RIGHT);
                break;
            case Step::PlainFocus:
                standin::SetFocusWindow(target);
                break;
            case Step::Click:
                SendMessageA(target, BM_CLICK, 0, 0);
                break;
            case Step::SetDefId:
                SendMessageA(dialog_, DM_SETDEFID, row.argument, 0);
                break;
            case Step::Disable:
                standin::EnableWindowDirect(target, false);
                break;
        }
        standin::testing::DispatchPending();
    }

    void Check(const std::vector<Row>& rows, const std::vector<WORD>& buttons) {
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const Row& row = rows[index];
            SCOPED_TRACE("row " + std::to_string(index));
            commands.clear();
            Perform(row);
            EXPECT_EQ(standin::FocusWindow(), GetDlgItem(dialog_, row.focus));
            const LRESULT defaultId = SendMessageA(dialog_, DM_GETDEFID, 0, 0);
            EXPECT_EQ(defaultId, row.defaultId != 0 ? MAKELONG(row.defaultId, DC_HASDEFID) : 0);
            std::set<WORD> framed;
            for (WORD id : buttons) {
                HWND button = GetDlgItem(dialog_, id);
                const bool answersDefault = (SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
                // The frame is drawn where the button says it is the default: its outermost pixel.
                const std::uint32_t corner = standin::WindowPixels(button)->PixelXrgb(0, 0);
                EXPECT_EQ(corner == standin::look::DarkShadow, answersDefault) << "button " << id;
                if (answersDefault) {
                    framed.insert(id);
                }
            }
            EXPECT_EQ(framed, row.framed);
            Key(VK_RETURN);
            std::vector<WORD> sent;
            for (const auto& [id, control] : commands) {
                sent.push_back(id);
                EXPECT_EQ(control, GetDlgItem(dialog_, id)) << "command " << id;
            }
            EXPECT_EQ(sent, row.sent);
        }
    }

    HWND Open(const standin::DialogTemplate& dialogTemplate) {
        dialog_ = standin::CreateDialogFromTemplate(dialogTemplate, nullptr, nullptr, RecordingProc, 0);
        if (dialog_ != nullptr) {
            ShowWindow(dialog_, SW_SHOW);
        }
        return dialog_;
    }

    HWND dialog_ = nullptr;
};

// The last BS_DEFPUSHBUTTON of the template is the default: with the focus on OK, or moved
// off it to a list, Enter presses About. Tab and the arrows carry the frame onto a push
// button and back to the default id's button.
TEST_F(DialogDefaultButtonTest, TheDialogManagersFocusMovesCarryTheFrame) {
    ASSERT_NE(Open(SetupLikeTemplate()), nullptr);
    Check(
        {
            {Step::Open, 0, Ok, About, {About}, {About}},
            {Step::Tab, 0, Cancel, About, {Cancel}, {Cancel}},
            {Step::Tab, 0, Pictures, About, {About}, {About}},
            {Step::Tab, 0, Modes, About, {About}, {About}},
            {Step::Tab, 0, About, About, {About}, {About}},
            {Step::Tab, 0, Ok, About, {Ok}, {Ok}},
            {Step::Right, 0, Cancel, About, {Cancel}, {Cancel}},
            {Step::Right, 0, Pictures, About, {About}, {About}},
            {Step::ShiftTab, 0, Cancel, About, {Cancel}, {Cancel}},
        },
        {Ok, Cancel, About});
}

// A click or a plain focus change leaves the frame where it was: Enter then goes to the
// default id, even from a push button that has the focus without the frame.
TEST_F(DialogDefaultButtonTest, PlainFocusChangesLeaveTheFrame) {
    ASSERT_NE(Open(SetupLikeTemplate()), nullptr);
    Check(
        {
            {Step::Tab, 0, Cancel, About, {Cancel}, {Cancel}},
            {Step::PlainFocus, Pictures, Pictures, About, {Cancel}, {About}},
            {Step::PlainFocus, Ok, Ok, About, {Cancel}, {About}},
            {Step::Click, Ok, Ok, About, {Cancel}, {Ok, About}},
            {Step::Tab, 0, Cancel, About, {Cancel}, {Cancel}},
        },
        {Ok, Cancel, About});
}

// DM_SETDEFID moves the frame to the new default's button, or off every button when no
// control has the id; a control that is no push button takes the id and leaves the frame.
// Enter sends whatever id is the default, with that control or none, IDOK when there is
// none, and nothing when the default button is disabled.
TEST_F(DialogDefaultButtonTest, SetDefaultIdMovesTheFrameAndEnterFollows) {
    ASSERT_NE(Open(SetupLikeTemplate()), nullptr);
    Check(
        {
            {Step::Tab, 0, Cancel, About, {Cancel}, {Cancel}},
            {Step::SetDefId, Ok, Cancel, Ok, {Ok}, {Ok}},
            {Step::PlainFocus, Pictures, Pictures, Ok, {Ok}, {Ok}},
            {Step::SetDefId, Pictures, Pictures, Pictures, {Ok}, {Pictures}},
            {Step::Tab, 0, Modes, Pictures, {}, {Pictures}},
            {Step::SetDefId, Cancel, Modes, Cancel, {Cancel}, {Cancel}},
            {Step::SetDefId, Nothing, Modes, Nothing, {}, {Nothing}},
            {Step::SetDefId, 0, Modes, 0, {}, {IDOK}},
            {Step::SetDefId, About, Modes, About, {About}, {About}},
            {Step::Disable, About, Modes, About, {About}, {}},
        },
        {Ok, Cancel, About});
}

// Without any BS_DEFPUSHBUTTON the default id is IDOK, though no control has it.
TEST_F(DialogDefaultButtonTest, WithoutADefaultButtonTheDefaultIdIsIdOk) {
    ASSERT_NE(Open(Template({
                  Control(0x80, 1005, BS_PUSHBUTTON, 11, 105),
                  Control(0x85, Pictures, CBS_DROPDOWNLIST | WS_VSCROLL, 35, 15),
                  Control(0x80, 1006, BS_PUSHBUTTON, 185, 105),
              })),
              nullptr);
    Check(
        {
            {Step::Open, 0, 1005, IDOK, {}, {IDOK}},
            {Step::Tab, 0, Pictures, IDOK, {}, {IDOK}},
            {Step::Tab, 0, 1006, IDOK, {1006}, {1006}},
            {Step::Tab, 0, 1005, IDOK, {1005}, {1005}},
            {Step::Tab, 0, Pictures, IDOK, {}, {IDOK}},
        },
        {1005, 1006});
}

}  // namespace
