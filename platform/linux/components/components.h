// Start here for the platform components that a program loads by name rather than links:
// the screen saver's password verifier ("PASSWORD.CPL") and password changer ("MPR.DLL").
// The module table offers them to LoadLibraryA from its start.
#pragma once

#include <string>
#include <vector>

#include "platform/linux/system/modules.h"
#include "platform/platform.h"

namespace standin {

struct BuiltinComponent {
    const char* fileName;
    std::vector<BuiltinExport> exports;
};

std::vector<BuiltinComponent> PlatformComponents();

// The entries themselves.
BOOL WINAPI VerifyScreenSavePwd(HWND saverWindow);
DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2);

}  // namespace standin
