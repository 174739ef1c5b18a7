// Start here for dialogs: the dialog manager's own view of the dialogs it runs. The platform
// functions (DialogBoxParamA, EndDialog, GetDlgItem, SendDlgItemMessageA, MessageBoxA) are
// built on these; the controls and the script verbs use them too.
#pragma once

#include <vector>

#include "platform/linux/dialogs/dialog_template.h"
#include "platform/platform.h"

namespace standin {

// The class of every dialog window, as the platform names it.
inline constexpr const char* DialogClassName = "#32770";

// Registers the dialog class and the control classes; safe to call any number of times.
void RegisterDialogClasses();

// Creates a dialog from a parsed template: its window (hidden), its controls, WM_INITDIALOG
// and the initial focus. Null when a control cannot be made.
HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DLGPROC procedure,
                              LPARAM initParam);
// Lets the dialog manager run a dialog window that was built by hand (a message box).
void AdoptDialogWindow(HWND dialog, DLGPROC procedure, const std::vector<HWND>& controls);
// Shows the dialog, disables its owner and dispatches every message of the thread until
// EndDialog; then re-enables and activates the owner and destroys the dialog.
INT_PTR RunModalDialog(HWND dialog);

// The window a child belongs to at the top: walks up through WS_CHILD windows to a parent,
// wherever that parent lives. Null stays null.
HWND TopLevelOf(HWND window);

// The modal dialog or message box that is running innermost, or null.
HWND ActiveModalDialog();
// The controls of a dialog in tab order (the template's order).
std::vector<HWND> DialogControls(HWND dialog);
// Whether a push button draws the bold default frame now: the focused push button, or the
// dialog's default button while no push button has the focus.
bool IsDefaultButtonNow(HWND button);
// Controls call this when they gain or lose the focus: the dialog remembers where the focus
// was, and push buttons repaint, since the default frame moves with the focus.
void ControlFocusChanged(HWND control);

// Where a dialog of this size goes: centred for DS_CENTER, otherwise at the template's
// position from the owner's client origin (the screen's without an owner), kept on screen.
POINT DialogPosition(DWORD style, POINT templatePosition, int width, int height, HWND owner);

}  // namespace standin
