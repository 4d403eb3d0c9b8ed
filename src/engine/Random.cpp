/*
 * Serves all random values from one shared generator, so seeding it makes the sequence repeatable.
 */
#include "engine/Random.h"

#include <random>

namespace {
std::mt19937_64& Source() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}
}  // namespace

void Random::Seed(uint64_t seed) { Source().seed(seed); }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The distribution includes both ends, hence hi - 1: Range(0, 3) yields 0, 1 or 2.
    return std::uniform_int_distribution<int>(lo, hi - 1)(Source());
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(Source());
}

std::vector<uint8_t> Random::Bytes(size_t count) {
    std::vector<uint8_t> out(count);
    std::uniform_int_distribution<int> d(0, 255);
    for (auto& b : out) b = static_cast<uint8_t>(d(Source()));
    return out;
}
