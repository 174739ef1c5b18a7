// Where the process begins and ends: one activity chosen by the command line, its result
// the exit code.
#pragma once

#include "platform/platform.h"

[[noreturn]] void SaverProcessStart();
INT DispatchCommandLine(HINSTANCE moduleInstance, LPCSTR tail);

LONG LaunchConfiguration(HWND owner);
LONG LaunchPreview(DWORD windowNumber);
LONG LaunchPasswordChange(DWORD windowNumber);

// The result of a switch that is not understood, and of a preview with no window to run in.
constexpr INT RefusedExitCode = -1;
