// What every control class shares: class tests, notifications to the parent, pointer points.
#include "platform/linux/controls/controls.h"
#include "platform/linux/window/window_table.h"

namespace standin {

bool IsClass(HWND window, const char* className) {
    return IsWindow(window) && LowerCase(WindowClassName(window)) == LowerCase(className);
}

bool IsPushButton(HWND window) {
    if (!IsClass(window, "BUTTON")) {
        return false;
    }
    DWORD type = WindowStyle(window) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent != nullptr) {
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(WindowId(control), code), reinterpret_cast<LPARAM>(control));
    }
}

POINT PointerPoint(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool PointInside(HWND control, LPARAM lParam) {
    POINT at = PointerPoint(lParam);
    RECT client{};
    GetClientRect(control, &client);
    return at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom;
}

}  // namespace standin
