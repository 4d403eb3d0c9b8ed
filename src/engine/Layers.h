#pragma once
#include <string>
#include <string_view>

// Render layers by name and index (32 slots). Built in: Default 0, TransparentFX 1,
// Ignore Raycast 2, Water 4, UI 5; the game defines more with Define.
class Layers {
public:
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static std::string LayerToName(int index);       // empty when unknown
    static void Define(int index, std::string_view name);
};
