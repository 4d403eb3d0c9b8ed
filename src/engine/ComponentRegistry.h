#pragma once
#include <functional>
#include <memory>
#include <string_view>

class Component;

// Component classes by type name, so screen templates can name them.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void Register(std::string_view typeName, Factory factory);
    static std::unique_ptr<Component> Create(std::string_view typeName);
    static bool Has(std::string_view typeName);
};

// Registers a component class under its type name; place once in the class's .cpp file.
#define NM_REGISTER_COMPONENT(Class)                                                        \
    static const bool nm_registered_##Class = [] {                                          \
        ComponentRegistry::Register(#Class, [] { return std::make_unique<Class>(); });       \
        return true;                                                                        \
    }()
