// The host's process-wide record, shared by start-up, the saver window, the dismissal
// rules and the password hooks.
#pragma once

#include "platform/platform.h"

struct SaverHostStateRecord {
    HINSTANCE moduleInstance = nullptr;
    BOOL isWindows95Family = FALSE;
    HWND saverWindow = nullptr;
    BOOL isPreview = FALSE;
    BOOL closeApproved = FALSE;
    BOOL askInProgress = FALSE;
    HMODULE verifierModule = nullptr;
    VerifyScreenSavePwdProc verifier = nullptr;
    HMODULE imeModule = nullptr;
    ImmAssociateContextProc associateImeContext = nullptr;
    HIMC savedImeContext = nullptr;
    DWORD moveThreshold = 4;
    DWORD lastAskEndTick = 0xFFFFFFFF;
    POINT cursorBaseline = {0, 0};
};

extern SaverHostStateRecord SaverHostState;
