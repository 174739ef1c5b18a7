#include "animation/saver_random.h"

SaverRandomRecord SaverRandom;

LONG NextRandom() {
    // Unsigned arithmetic wraps modulo 2^32 by definition, which is exactly the step wanted.
    SaverRandom.state = SaverRandom.state * 214013u + 2531011u;
    return static_cast<LONG>((SaverRandom.state >> 16) & 0x7FFF);
}
