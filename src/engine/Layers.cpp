/*
 * Holds one process-wide table of 32 names, built on first use, which Define overwrites and both
 * lookups read.
 */
#include "engine/Layers.h"

#include <array>

namespace {
std::array<std::string, 32>& Table() {
    static std::array<std::string, 32> t = [] {
        std::array<std::string, 32> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return t;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Undefined slots hold empty strings, so an empty name would otherwise match the first of
    // them, slot 3 at the start.
    if (name.empty()) return -1;
    for (size_t i = 0; i < Table().size(); ++i)
        if (Table()[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Layers::LayerToName(int index) {
    if (index < 0 || index >= 32) return {};
    return Table()[static_cast<size_t>(index)];
}

void Layers::Define(int index, std::string_view name) {
    if (index >= 0 && index < 32) Table()[static_cast<size_t>(index)] = std::string(name);
}
