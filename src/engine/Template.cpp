/*
 * Turns JSON descriptions into node trees with their components. Build creates nodes recursively
 * and attaches components, noting each with its JSON in a pending list. InstantiateJson then walks
 * that list twice, first to read fields and then to call OnCreate. The list holds pointers into
 * the JSON, so the descriptions, including cached templates, must stay alive until the fields are
 * read.
 */
#include "engine/Template.h"

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"

#include <utility>
#include <vector>

namespace {

// Missing or non-numeric array entries keep the fallback: [10] over (1, 2, 3) gives (10, 2, 3). A
// single number fills the axes but leaves a z of 1 alone, so 5 over (0, 0, 1) gives (5, 5, 1).
Vector3 ReadVector(const Json& j, Vector3 fallback) {
    if (j.is_number()) {
        float v = j.get<float>();
        return {v, v, fallback.z == 1 ? 1 : v};
    }
    if (!j.is_array()) return fallback;
    Vector3 v = fallback;
    if (j.size() > 0 && j[0].is_number()) v.x = j[0].get<float>();
    if (j.size() > 1 && j[1].is_number()) v.y = j[1].get<float>();
    if (j.size() > 2 && j[2].is_number()) v.z = j[2].get<float>();
    return v;
}

using Pending = std::vector<std::pair<Component*, const Json*>>;

// Returns null only before a node has been created for the entry, so a failed entry leaves nothing
// behind. The depth limit stops templates that include themselves.
Node* Build(const Json& desc, Node* parent, std::string_view where, Pending& pending, int depth) {
    if (!desc.is_object() || depth > 64) {
        Log::Error("Template::Instantiate", std::string(where) + ": a node entry is not an object");
        return nullptr;
    }
    Node* node = nullptr;
    if (auto inc = desc.find("template"); inc != desc.end() && inc->is_string()) {
        const Json& sub = Resources::LoadTemplate(inc->get<std::string>());
        if (sub.is_null()) return nullptr;
        // The included template is built first, then this entry's own keys are applied to the same
        // node: they override name, tag or position, and add components and children to those it
        // brought.
        node = Build(sub, parent, inc->get<std::string>(), pending, depth + 1);
        if (!node) return nullptr;
    } else {
        auto name = desc.find("name");
        node = Node::Create(name != desc.end() && name->is_string() ? name->get<std::string>() : std::string("Node"), parent);
    }
    if (auto it = desc.find("name"); it != desc.end() && it->is_string()) node->SetName(it->get<std::string>());
    if (auto it = desc.find("tag"); it != desc.end() && it->is_string()) node->SetTag(it->get<std::string>());
    if (auto it = desc.find("layer"); it != desc.end()) {
        // Accepts a number or a layer name; other kinds become -1, and a negative result leaves
        // the layer unchanged.
        int layer = it->is_number_integer() ? it->get<int>() : it->is_string() ? Layers::NameToLayer(it->get<std::string>()) : -1;
        if (layer >= 0) node->SetLayer(layer);
    }
    if (auto it = desc.find("active"); it != desc.end() && it->is_boolean()) node->SetActive(it->get<bool>());
    if (auto it = desc.find("position"); it != desc.end()) node->localPosition = ReadVector(*it, node->localPosition);
    if (auto it = desc.find("rotation"); it != desc.end()) {
        // A single number turns the node about z only.
        if (it->is_number()) node->localRotation = {0, 0, it->get<float>()};
        else node->localRotation = ReadVector(*it, node->localRotation);
    }
    if (auto it = desc.find("scale"); it != desc.end()) {
        if (it->is_number()) {
            float s = it->get<float>();
            node->localScale = {s, s, 1};
        } else {
            node->localScale = ReadVector(*it, node->localScale);
        }
    }
    if (auto comps = desc.find("components"); comps != desc.end() && comps->is_array()) {
        for (const auto& c : *comps) {
            std::string type;
            // An entry without a usable type leaves the name empty and goes to Create like an
            // unknown type.
            if (auto t = c.is_object() ? c.find("type") : c.end(); t != c.end() && t->is_string()) type = t->get<std::string>();
            auto component = ComponentRegistry::Create(type);
            if (!component) {
                Log::Error("Template::Instantiate", std::string(where) + ": unknown component type '" + type + "'");
                continue;
            }
            Component* raw = node->Attach(std::move(component), false);
            // Recorded parents before children, and an included template's components before those
            // added by the including entry. Fields and OnCreate later follow this order.
            pending.emplace_back(raw, &c);
        }
    }
    if (auto kids = desc.find("children"); kids != desc.end() && kids->is_array())
        for (const auto& k : *kids) Build(k, node, where, pending, depth + 1);
    return node;
}

}  // namespace

Node* Template::InstantiateJson(const Json& desc, Node* parent, std::string_view where) {
    Pending pending;
    Node* root = Build(desc, parent, where, pending, 0);
    if (!root) return nullptr;
    // Fields first, then creation, so a component's OnCreate sees the whole tree set up.
    Ref<Node> alive(root);
    for (auto& [c, data] : pending) {
        // A field of the wrong kind costs that component its remaining fields, not the run.
        try {
            c->ReadTemplate(*data);
        } catch (const std::exception& e) {
            Log::Error("Template::Instantiate", std::string(where) + ": bad fields for " + std::string(c->GetTypeName()) + ": " + e.what());
        }
    }
    // Taken before the first OnCreate, because one component's OnCreate may destroy another still
    // waiting in the list; its reference then reads null and it is skipped.
    std::vector<Ref<Component>> refs;
    for (auto& p : pending) refs.emplace_back(p.first);
    for (auto& r : refs)
        if (Component* c = r.Get()) c->OnCreate();
    return alive.Get();
}

Node* Template::Instantiate(std::string_view path, Node* parent) {
    const Json& desc = Resources::LoadTemplate(path);
    if (desc.is_null()) return nullptr;
    return InstantiateJson(desc, parent, path);
}
