/*
 * Supplies the process clock and the GetTickCount and Sleep calls built on it. A real clock reads
 * CLOCK_MONOTONIC, while a virtual clock reports a stored value that only AdvanceTo moves. Sleep
 * on a virtual clock therefore returns at once after moving time forward.
 */
#include "platform/linux/system/clock.h"

#include <time.h>

#include <algorithm>

#include "platform/platform.h"

namespace standin {

static std::uint64_t MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

Clock::Clock(Kind kind, std::uint64_t startMilliseconds)
    : kind_(kind), virtualNow_(startMilliseconds), realOffset_(startMilliseconds) {}

std::uint64_t Clock::Now() const {
    // A real clock shifts monotonic time by startMilliseconds. A virtual clock does not consult
    // the system clock at all.
    return kind_ == Kind::Virtual ? virtualNow_ : MonotonicMilliseconds() + realOffset_;
}

void Clock::AdvanceTo(std::uint64_t milliseconds) {
    virtualNow_ = std::max(virtualNow_, milliseconds);
}

}  // namespace standin

DWORD WINAPI GetTickCount(void) {
    // The cast keeps only the low 32 bits, so this count wraps about every 49.7 days while Now
    // does not.
    return static_cast<DWORD>(standin::SystemClock().Now());
}

void WINAPI Sleep(DWORD milliseconds) {
    standin::Clock& clock = standin::SystemClock();
    if (milliseconds == 0) {
        return;  // gives up the time slice: nothing else runs on this thread
    }
    if (clock.kind() == standin::Clock::Kind::Virtual) {
        clock.AdvanceTo(clock.Now() + milliseconds);
        return;
    }
    timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // When a signal interrupts nanosleep, it writes the time still left into pause, so each pass
    // of the loop waits out the rest.
    while (nanosleep(&pause, &pause) != 0) {
    }
}
