// The pieces of the message loop that displays and tests use directly.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/linux/window/message_queue.h"
#include "platform/platform.h"

namespace standin {

// The next message for the filter in the platform's order, if one is ready now.
std::optional<MSG> TakeMessage(const MessageFilter& filter, bool remove);
// When something will next be ready without new input: the earliest paint retry while a
// paint is due (timers wait behind paints), otherwise the earliest timer.
std::optional<std::uint64_t> NextDeadline();
// Handles every message that is ready now, without waiting; leaves a quit request in place.
int DispatchPendingMessages();

}  // namespace standin
