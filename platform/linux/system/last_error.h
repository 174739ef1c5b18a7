// The platform's per-thread "last error" code, and the code that stands for a Linux errno.
#pragma once

#include "platform/platform.h"

namespace standin {

// The platform's code nearest in meaning to `errorNumber` (an errno value).
DWORD PlatformErrorOf(int errorNumber);

}  // namespace standin
