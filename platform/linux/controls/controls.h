// Start here for the controls: the stand-in's control classes (BUTTON, STATIC, EDIT,
// SCROLLBAR, COMBOBOX and the drop-down list of a combo box), each a window class in its own
// file on the one procedure of control_procedure.h.
#pragma once

#include "platform/linux/window/window_internals.h"
#include "platform/platform.h"

namespace standin {

// Registers every control class; the composition root calls it once.
void RegisterControlClasses();

bool IsClass(HWND window, const char* className);
bool IsPushButton(HWND window);

// Told whenever a control gains or loses the focus. The dialog manager listens: the dialog
// remembers where the focus was.
using ControlFocusListener = void (*)(HWND control);
void ListenToControlFocus(ControlFocusListener listener);

// What the control classes share beyond each window's own state; the composition root makes it.
struct ControlsState {
    ControlFocusListener focusListener = nullptr;
};
ControlsState& Controls();

// The window a child belongs to at the top: walks up through WS_CHILD windows to a parent,
// wherever that parent lives. Null stays null.
HWND TopLevelOf(HWND window);

}  // namespace standin
