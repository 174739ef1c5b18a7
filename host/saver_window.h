// The saver window: its class, its creation over the screen or inside a preview parent,
// the message loop, and the outermost window procedure.
#pragma once

#include "platform/platform.h"

constexpr const char* SaverClassName = "WindowsScreenSaverClass";
constexpr const char* FullScreenTitle = "Screen Saver";
constexpr const char* PreviewTitle = "Preview";

// Runs the saver until its window is gone; with a parent, as a preview filling it.
INT RunSaverWindow(HWND parent);
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
