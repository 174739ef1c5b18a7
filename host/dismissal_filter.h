// The last stage of the saver window's procedures: which input ends the saver.
#pragma once

#include "platform/platform.h"

LRESULT DismissalFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
