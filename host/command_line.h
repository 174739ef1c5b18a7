// The switch text after the program name and what it asks for. Pure text operations: only
// CharNextA is called, to step over the program name one character at a time.
#pragma once

#include "platform/platform.h"

enum class LaunchKind {
    Configure,            // no switch letter: the configuration dialog without an owner
    ConfigureForeground,  // "c": the configuration dialog owned by the foreground window
    RunFullScreen,        // "s"
    RunPreview,           // "p" or "l" and a window number
    PasswordChange,       // "a" and an optional window number, Windows 95 family only
    Refused,              // anything else
};

struct LaunchRequest {
    LaunchKind kind = LaunchKind::Configure;
    DWORD windowNumber = 0;  // set for RunPreview and PasswordChange only
};

// Where the switch text begins in the whole command line (possibly at its terminating NUL).
LPCSTR FindCommandTail(LPCSTR commandLine);
LaunchRequest ParseLaunchRequest(LPCSTR tail, BOOL isWindows95Family);
// Decimal digits from `position` on, wrapping modulo 2^32; no digits gives 0.
DWORD ParseWindowNumber(LPCSTR position);
