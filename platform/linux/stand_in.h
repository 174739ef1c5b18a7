// What the composition root offers beyond the layers' own accessors: for tests only.
#pragma once

#include <memory>

#include "platform/linux/window/display.h"

namespace standin {

// Puts a test's own display in place of the chosen one; the clock stays.
void ReplaceDisplay(std::unique_ptr<Display> display);

}  // namespace standin
