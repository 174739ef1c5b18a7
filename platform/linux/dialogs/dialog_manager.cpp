// The dialog manager's core: the dialog window class and the modal loop.
// Keyboard navigation lives in dialog_navigation.cpp, template instantiation and placement
// in dialog_creation.cpp, the message box in message_box.cpp.
#include "platform/linux/dialogs/dialog_manager.h"

#include <algorithm>

#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_internals.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/window/classic_look.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

// ---- the dialog window class -----------------------------------------------------------

LRESULT OnEraseBackground(HWND dialog, WPARAM, LPARAM) {
    if (std::shared_ptr<Surface> pixels = WindowPixels(dialog)) {
        look::Fill(*pixels, look::SurfaceRect(*pixels), look::Face);
    }
    return 1;
}

LRESULT OnPaint(HWND dialog, WPARAM wParam, LPARAM lParam) {
    OnEraseBackground(dialog, wParam, lParam);
    ValidateWindow(dialog);
    return 0;
}

LRESULT OnGetDefaultId(HWND dialog, WPARAM, LPARAM) {
    return DefaultButtonId(dialog);
}

LRESULT OnSetDefaultId(HWND dialog, WPARAM id, LPARAM) {
    SetDefaultButtonId(dialog, static_cast<WORD>(id));
    return TRUE;
}

// Closing a dialog (Alt+F4, a close request) is the same as its Cancel.
LRESULT OnClose(HWND dialog, WPARAM, LPARAM) {
    SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
    return 0;
}

LRESULT OnSetFocus(HWND dialog, WPARAM, LPARAM) {
    RestoreDialogFocus(dialog);
    return 0;
}

LRESULT OnActivate(HWND dialog, WPARAM state, LPARAM) {
    if (LOWORD(state) == 0) {
        RememberDialogFocus(dialog);
    }
    return 0;
}

struct DialogMessage {
    UINT message;
    LRESULT (*handle)(HWND dialog, WPARAM wParam, LPARAM lParam);
};

constexpr DialogMessage DialogMessages[] = {
    {WM_ERASEBKGND, OnEraseBackground}, {WM_PAINT, OnPaint}, {DM_GETDEFID, OnGetDefaultId},
    {DM_SETDEFID, OnSetDefaultId},      {WM_CLOSE, OnClose}, {WM_SETFOCUS, OnSetFocus},
    {WM_ACTIVATE, OnActivate},
};

// The dialog procedure sees every message first; what it leaves (returns 0 for) gets the
// dialog manager's own handling.
LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* record = Dialogs().Find(dialog);
    if (record != nullptr && record->procedure != nullptr) {
        INT_PTR handled = record->procedure(dialog, message, wParam, lParam);
        if (handled != 0 || message == WM_INITDIALOG) {
            return handled;
        }
    }
    for (const DialogMessage& row : DialogMessages) {
        if (row.message == message) {
            return row.handle(dialog, wParam, lParam);
        }
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

// ---- the modal loop ----------------------------------------------------------------------

// Dispatches every message of the thread until the dialog ends or goes; a quit request ends
// the loop and is left for the outer one.
void RunNestedLoop(HWND dialog, const DialogRecord& record) {
    MSG msg{};
    while (!record.ended && IsWindow(dialog)) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (got == -1) {
            return;
        }
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

}  // namespace

void RegisterDialogClasses() {
    RegisterSystemClass(DialogClassName, DialogWindowProc, 0, CreateSolidBrushXrgb(look::Face));
    ListenToControlFocus(NoteControlFocus);
}

INT_PTR RunModalDialog(HWND dialog) {
    DialogRecord* record = Dialogs().Find(dialog);
    if (record == nullptr) {
        return -1;
    }
    HWND owner = WindowOwner(dialog);
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (!record->ended && IsWindow(dialog)) {
        if (disableOwner) {
            EnableWindowDirect(owner, false);
        }
        Dialogs().modalStack.push_back(dialog);
        // A modal dialog is shown whether or not its template asks for WS_VISIBLE.
        ShowWindow(dialog, SW_SHOW);
        HWND focused = FocusWindow();
        if (IsWindow(dialog) && (focused == nullptr || !IsInside(dialog, focused))) {
            SetFocusWindow(dialog);
        }
        RunNestedLoop(dialog, *record);
        auto& stack = Dialogs().modalStack;
        stack.erase(std::remove(stack.begin(), stack.end(), dialog), stack.end());
    }
    const INT_PTR result = record->ended ? record->result : 0;
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
    }
    if (disableOwner && IsWindow(owner)) {
        EnableWindowDirect(owner, true);
    }
    if (owner != nullptr && IsWindow(owner) && (ActiveWindow() == dialog || ActiveWindow() == nullptr)) {
        ActivateWindow(owner);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    Dialogs().Remove(dialog);
    return result;
}

HWND ActiveModalDialog() {
    auto& stack = Dialogs().modalStack;
    return stack.empty() ? nullptr : stack.back();
}

std::vector<HWND> DialogControls(HWND dialog) {
    std::vector<HWND> controls;
    if (DialogRecord* record = Dialogs().Find(dialog)) {
        for (HWND control : record->controls) {
            if (IsWindow(control)) {
                controls.push_back(control);
            }
        }
    }
    return controls;
}

}  // namespace standin

using standin::Dialogs;

// Ending a dialog only asks its nested loop to quit; the loop looks at the flag after each
// message, and this one makes sure it gets one.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    auto* record = Dialogs().Find(dialog);
    if (record == nullptr) {
        return FALSE;
    }
    record->ended = true;
    record->result = result;
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}

// Only the keys are the dialog manager's business here; everything else is left for the
// caller to translate and dispatch.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (msg == nullptr || !IsWindow(dialog)) {
        return FALSE;
    }
    return standin::HandleDialogKey(dialog, *msg) ? TRUE : FALSE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    if (!IsWindow(dialog)) {
        return nullptr;
    }
    for (HWND child : standin::ChildWindows(dialog)) {
        if (static_cast<WORD>(standin::WindowId(child)) == static_cast<WORD>(id)) {
            return child;
        }
    }
    return nullptr;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}
