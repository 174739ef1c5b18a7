// Timers of the thread's windows. A timer that falls due while others wait is not queued
// twice: it is either due or not, and it is delivered when nothing more urgent waits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace standin {

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    std::uint32_t interval = 0;
    std::uint64_t due = 0;
    TIMERPROC procedure = nullptr;
};

class TimerTable {
public:
    static constexpr std::uint32_t MinimumInterval = 10;
    static constexpr std::uint32_t MaximumInterval = 0x7FFFFFFF;

    UINT_PTR Set(HWND window, UINT_PTR id, UINT interval, TIMERPROC procedure, std::uint64_t now);
    bool Kill(HWND window, UINT_PTR id);
    void KillAllOf(HWND window);
    // The earliest timer due at `now` for a window the filter accepts.
    Timer* FirstDue(std::uint64_t now, HWND windowFilter);
    std::optional<std::uint64_t> NextDue() const;
    // A periodic timer keeps its own schedule: the next tick is due one interval after the
    // last was due, skipping whole intervals already past, so late ticks neither drift nor
    // burst.
    static void Reschedule(Timer& timer, std::uint64_t now);

private:
    std::vector<Timer> timers_;
    UINT_PTR nextThreadTimerId_ = 0x7FF0;
};

}  // namespace standin
