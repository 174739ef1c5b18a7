// Where the platform's "Windows directory" lives on Linux: the settings file and the
// registry file are kept there.
#pragma once

#include <filesystem>
#include <string>

#include "platform/linux/system/small_file.h"

namespace standin {

// $GLIMMERKINS_HOME, else $XDG_CONFIG_HOME/glimmerkins, else ~/.config/glimmerkins. Only
// reports the place; nothing is created by asking.
std::filesystem::path WindowsDirectory();

// Creates the directory (and its parents) before a first write. On failure `failure` says why.
bool EnsureWindowsDirectory(WriteFailure& failure);

// Where a file named by a program lives: a bare name is kept in the Windows directory, a
// name with a directory part is taken as it is (backslashes read as separators).
std::filesystem::path ResolveProfilePath(const std::string& fileName);

}  // namespace standin
