// Start here: the one header the system's code includes. On Windows it hands over to the
// platform's own headers; elsewhere it declares, with the platform's names, values and
// signatures, exactly what the system calls, and the stand-in in platform/linux/ provides it.
#pragma once

#if defined(_WIN32)
#include "platform/windows_build.h"
#else
#include "platform/dialogs.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/types.h"
#include "platform/window_manager.h"
#endif
