// The script's dialog verbs. Each checks what it can at once and then posts its action to
// the control, so that the action runs from the message loop like real input: a button
// that opens another modal dialog does so from a dispatched message, not from inside the
// script reader.
#include "platform/linux/display/script_actions.h"

#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_manager.h"

namespace standin {

namespace {

HWND ActiveControl(int controlId, const char* className, const char* kind, std::string& error) {
    HWND dialog = ActiveModalDialog();
    if (dialog == nullptr) {
        error = "no dialog or message box is active";
        return nullptr;
    }
    HWND control = GetDlgItem(dialog, controlId);
    if (control == nullptr) {
        error = "the active dialog '" + WindowText(dialog) + "' has no control " + std::to_string(controlId);
        return nullptr;
    }
    if (!IsClass(control, className)) {
        error = "control " + std::to_string(controlId) + " is not a " + kind;
        return nullptr;
    }
    if (!IsWindowEnabled(control) || !IsWindowVisible(control)) {
        error = "control " + std::to_string(controlId) + " is disabled or hidden";
        return nullptr;
    }
    return control;
}

}  // namespace

bool ScriptPress(int controlId, std::string& error) {
    HWND button = ActiveControl(controlId, "BUTTON", "button", error);
    if (button == nullptr) {
        return false;
    }
    if ((WindowStyle(button) & BS_TYPEMASK) == BS_GROUPBOX) {
        error = "control " + std::to_string(controlId) + " is a group box, which cannot be pressed";
        return false;
    }
    PostMessageA(button, BM_CLICK, 0, 0);
    return true;
}

bool ScriptChoose(int controlId, int entry, std::string& error) {
    HWND list = ActiveControl(controlId, "COMBOBOX", "drop-down list", error);
    if (list == nullptr) {
        return false;
    }
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    if (entry < 0 || entry >= count) {
        error = "list " + std::to_string(controlId) + " has " + std::to_string(count) + " entries, so no entry " +
                std::to_string(entry);
        return false;
    }
    PostMessageA(list, ScriptChooseMessage, static_cast<WPARAM>(entry), 0);
    return true;
}

bool ScriptScroll(int controlId, ScrollAction action, int position, std::string& error) {
    HWND bar = ActiveControl(controlId, "SCROLLBAR", "scroll bar", error);
    if (bar == nullptr) {
        return false;
    }
    PostMessageA(bar, ScriptScrollMessage, static_cast<WPARAM>(action), static_cast<LPARAM>(position));
    return true;
}

bool ScriptType(const std::string& text, std::string& error) {
    HWND focused = FocusWindow();
    if (focused == nullptr) {
        error = "no window has the keyboard focus to type into";
        return false;
    }
    for (unsigned char character : text) {
        PostMessageA(focused, WM_CHAR, character, 1);
    }
    return true;
}

}  // namespace standin
