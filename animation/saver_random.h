// The random source that places Random Blit's frames. It is never seeded, so every run of
// the saver shows the same sequence.
#pragma once

#include "platform/platform.h"

struct SaverRandomRecord {
    DWORD state = 1;
};

extern SaverRandomRecord SaverRandom;

// Advances the state (× 214013 + 2531011, modulo 2^32) and returns its bits 16..30.
LONG NextRandom();
