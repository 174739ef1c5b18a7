#include "platform/linux/system/screen_saver_running.h"

#include "platform/platform.h"

namespace standin {
namespace {

// The one piece of platform state this concern models.
BOOL screenSaverRunning = FALSE;

}  // namespace

bool ScreenSaverRunningState() {
    return screenSaverRunning != FALSE;
}

}  // namespace standin

BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT /*winIni*/) {
    if (action != SPI_SCREENSAVERRUNNING) {
        return FALSE;
    }
    BOOL previous = standin::screenSaverRunning;
    standin::screenSaverRunning = param ? TRUE : FALSE;
    if (data) {
        *static_cast<BOOL*>(data) = previous;
    }
    return TRUE;
}
