#pragma once
#include <cstdint>
#include <string>

// The night palette every generated picture is drawn in, and the seeded randomness that keeps
// the pictures the same from build to build.
namespace Palette {
constexpr uint32_t kNavy = 0x1B1D33, kInk = 0x2C2F50, kMoon = 0xF4F1EA, kAmber = 0xE9A23B, kBlood = 0xB23A48;
// Shades of the palette for depth: the night darker than navy, and skin lit by moonlight.
constexpr uint32_t kNight = 0x0E0F1E, kDusk = 0x3A3E66, kSkin = 0xEBD3C0, kShadow = 0x12131F;

inline uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}
}  // namespace Palette

// xorshift32: small, fast and identical everywhere.
class Rng {
public:
    explicit Rng(uint32_t seed) : m_State(seed ? seed : 0x9E3779B9u) {}
    explicit Rng(const std::string& name) : Rng(Palette::Hash(name)) {}
    uint32_t Next() {
        m_State ^= m_State << 13, m_State ^= m_State >> 17, m_State ^= m_State << 5;
        return m_State;
    }
    // Uniform in [a, b).
    float Range(float a, float b) { return a + (b - a) * static_cast<float>(Next() % 1000000u) / 1000000.0f; }
    int Int(int a, int b) { return a + static_cast<int>(Next() % static_cast<uint32_t>(b - a + 1)); }  // [a, b]
    bool Chance(float p) { return Range(0, 1) < p; }

private:
    uint32_t m_State;
};
