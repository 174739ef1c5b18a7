#include "host/password_hooks.h"

#include "host/saver_host_state.h"

namespace {

constexpr DWORD NoAskYet = 0xFFFFFFFF;
// A close that comes this soon after an ask ended is refused without asking again, so that
// the input that dismissed the verifier's dialog does not bring it straight back.
constexpr DWORD AskPacingMilliseconds = 200;

bool PasswordIsSet(HKEY desktopKey) {
    DWORD size = 4;
    // Read as four little-endian bytes whatever the value's type; bytes it does not supply
    // stay 0, and a value longer than four bytes fails the query.
    BYTE bytes[4] = {0, 0, 0, 0};
    if (RegQueryValueExA(desktopKey, "ScreenSaveUsePassword", nullptr, nullptr, bytes, &size) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD value = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
                        static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
    return value != 0;
}

void DropPendingTicks(HWND saverWindow) {
    MSG dropped{};
    PeekMessageA(&dropped, saverWindow, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
    PeekMessageA(&dropped, saverWindow, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
}

}  // namespace

void SetSaverRunningFlag(BOOL on) {
    if (!SaverHostState.isWindows95Family) {
        return;
    }
    BOOL previous = FALSE;
    SystemParametersInfoA(SPI_SCREENSAVERRUNNING, on ? 1 : 0, &previous, 0);
}

void LoadPasswordVerifier() {
    if (!SaverHostState.isWindows95Family) {
        return;
    }
    if (SaverHostState.verifierModule != nullptr) {
        UnloadPasswordVerifier();
    }
    HKEY desktopKey = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &desktopKey) != ERROR_SUCCESS) {
        return;
    }
    if (PasswordIsSet(desktopKey)) {
        SaverHostState.verifierModule = LoadLibraryA("PASSWORD.CPL");
        if (SaverHostState.verifierModule != nullptr) {
            SaverHostState.verifier = reinterpret_cast<VerifyScreenSavePwdProc>(
                GetProcAddress(SaverHostState.verifierModule, "VerifyScreenSavePwd"));
            if (SaverHostState.verifier != nullptr) {
                SetSaverRunningFlag(TRUE);
            } else {
                UnloadPasswordVerifier();
            }
        }
    }
    RegCloseKey(desktopKey);
}

void UnloadPasswordVerifier() {
    if (!SaverHostState.isWindows95Family || SaverHostState.verifierModule == nullptr) {
        return;
    }
    FreeLibrary(SaverHostState.verifierModule);
    SaverHostState.verifierModule = nullptr;
    if (SaverHostState.verifier != nullptr) {
        SaverHostState.verifier = nullptr;
        SetSaverRunningFlag(FALSE);
    }
}

DWORD ElapsedTicks(DWORD earlier, DWORD later) {
    return later - earlier;
}

BOOL ConfirmClose(HWND saverWindow) {
    if (SaverHostState.askInProgress) {
        return FALSE;
    }
    if (SaverHostState.verifier == nullptr) {
        SaverHostState.closeApproved = TRUE;
        return TRUE;
    }
    const DWORD now = GetTickCount();
    if (SaverHostState.lastAskEndTick != NoAskYet &&
        ElapsedTicks(SaverHostState.lastAskEndTick, now) < AskPacingMilliseconds) {
        return FALSE;
    }
    SaverHostState.askInProgress = TRUE;
    DropPendingTicks(saverWindow);
    SaverHostState.closeApproved = SendMessageA(saverWindow, WM_APP, 0, 0) != 0 ? TRUE : FALSE;
    SaverHostState.askInProgress = FALSE;
    if (!SaverHostState.closeApproved) {
        // The verifier's dialog may have shown the pointer.
        SetCursor(nullptr);
    }
    // Counted from the end of the ask. An ask that ends on the one tick that means "no ask
    // yet" is recorded a millisecond earlier, so that its pause is kept rather than skipped.
    const DWORD askEnd = GetTickCount();
    SaverHostState.lastAskEndTick = askEnd == NoAskYet ? NoAskYet - 1 : askEnd;
    return SaverHostState.closeApproved;
}

void ChangeSaverPassword(HWND owner) {
    const HMODULE changer = LoadLibraryA("MPR.DLL");
    if (changer == nullptr) {
        return;
    }
    const auto change = reinterpret_cast<PwdChangePasswordAProc>(GetProcAddress(changer, "PwdChangePasswordA"));
    if (change != nullptr) {
        change("SCRSAVE", owner, 0, nullptr);
    }
    FreeLibrary(changer);
}
