// Start here for dialogs: the dialog manager's own view of the dialogs it runs. The platform
// functions (DialogBoxParamA, EndDialog, GetDlgItem, SendDlgItemMessageA, MessageBoxA) are
// built on these; the script verbs use them too. Read dialog_manager.cpp (the class and the
// modal loop), then dialog_creation.cpp, dialog_navigation.cpp and message_box.cpp.
#pragma once

#include <vector>

#include "platform/linux/dialogs/dialog_template.h"
#include "platform/platform.h"

namespace standin {

// The class of every dialog window, as the platform names it.
inline constexpr const char* DialogClassName = "#32770";

// Registers the dialog class and listens to the controls' focus; the composition root calls
// it once, after RegisterControlClasses.
void RegisterDialogClasses();

// Creates a dialog from a parsed template: its window (hidden), its controls, WM_INITDIALOG
// and the initial focus. Null when a control cannot be made, or when the template's windows
// together would need more pixels than a dialog may hold.
HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DLGPROC procedure,
                              LPARAM initParam);
// Shows the dialog, disables its owner and dispatches every message of the thread until
// EndDialog; then re-enables and activates the owner and destroys the dialog.
INT_PTR RunModalDialog(HWND dialog);

// The modal dialog or message box that is running innermost, or null.
HWND ActiveModalDialog();
// The controls of a dialog in tab order (the template's order).
std::vector<HWND> DialogControls(HWND dialog);

// Where a dialog of this size goes: centred for DS_CENTER, otherwise at the template's
// position from the owner's client origin (the screen's without an owner), kept on screen.
POINT DialogPosition(DWORD style, POINT templatePosition, int width, int height, HWND owner);

}  // namespace standin
