// Popup windows that appear without taking the activation from the window they serve.
#include "platform/linux/window/display.h"
#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

void ShowWindowWithoutActivation(HWND handle) {
    Window* window = WindowManager().windows.Find(handle);
    if (window == nullptr || window->visible || window->IsChild()) {
        return;
    }
    window->visible = true;
    SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
    window = WindowManager().windows.Find(handle);
    if (window == nullptr) {
        return;
    }
    WindowManager().windows.Raise(*window);
    InvalidateWindow(handle, true);
    CurrentDisplay().WindowChanged(handle);
}

}  // namespace standin
