// Position arithmetic that cannot overflow. Positions and limits are signed 32-bit, but a
// speed read unchecked from the settings file (or a huge client area) could push a sum past
// the 32-bit range; doing the sum in 64 bits and saturating keeps every step defined and
// leaves results unchanged wherever the 32-bit sum would have fitted.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/platform.h"

inline LONG SaturateToLong(std::int64_t value) {
    constexpr std::int64_t lowest = std::numeric_limits<LONG>::min();
    constexpr std::int64_t highest = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(value < lowest ? lowest : (value > highest ? highest : value));
}

inline LONG SaturatingAdd(LONG a, LONG b) {
    return SaturateToLong(std::int64_t{a} + b);
}
inline LONG SaturatingSubtract(LONG a, LONG b) {
    return SaturateToLong(std::int64_t{a} - b);
}

// A turning limit such as W − 160, exact in 64 bits so that comparisons against it never
// see a wrapped value.
inline std::int64_t ExactDifference(LONG a, LONG b) {
    return std::int64_t{a} - b;
}

// Moves one axis of a bouncing picture by a step and flips the direction at a limit;
// returns true on the tick that turns. The position is not clamped: the tick that turns
// draws at the place that crossed the limit. The limit (client extent − picture extent) is
// compared exactly, so no size can wrap it round, and a negative step moves away from the
// limits for good, saturating at the end of the 32-bit range instead of wrapping round.
inline bool MoveAxis(LONG& position, LONG& direction, LONG clientExtent, LONG pictureExtent, LONG step) {
    const std::int64_t limit = ExactDifference(clientExtent, pictureExtent);
    if (direction != 0) {
        position = SaturatingAdd(position, step);
        if (position >= limit) {
            direction = 0;
            return true;
        }
    } else {
        position = SaturatingSubtract(position, step);
        if (position <= 0) {
            direction = 1;
            return true;
        }
    }
    return false;
}
