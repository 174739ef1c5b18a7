/*
 * Pairs each built-in file name with the one entry it exports by name, for the module table.
 */
#include "platform/linux/components/components.h"

namespace standin {

std::vector<BuiltinComponent> PlatformComponents() {
    return {
        {"PASSWORD.CPL", {{"VerifyScreenSavePwd", reinterpret_cast<FARPROC>(&VerifyScreenSavePwd)}}},
        {"MPR.DLL", {{"PwdChangePasswordA", reinterpret_cast<FARPROC>(&PwdChangePasswordA)}}},
    };
}

}  // namespace standin
