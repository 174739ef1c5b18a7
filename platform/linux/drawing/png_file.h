// PNG files of surfaces, for screenshots of the headless display and for tests and tools.
#pragma once

#include <string>

#include "platform/linux/drawing/surface.h"

namespace standin {

// Writes the surface as an 8-bit RGB PNG (an 8-bit surface through its palette). The file is
// written beside its final name and renamed over it, so a failure never leaves half a file.
bool WritePng(const Surface& surface, const std::string& path, std::string& error);

// Reads a PNG of any colour type and depth into a 32-bit surface (transparency is dropped).
// Pictures wider or higher than 16384 pixels, or of more than 64 Mi pixels, are refused.
bool ReadPng(const std::string& path, Surface& out, std::string& error);

}  // namespace standin
