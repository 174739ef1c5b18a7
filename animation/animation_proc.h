// The saver window's own message procedure: set-up, erase, paint and one tick per timer.
#pragma once

#include "platform/platform.h"

LRESULT AnimationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
