// Start here for the system layer, the stand-in's lowest: what it keeps for the life of the
// process. The composition root (platform/linux/stand_in.cpp) owns the one record; each
// concern reaches its own part through System(). The concerns, one file each: process.cpp
// (command line, exit, fault guard), clock.h, profile_functions.cpp and registry.cpp over
// their file formats, version.cpp, windows_directory.h (where settings live).
#pragma once

#include <optional>
#include <string>

#include "platform/linux/system/open_key_table.h"
#include "platform/linux/system/profile_overrides.h"
#include "platform/platform.h"

namespace standin {

class FaultGuard;

struct SystemState {
    // GetLastError's code. Like the platform's, it belongs to the thread that made the failing
    // call; the stand-in's process runs its windows and calls on one thread.
    DWORD lastError = ERROR_SUCCESS;
    // What GetCommandLineA hands out: read once, the same string for the whole process.
    std::optional<std::string> commandLine;
    // SPI_SCREENSAVERRUNNING, set through SystemParametersInfoA.
    BOOL screenSaverRunning = FALSE;
    // A refused GLIMMERKINS_PLATFORM is reported once.
    bool platformChoiceReported = false;
    // The guard that a fault's signal handler must reach (a handler gets no argument of ours);
    // guards nest, each keeping the one it replaced.
    FaultGuard* innermostFaultGuard = nullptr;
    OpenKeyTable openKeys;
    // Settings given on the command line for this run: they replace the settings file's
    // values for reads and are never written.
    ProfileOverrides profileOverrides;
};

SystemState& System();

}  // namespace standin
