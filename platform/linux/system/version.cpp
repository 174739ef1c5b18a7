// GetVersionExA: which platform family the stand-in pretends to be is chosen by
// GLIMMERKINS_PLATFORM, "nt" (the default) or "95".

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/system/system_state.h"
#include "platform/platform.h"

namespace {

// The plain record and the extended one, which adds service pack and product fields.
constexpr DWORD VersionInfoSize = sizeof(OSVERSIONINFOA);
constexpr DWORD VersionInfoExSize = 156;
static_assert(VersionInfoSize == 148);

bool IsWindows95Family() {
    const char* chosen = std::getenv("GLIMMERKINS_PLATFORM");
    std::string value = chosen ? chosen : "";
    for (char& c : value) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (value == "95") {
        return true;
    }
    if (!value.empty() && value != "nt") {
        bool& reported = standin::System().platformChoiceReported;
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "glimmerkins: GLIMMERKINS_PLATFORM=%s is neither \"nt\" nor \"95\"; using \"nt\"\n",
                         chosen);
        }
    }
    return false;
}

}  // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA versionInfo) {
    if (!versionInfo) {
        return FALSE;
    }
    const DWORD size = versionInfo->dwOSVersionInfoSize;
    if (size != VersionInfoSize && size != VersionInfoExSize) {
        return FALSE;
    }
    std::memset(reinterpret_cast<char*>(versionInfo) + sizeof(DWORD), 0, size - sizeof(DWORD));
    versionInfo->dwMajorVersion = 4;
    versionInfo->dwMinorVersion = 0;
    if (IsWindows95Family()) {
        versionInfo->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
        // This family keeps the version in the high word of the build number.
        versionInfo->dwBuildNumber = 0x04000000u | 950u;
    } else {
        versionInfo->dwPlatformId = VER_PLATFORM_WIN32_NT;
        versionInfo->dwBuildNumber = 1381;
        std::strcpy(versionInfo->szCSDVersion, "Service Pack 6");
    }
    return TRUE;
}
