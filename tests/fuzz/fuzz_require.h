// What a fuzz target checks must hold for every input: a broken rule aborts, which the fuzzer
// reports as a crash together with the input that caused it.
#pragma once

#include <cstdlib>

inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}
