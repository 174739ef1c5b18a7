// What the control classes share: their registration and the small helpers every one of
// them uses to talk to its parent and read pointer messages.
#pragma once

#include "platform/linux/window/window_internals.h"
#include "platform/platform.h"

namespace standin {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterScrollBarClass();
void RegisterComboBoxClass();
void RegisterComboListClass();

// Tells the focus listener, if there is one, that the control gained or lost the focus.
void ControlFocusChanged(HWND control);

// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, WORD code);
// Signed client coordinates of a pointer message.
POINT PointerPoint(LPARAM lParam);
// Whether the point of a pointer message lies in the control's client area.
bool PointInside(HWND control, LPARAM lParam);

}  // namespace standin
