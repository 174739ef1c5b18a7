// "PASSWORD.CPL": asks for the screen saver password before a protected saver may close.
#include <string>

#include "platform/linux/components/component_dialogs.h"
#include "platform/linux/components/components.h"
#include "platform/linux/components/saver_password.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

// Id of the only edit field; it links the template in VerifyScreenSavePwd to the handlers.
constexpr int PasswordField = 1101;

INT_PTR OnInitDialog(HWND dialog) {
    ShowPointerForDialog();
    SetFocusWindow(GetDlgItem(dialog, PasswordField));
    return FALSE;  // the focus is set
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDOK: {
            std::string typed = DialogItemText(dialog, PasswordField);
            bool matches = SaverPasswordMatches(typed);
            // The typed text is wiped before the dialog ends, whatever the result.
            std::fill(typed.begin(), typed.end(), '\0');
            // A wrong password closes the dialog just as Cancel does, and this dialog offers no
            // second try.
            EndDialog(dialog, matches ? 1 : 0);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK VerifierDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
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

BOOL WINAPI VerifyScreenSavePwd(HWND saverWindow) {
    // Built on the first call and reused afterwards, with the saver window as its owner.
    static const DialogTemplate prompt = ComponentDialog(
        "Screen Saver Password", 186, 62,
        {
            {"STATIC", "Type your screen saver password:", -1, SS_LEFT, 7, 7, 172, 9},
            {"EDIT", "", PasswordField, WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 7, 20, 172, 13},
            {"BUTTON", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 75, 41, 50, 14},
            {"BUTTON", "Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 129, 41, 50, 14},
        });
    // A dialog that cannot be created gives -1, so it counts as a refusal.
    return RunComponentDialog(prompt, saverWindow, VerifierDialogProc) == 1 ? TRUE : FALSE;
}

}  // namespace standin
