// Small modal dialogs that the components build in code, laid out in dialog units like
// the program's own templates.
#pragma once

#include <string>
#include <vector>

#include "platform/linux/dialogs/dialog_template.h"
#include "platform/platform.h"

namespace standin {

struct ComponentControl {
    const char* className;
    std::string text;
    int id;
    DWORD style;
    short x, y, cx, cy;
};

DialogTemplate ComponentDialog(const std::string& title, short width, short height,
                               const std::vector<ComponentControl>& controls);
// Runs the dialog modally over `owner` (which may be none) and gives EndDialog's result.
INT_PTR RunComponentDialog(const DialogTemplate& dialog, HWND owner, DLGPROC procedure);
std::string DialogItemText(HWND dialog, int id);
void ClearDialogItem(HWND dialog, int id);
// The pointer shows while a component asks the user something, even over a saver that hid it.
void ShowPointerForDialog();

}  // namespace standin
