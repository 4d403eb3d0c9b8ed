/*
 * Keeps a process-wide table from type name to factory, filled by Register and read by Create and
 * Has.
 */
#include "engine/ComponentRegistry.h"

#include "engine/Component.h"

#include <map>
#include <string>

namespace {
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
    // Built on first use, so static initialisers in other source files can register in whatever
    // order they run.
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> t;
    return t;
}
}  // namespace

void ComponentRegistry::Register(std::string_view name, Factory f) { Table()[std::string(name)] = std::move(f); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return Table().count(name) > 0; }
