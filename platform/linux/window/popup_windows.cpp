// Popup windows that appear without taking the activation from the window they serve.
#include "platform/linux/window/platform_state.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

void ShowWindowWithoutActivation(HWND handle) {
    Window* window = Platform().windows().Find(handle);
    if (window == nullptr || window->visible || window->IsChild()) {
        return;
    }
    window->visible = true;
    SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
    window = Platform().windows().Find(handle);
    if (window == nullptr) {
        return;
    }
    Platform().windows().Raise(*window);
    InvalidateWindow(handle, true);
    Platform().display().WindowChanged(handle);
}

}  // namespace standin
