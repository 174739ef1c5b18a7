// The platform's "a screen saver is running" state, set through SystemParametersInfoA.
#pragma once

namespace standin {

bool ScreenSaverRunningState();

}  // namespace standin
