// Keys of a real keyboard as the platform names them: the virtual-key code of an X keysym.
#pragma once

#include "platform/platform.h"

namespace standin::x11 {

// The virtual-key code for the key whose unshifted symbol is `keysym` (so 'a' and 'A' both
// give 'A', and "1" gives '1' whatever the shift state); 0 for a key the platform has no
// code for.
UINT VirtualKeyOfKeysym(unsigned long keysym);

// The virtual-key code of a key event, from its symbol with the current shift state and its
// unshifted one: the keypad's digits follow Num Lock, as the platform's do.
UINT VirtualKeyOfEvent(unsigned long shifted, unsigned long plain);

// The character a key press types, in the platform's ANSI code page, from the text that
// the X server's keyboard mapping gives for it; 0 when it types none or more than one byte.
unsigned char TypedCharacter(const char* text, int length);

}  // namespace standin::x11
