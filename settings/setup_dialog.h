// The configuration dialog and the About dialog.
#pragma once

#include "platform/platform.h"

// Filled in at the dialog's initialisation; OK passes both lists to WriteSettings to store the
// chosen positions.
extern HWND speedScrollBar;
extern HWND pictureList;
extern HWND modeList;

LONG PrepareSetupDialog(HINSTANCE moduleInstance);
INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
