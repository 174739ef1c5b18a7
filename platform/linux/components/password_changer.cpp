// "MPR.DLL": changes the screen saver password after checking the old one.
#include <strings.h>

#include <string>

#include "platform/linux/components/component_dialogs.h"
#include "platform/linux/components/components.h"
#include "platform/linux/components/saver_password.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

// Ids of the three edit fields; the template below and the handlers find the fields by these
// numbers.
constexpr int OldField = 1101;
constexpr int NewField = 1102;
constexpr int ConfirmField = 1103;
// PwdChangePasswordA returns zero on success, ErrorInvalidFunction for any other provider, and
// ErrorCancelled whenever the dialog ends without result 1.
constexpr DWORD ErrorInvalidFunction = 1;
constexpr DWORD ErrorCancelled = 1223;
constexpr const char* Caption = "Change Password";

// Reports the problem, clears the field the user must retype and focuses it. A rejected new
// password also clears the confirmation, so both are typed again together. The dialog stays open.
void Refuse(HWND dialog, const char* why, int fieldToRetype) {
    MessageBoxA(dialog, why, Caption, MB_OK);
    ClearDialogItem(dialog, fieldToRetype);
    if (fieldToRetype == NewField) {
        ClearDialogItem(dialog, ConfirmField);
    }
    SetFocusWindow(GetDlgItem(dialog, fieldToRetype));
}

// With no stored password the old field is disabled and the focus starts in the new one; returning
// FALSE tells the dialog manager that the focus was set here.
INT_PTR OnInitDialog(HWND dialog) {
    ShowPointerForDialog();
    bool stored = SaverPasswordStored();
    EnableWindowDirect(GetDlgItem(dialog, OldField), stored);
    SetFocusWindow(GetDlgItem(dialog, stored ? OldField : NewField));
    return FALSE;
}

void OnOk(HWND dialog) {
    std::string old = DialogItemText(dialog, OldField);
    std::string fresh = DialogItemText(dialog, NewField);
    std::string confirmation = DialogItemText(dialog, ConfirmField);
    // With nothing stored, an empty string is checked, and it always matches, so any text left in
    // the disabled old field is ignored.
    if (!SaverPasswordMatches(SaverPasswordStored() ? old : std::string())) {
        Refuse(dialog, "The old password is not correct. Nothing was changed.", OldField);
        return;
    }
    // Two empty fields pass this check, and the password is then removed.
    if (fresh != confirmation) {
        Refuse(dialog, "The new password and its confirmation differ. Nothing was changed.", NewField);
        return;
    }
    std::string error;
    // After a failure the dialog stays open, so the user can try again or cancel.
    if (!StoreSaverPassword(fresh, error)) {
        MessageBoxA(dialog, ("The password could not be stored: " + error + ". Nothing was changed.").c_str(), Caption,
                    MB_OK);
        return;
    }
    MessageBoxA(
        dialog,
        fresh.empty() ? "The screen saver password has been removed." : "The screen saver password has been changed.",
        Caption, MB_OK);
    // Only this path ends the dialog with 1, which PwdChangePasswordA turns into success.
    EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
            OnOk(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK ChangerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_COMMAND:
            return OnCommand(dialog, wParam);
        default:
            return FALSE;
    }
}

}  // namespace

DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD, LPVOID) {
    // strcasecmp ignores case, so "scrsave" is accepted as well.
    if (provider == nullptr || strcasecmp(provider, "SCRSAVE") != 0) {
        return ErrorInvalidFunction;  // only the screen saver's password is kept here
    }
    // Built on the first call and reused afterwards; positions are in dialog units, and every
    // label shares the id -1.
    static const DialogTemplate changer = ComponentDialog(
        Caption, 200, 86,
        {
            {"STATIC", "Old password:", -1, SS_LEFT, 7, 9, 70, 9},
            {"EDIT", "", OldField, WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 80, 7, 113, 13},
            {"STATIC", "New password:", -1, SS_LEFT, 7, 27, 70, 9},
            {"EDIT", "", NewField, WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 80, 25, 113, 13},
            {"STATIC", "Confirm new password:", -1, SS_LEFT, 7, 45, 72, 9},
            {"EDIT", "", ConfirmField, WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 80, 43, 113, 13},
            {"BUTTON", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 89, 65, 50, 14},
            {"BUTTON", "Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 143, 65, 50, 14},
        });
    return RunComponentDialog(changer, owner, ChangerDialogProc) == 1 ? 0 : ErrorCancelled;
}

}  // namespace standin
