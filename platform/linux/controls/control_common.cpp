// What every control class shares: registration, class tests, notifications to the parent,
// pointer points.
#include "platform/linux/controls/control_common.h"

#include "platform/linux/controls/controls.h"
#include "platform/linux/window/window_table.h"

namespace standin {

// Registers each class in turn. The combo box and its list are registered as two separate classes.
void RegisterControlClasses() {
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterScrollBarClass();
    RegisterComboBoxClass();
    RegisterComboListClass();
}

bool IsClass(HWND window, const char* className) {
    // Class names are compared without regard to case, so "button" matches "BUTTON". A window that
    // no longer exists never matches.
    return IsWindow(window) && LowerCase(WindowClassName(window)) == LowerCase(className);
}

bool IsPushButton(HWND window) {
    if (!IsClass(window, "BUTTON")) {
        return false;
    }
    // Only the style's type bits are compared, so other style flags do not stop a match.
    DWORD type = WindowStyle(window) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void ListenToControlFocus(ControlFocusListener listener) {
    Controls().focusListener = listener;
}

void ControlFocusChanged(HWND control) {
    // Without a listener, focus changes go unreported.
    if (ControlFocusListener listener = Controls().focusListener) {
        listener(control);
    }
}

HWND TopLevelOf(HWND window) {
    HWND at = window;
    // Climbs through parents while the window has WS_CHILD and a parent. It stops at the first
    // window that lacks either, and returns null only for a null start.
    while (at != nullptr && (WindowStyle(at) & WS_CHILD) != 0 && GetParent(at) != nullptr) {
        at = GetParent(at);
    }
    return at;
}

void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent != nullptr) {
        // The control's ID goes in the low word of wParam and the notification code in the high
        // word; lParam carries the control itself.
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(WindowId(control), code), reinterpret_cast<LPARAM>(control));
    }
}

POINT PointerPoint(LPARAM lParam) {
    // The casts through short keep negative coordinates, such as those from a pointer left of or
    // above the control.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool PointInside(HWND control, LPARAM lParam) {
    POINT at = PointerPoint(lParam);
    RECT client{};
    GetClientRect(control, &client);
    // The right and bottom edges are outside: a 100-pixel-wide client takes x from 0 to 99.
    return at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom;
}

}  // namespace standin
