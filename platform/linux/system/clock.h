// The stand-in's clock: real monotonic milliseconds on a real display, a virtual clock that
// moves only when told to on the headless display, so that tests never sleep.
#pragma once

#include <cstdint>

namespace standin {

class Clock {
public:
    enum class Kind { Real, Virtual };

    Clock(Kind kind, std::uint64_t startMilliseconds);
    Kind kind() const { return kind_; }
    // Milliseconds since an arbitrary start, never wrapping; GetTickCount keeps the low 32 bits.
    std::uint64_t Now() const;
    // Moves a virtual clock forward to `milliseconds` (never back); no effect on a real one.
    void AdvanceTo(std::uint64_t milliseconds);

private:
    Kind kind_;
    std::uint64_t virtualNow_;
    std::uint64_t realOffset_;
};

// The clock the process runs on, picked with the display by the composition root.
Clock& SystemClock();

}  // namespace standin
