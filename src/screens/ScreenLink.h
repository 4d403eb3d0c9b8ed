#pragma once
#include "engine/ComponentRegistry.h"

#include <functional>
#include <string_view>

// Whether the class of a screen or service built in another folder is linked into this
// program; the buttons that open it stay hidden until it is.
struct ScreenLink {
    // Replaced by tests that stand in for screens not linked in.
    static inline std::function<bool(std::string_view typeName)> s_IsLinked;
    static bool Has(std::string_view typeName) { return s_IsLinked ? s_IsLinked(typeName) : ComponentRegistry::Has(typeName); }
};
