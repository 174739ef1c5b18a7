// The part of a window the window manager itself looks after: where a point falls (the
// platform's non-client hit test) and moving a window by its caption.
#pragma once

#include "platform/platform.h"

namespace standin {

// What DefWindowProcA answers to WM_NCHITTEST for a point on the screen: HTCLIENT in the
// client area, HTCAPTION on the caption bar drawn for WS_CAPTION, HTBORDER on the frame
// around them, HTNOWHERE outside the window.
LRESULT NonClientHitTest(HWND window, POINT screen);

// The platform's move loop (WM_SYSCOMMAND SC_MOVE): follows the pointer until the left
// button is released, moving the window by the pointer's travel from `start`, a screen
// point. Escape puts the window back where it was, Enter keeps it where it is. Other
// messages are dispatched meanwhile, as in any modal loop.
void RunMoveLoop(HWND window, POINT start);

}  // namespace standin
