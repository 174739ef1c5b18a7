// The Windows 95 family's saver password: the verifier, the close confirmation and the
// password change.
#pragma once

#include "platform/platform.h"

void SetSaverRunningFlag(BOOL on);
void LoadPasswordVerifier();
void UnloadPasswordVerifier();
BOOL ConfirmClose(HWND saverWindow);
DWORD ElapsedTicks(DWORD earlier, DWORD later);
void ChangeSaverPassword(HWND owner);
