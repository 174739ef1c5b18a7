#include "host/process_start.h"

#include "host/command_line.h"
#include "host/password_hooks.h"
#include "host/saver_host_state.h"
#include "host/saver_window.h"
#include "settings/setup_dialog.h"

namespace {

constexpr WORD SetupDialogResource = 2003;
constexpr DWORD VersionInfoSize = 148;

// What the guarded part of the dispatch needs, and what the fault filter leaves for it.
struct DispatchRecord {
    LPCSTR tail;
    DWORD faultCode;
};

HWND WindowFromNumber(DWORD windowNumber) {
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(windowNumber));
}

BOOL DetectWindows95Family() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = VersionInfoSize;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

LONG RunRequest(const LaunchRequest& request) {
    switch (request.kind) {
        case LaunchKind::Configure:
            return LaunchConfiguration(nullptr);
        case LaunchKind::ConfigureForeground:
            return LaunchConfiguration(GetForegroundWindow());
        case LaunchKind::RunFullScreen:
            return RunSaverWindow(nullptr);
        case LaunchKind::RunPreview:
            return LaunchPreview(request.windowNumber);
        case LaunchKind::PasswordChange:
            return LaunchPasswordChange(request.windowNumber);
        case LaunchKind::Refused:
            break;
    }
    return RefusedExitCode;
}

LONG GuardedDispatch(void* context) {
    const auto* dispatch = static_cast<DispatchRecord*>(context);
    return RunRequest(ParseLaunchRequest(dispatch->tail, SaverHostState.isWindows95Family));
}

// The platform decides first; when the process is to end here, the platform must not be left
// believing a saver still runs.
LONG DispatchFaultFilter(EXCEPTION_POINTERS* fault, void* context) {
    const LONG decision = UnhandledExceptionFilter(fault);
    if (decision == EXCEPTION_EXECUTE_HANDLER) {
        auto* dispatch = static_cast<DispatchRecord*>(context);
        dispatch->faultCode = fault->ExceptionRecord->ExceptionCode;
        SetSaverRunningFlag(FALSE);
    }
    return decision;
}

}  // namespace

LONG LaunchConfiguration(HWND owner) {
    if (PrepareSetupDialog(SaverHostState.moduleInstance) == 0) {
        return 0;
    }
    return static_cast<LONG>(DialogBoxParamA(SaverHostState.moduleInstance, MAKEINTRESOURCEA(SetupDialogResource),
                                             owner, SetupDialogProc, 0));
}

LONG LaunchPreview(DWORD windowNumber) {
    const HWND parent = WindowFromNumber(windowNumber);
    if (windowNumber == 0 || !IsWindow(parent)) {
        return RefusedExitCode;
    }
    return RunSaverWindow(parent);
}

LONG LaunchPasswordChange(DWORD windowNumber) {
    HWND owner = WindowFromNumber(windowNumber);
    if (windowNumber == 0 || !IsWindow(owner)) {
        owner = GetForegroundWindow();
    }
    ChangeSaverPassword(owner);
    return 0;
}

INT DispatchCommandLine(HINSTANCE moduleInstance, LPCSTR tail) {
    SaverHostState.moduleInstance = moduleInstance;
    SaverHostState.isWindows95Family = DetectWindows95Family();

    DispatchRecord dispatch{tail, 0};
    const LONG result = RunGuarded(GuardedDispatch, DispatchFaultFilter, &dispatch, 0);
    // A fault that ended the activity must not look like success: report the fault's own
    // code, as the platform does for a process that dies of it.
    if (dispatch.faultCode != 0) {
        return static_cast<INT>(dispatch.faultCode);
    }
    return result;
}

void SaverProcessStart() {
    LPCSTR tail = FindCommandTail(GetCommandLineA());
    const HINSTANCE moduleInstance = GetModuleHandleA(nullptr);
    ExitProcess(static_cast<UINT>(DispatchCommandLine(moduleInstance, tail)));
}
