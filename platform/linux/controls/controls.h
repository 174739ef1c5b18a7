// The stand-in's control classes (BUTTON, STATIC, EDIT, SCROLLBAR, COMBOBOX and the
// drop-down list of a combo box), each a window class with its own procedure.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/display/script_actions.h"
#include "platform/linux/window/window_internals.h"
#include "platform/platform.h"

namespace standin {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterScrollBarClass();
void RegisterComboBoxClasses();

// Messages by which the script verbs act on a control as its user would; numbered where
// the platform leaves room for a class's private messages.
constexpr UINT ScriptChooseMessage = WM_USER + 0x7F0;  // combo box: pick entry wParam
constexpr UINT ScriptScrollMessage = WM_USER + 0x7F1;  // scroll bar: ScrollAction wParam, position lParam

bool IsClass(HWND window, const char* className);
bool IsPushButton(HWND window);

// The control's state object, kept in the window's user-data slot from WM_NCCREATE to
// WM_NCDESTROY; null outside that span.
template <typename State>
State* ControlState(HWND window) {
    return reinterpret_cast<State*>(WindowUserData(window));
}
template <typename State>
void AttachControlState(HWND window) {
    if (WindowUserData(window) == 0) {
        SetWindowUserData(window, reinterpret_cast<LONG_PTR>(new State()));
    }
}
template <typename State>
void DropControlState(HWND window) {
    std::unique_ptr<State> owned(ControlState<State>(window));
    SetWindowUserData(window, 0);
}

// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, WORD code);
// Signed client coordinates of a pointer message.
POINT PointerPoint(LPARAM lParam);
// Whether the point of a pointer message lies in the control's client area.
bool PointInside(HWND control, LPARAM lParam);

}  // namespace standin
