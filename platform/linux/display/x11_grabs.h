// Taking the keyboard and the pointer for the full-screen saver, and giving them back.
#pragma once

#include <X11/Xlib.h>

#include "platform/linux/system/clock.h"

namespace standin::x11 {

constexpr unsigned GrabbedPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// Tries for a while, since another program may hold a grab for a moment; says on stderr what
// could not be had. True when either was taken (and must be given back).
bool GrabKeyboardAndPointer(::Display* display, ::Window window, Cursor cursor, Clock& clock);
void UngrabKeyboardAndPointer(::Display* display);

}  // namespace standin::x11
