/*
 * Holds the thread's timers in a vector keyed by window and id, searched linearly. Set replaces
 * any timer with the same key. FirstDue picks the due timer to deliver next, Reschedule moves it
 * on after delivery, and NextDue gives the earliest deadline for a wait.
 */
#include "platform/linux/window/timer_table.h"

#include <algorithm>

namespace standin {

UINT_PTR TimerTable::Set(HWND window, UINT_PTR id, UINT interval, TIMERPROC procedure, std::uint64_t now) {
    // Intervals below 10 are raised to 10, which also keeps Reschedule's division away from zero.
    std::uint32_t bounded = std::clamp<std::uint32_t>(interval, MinimumInterval, MaximumInterval);
    // Timers without a window are matched by id alone. Id 0, or an id not already in use, gets the
    // next generated id; an id already held by one is kept, so that timer is replaced.
    if (window == nullptr) {
        auto existing = std::find_if(timers_.begin(), timers_.end(),
                                     [&](const Timer& t) { return t.window == nullptr && t.id == id; });
        if (id == 0 || existing == timers_.end()) {
            id = ++nextThreadTimerId_;
        }
    }
    // Setting an existing key removes the old timer, so its schedule restarts from now.
    Kill(window, id);
    timers_.push_back(Timer{window, id, bounded, now + bounded, procedure});
    return id == 0 ? 1 : id;
}

bool TimerTable::Kill(HWND window, UINT_PTR id) {
    auto found =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    if (found == timers_.end()) {
        return false;
    }
    timers_.erase(found);
    return true;
}

void TimerTable::KillAllOf(HWND window) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window; }),
                  timers_.end());
}

// When due times are equal, the first timer in the vector wins, since only a strictly earlier one
// takes its place.
Timer* TimerTable::FirstDue(std::uint64_t now, HWND windowFilter) {
    Timer* first = nullptr;
    for (Timer& timer : timers_) {
        if (timer.due <= now && (windowFilter == nullptr || timer.window == windowFilter) &&
            (first == nullptr || timer.due < first->due)) {
            first = &timer;
        }
    }
    return first;
}

void TimerTable::Reschedule(Timer& timer, std::uint64_t now) {
    // Example: due 100, interval 30, now 200. Next is 130, already past, so 2 whole intervals (60)
    // plus one more are added, giving 220.
    std::uint64_t next = timer.due + timer.interval;
    if (next <= now) {
        next += (now - next) / timer.interval * timer.interval + timer.interval;
    }
    timer.due = next;
}

// Empty when there are no timers; the earliest due time may already be in the past.
std::optional<std::uint64_t> TimerTable::NextDue() const {
    std::optional<std::uint64_t> next;
    for (const Timer& timer : timers_) {
        if (!next || timer.due < *next) {
            next = timer.due;
        }
    }
    return next;
}

}  // namespace standin
