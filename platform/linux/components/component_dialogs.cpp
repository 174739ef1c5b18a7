/*
 * Turns a list of control descriptions into a dialog template and runs it modally, and gives the
 * password dialogs helpers to read and clear their fields and to show the pointer. ComponentDialog
 * fixes the frame style and font so every component dialog looks alike. RunComponentDialog creates
 * the window from the template and blocks in the modal loop until EndDialog.
 */
#include "platform/linux/components/component_dialogs.h"

#include <algorithm>

#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

// The platform's stock arrow pointer goes by this number; any non-null pointer shows.
const HCURSOR ArrowPointer = reinterpret_cast<HCURSOR>(std::uintptr_t{32512});

// Wraps a class name or caption as text, never as an ordinal.
NameOrOrdinal Text(const std::string& text) {
    NameOrOrdinal name;
    name.text = text;
    return name;
}

}  // namespace

DialogTemplate ComponentDialog(const std::string& title, short width, short height,
                               const std::vector<ComponentControl>& controls) {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    dialog.cx = width;
    dialog.cy = height;
    dialog.title = title;
    dialog.pointSize = 8;
    dialog.fontName = "MS Sans Serif";
    for (const ComponentControl& control : controls) {
        DialogItemTemplate item;
        // WS_CHILD and WS_VISIBLE are always added, so a control's own style needs only its kind
        // and tab-stop bits.
        item.style = WS_CHILD | WS_VISIBLE | control.style;
        item.x = control.x;
        item.y = control.y;
        item.cx = control.cx;
        item.cy = control.cy;
        // The id is narrowed to WORD, so the -1 given to labels becomes 0xFFFF.
        item.id = static_cast<WORD>(control.id);
        item.windowClass = Text(control.className);
        item.text = Text(control.text);
        dialog.items.push_back(item);
    }
    return dialog;
}

INT_PTR RunComponentDialog(const DialogTemplate& dialog, HWND owner, DLGPROC procedure) {
    HWND window = CreateDialogFromTemplate(dialog, nullptr, owner, procedure, 0);
    if (window == nullptr) {
        // -1 matches DialogBoxParamA's failure result; callers compare the result with 1, so a
        // dialog that was never made counts as cancelled.
        return -1;
    }
    return RunModalDialog(window);
}

std::string DialogItemText(HWND dialog, int id) {
    char buffer[256] = {};
    // Text longer than 255 characters is cut to 255 and keeps its terminating zero.
    SendDlgItemMessageA(dialog, id, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    std::string text(buffer);
    // The stack buffer may have held a password, so it is wiped; the returned copy is left for the
    // caller to clear.
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    return text;
}

void ClearDialogItem(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
}

void ShowPointerForDialog() {
    SetCursor(ArrowPointer);
}

}  // namespace standin
