// The X11 display, made on the server that DISPLAY names.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/system/clock.h"
#include "platform/linux/window/display.h"

namespace standin {

// Null, with the reason in `error`, when no server can be reached.
std::unique_ptr<Display> MakeX11Display(Clock& clock, std::string& error);

}  // namespace standin
