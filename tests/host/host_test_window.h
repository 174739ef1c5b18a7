// A window for tests of the saver's procedures: a real window of the stand-in whose class
// procedure is the one under test, on a fresh headless display.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/saver_host_state.h"
#include "platform/linux/system/modules.h"
#include "platform/linux/system/registry_file.h"
#include "platform/linux/testing/test_support.h"
#include "platform/platform.h"

namespace hosttest {

inline HWND MakeTestWindow(WNDPROC procedure, const char* className = "HostTestWindow") {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, className, "test", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    standin::testing::DispatchPending();
    return window;
}

inline int CountPending(HWND window, UINT message) {
    int count = 0;
    for (const MSG& msg : standin::testing::PendingMessages(window)) {
        count += msg.message == message ? 1 : 0;
    }
    return count;
}

// Shows the pointer again, so that a test can see whether the code under test hides it.
inline void ShowPointer() {
    SetCursor(reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(0x10)));
}

// Sets ScreenSaveUsePassword in the stand-in's registry to `data` of `type`.
inline void WritePasswordSetting(DWORD type, const std::vector<std::uint8_t>& data) {
    std::string error;
    ASSERT_TRUE(standin::WriteRegistryValue("HKEY_CURRENT_USER\\Control Panel\\Desktop", "ScreenSaveUsePassword", type,
                                            data, error))
        << error;
}

// Offers `verifier` as the password component's check.
inline void RegisterPasswordVerifier(VerifyScreenSavePwdProc verifier) {
    standin::RegisterBuiltinComponent("PASSWORD.CPL", {{"VerifyScreenSavePwd", reinterpret_cast<FARPROC>(verifier)}});
}

}  // namespace hosttest
