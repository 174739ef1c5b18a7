// Input as displays hand it to the window manager: each becomes the platform's messages
// for the window that should get it.
#pragma once

#include "platform/platform.h"

namespace standin {

enum class MouseButton { Left, Right, Middle };

void InjectKey(UINT virtualKey, bool down);
// A key press from a display that knows the keyboard's layout: `character` is what the key
// types with the current shift state (0 for none), and TranslateMessage makes WM_CHAR from
// it instead of guessing from the virtual key.
void InjectKey(UINT virtualKey, bool down, unsigned char character);
// For TranslateMessage: the character typed by the oldest injected press of `virtualKey`
// still waiting; false when the press came without one.
bool TakeTypedCharacter(UINT virtualKey, int& character);
// Moves the pointer to a screen position; posts WM_MOUSEMOVE to the window under it (or
// the capture window).
void InjectPointerMove(int x, int y);
void InjectButton(MouseButton button, bool down);
// As above, where the display covers the screen beyond our windows on behalf of `coveredBy`
// (black over the other monitors while the saver runs): where no window of ours is under the
// pointer, the messages go to that window.
void InjectPointerMove(int x, int y, HWND coveredBy);
void InjectButton(MouseButton button, bool down, HWND coveredBy);
// Another program takes the activation.
void DeactivateApplication();
// The display's window for our top-level `window` got the keyboard focus from outside (a
// window manager, a click on its frame): it becomes active unless disabled or already so.
void InjectFocus(HWND window);
// The display placed `window` elsewhere (its host resized, a window manager moved it): the
// window follows, with the messages a move or resize brings.
void InjectPlacement(HWND window, const RECT& rect);
// Where the pointer is, and putting it there without any message (where it was at the start).
POINT PointerPosition();
void PlacePointer(int x, int y);
// The window that the pointer is over: the deepest visible, enabled window of ours.
HWND WindowAtScreenPoint(POINT point);

}  // namespace standin
