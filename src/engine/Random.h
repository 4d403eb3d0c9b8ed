#pragma once
#include <cstdint>
#include <vector>

// The one random source of the game. Seeded from the system at start-up; tests seed it.
class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static std::vector<uint8_t> Bytes(size_t count);
};
