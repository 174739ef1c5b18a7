/*
 * Keeps the platform's screen-saver-running flag in the shared system record:
 * SystemParametersInfoA sets it for SPI_SCREENSAVERRUNNING and hands back the old value, and
 * ScreenSaverRunningState reads it.
 */
#include "platform/linux/system/screen_saver_running.h"

#include "platform/linux/system/system_state.h"
#include "platform/platform.h"

namespace standin {
bool ScreenSaverRunningState() {
    return System().screenSaverRunning != FALSE;
}

}  // namespace standin

BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT /*winIni*/) {
    if (action != SPI_SCREENSAVERRUNNING) {
        return FALSE;
    }
    BOOL previous = standin::System().screenSaverRunning;
    // Any nonzero param is stored as TRUE, so param 5 reads back as running.
    standin::System().screenSaverRunning = param ? TRUE : FALSE;
    if (data) {
        *static_cast<BOOL*>(data) = previous;
    }
    return TRUE;
}
