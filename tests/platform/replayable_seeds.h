// Seeds for the seeded random tests (fast drawing code against its plain twin, junk profile
// files): 1 to `count`, or the one seed the environment variable names, so that a failure can
// be replayed alone.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

inline std::vector<std::uint32_t> ReplayableSeeds(const char* variable, std::uint32_t count) {
    if (const char* replay = std::getenv(variable)) {
        return {static_cast<std::uint32_t>(std::strtoul(replay, nullptr, 10))};
    }
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t seed = 1; seed <= count; ++seed) {
        seeds.push_back(seed);
    }
    return seeds;
}
