// What the dialog manager's files share: the keyboard navigation the modal loop and the class procedure call, and the
// one creation path of dialogs and message boxes.
#pragma once

#include <string>
#include <vector>

#include "platform/linux/dialogs/dialog_table.h"
#include "platform/platform.h"

namespace standin {

// ---- keyboard navigation and the focus (dialog_navigation.cpp) ------------------------------

// Whether `window` is `ancestor` or lies inside it through WS_CHILD windows.
bool IsInside(HWND ancestor, HWND window);
// The first control Tab can move the focus to, or null.
HWND FirstTabStop(HWND dialog);
// What the platform's dialog message check does with keys for the dialog's controls: Tab
// and Shift+Tab, Enter, Escape and arrows. True when the key was used up here.
bool HandleDialogKey(HWND dialog, const MSG& msg);
// WM_COMMAND with BN_CLICKED from control `id` to the dialog.
void SendCommand(HWND dialog, int id, HWND control);
// DM_GETDEFID and DM_SETDEFID.
LRESULT DefaultButtonId(HWND dialog);
void SetDefaultButtonId(HWND dialog, WORD id);
// Each BS_DEFPUSHBUTTON of a new dialog becomes its default in turn, in template order: the
// last one keeps the default id and the frame, the earlier ones turn plain.
void TakeTemplateDefaultButtons(HWND dialog);
// The focus given to the dialog itself goes on to the control that last had it.
void RestoreDialogFocus(HWND dialog);
// The dialog is deactivated: it remembers which of its controls had the focus.
void RememberDialogFocus(HWND dialog);
// The controls' focus listener.
void NoteControlFocus(HWND control);

// ---- creation (dialog_creation.cpp) -----------------------------------------------------------

// The window of a dialog or message box, before any control: its size is the client's, in
// pixels; `placement` holds the DS_CENTER and DS_ABSALIGN bits that choose where it goes and
// `templatePosition` the position they start from.
struct DialogWindowRequest {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string className;
    std::string title;
    int clientWidth = 0;
    int clientHeight = 0;
    DWORD placement = 0;
    POINT templatePosition{0, 0};
    HINSTANCE instance = nullptr;
};

// Creates the window (hidden) above its top-level owner and gives it a record with the
// dialog procedure. Null when the window cannot be made.
HWND CreateDialogWindow(const DialogWindowRequest& request, HWND owner, DLGPROC procedure);
// The dialog's controls are made: records them in tab order, sends WM_INITDIALOG and sets the
// initial focus. Null (the record gone) when the dialog procedure destroyed the dialog.
HWND InitialiseDialog(HWND dialog, const std::vector<HWND>& controls, LPARAM initParam);

}  // namespace standin
