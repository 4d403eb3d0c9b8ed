#pragma once
#include "engine/Object.h"
#include "engine/Routine.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Node;
using Json = nlohmann::ordered_json;

// A behaviour on a node. The engine calls OnCreate once when it is attached (for templates:
// after the whole tree is built), Update once per frame while it is enabled and its node is
// active in the hierarchy, OnApplicationFocus on focus changes and OnDestroy before it goes.
class Component : public Object {
public:
    Node* GetNode() const { return m_Node; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsActiveAndEnabled() const;

    virtual void OnCreate() {}
    virtual void Update(float dt) {}
    virtual void OnApplicationFocus(bool focus) {}
    virtual void OnDestroy() {}
    // Fields from a screen template's component entry (keys other than "type").
    virtual void ReadTemplate(const Json& data) {}

    // Runs the routine at once up to its first wait; the engine then steps it once per frame
    // until it ends or this component is destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Named handlers, so templates can name what a button click or an animation end calls.
    // Screens add theirs in OnCreate or Initialization.
    void AddHandler(std::string name, std::function<void()> handler);
    bool InvokeHandler(std::string_view name);
    bool HasHandler(std::string_view name) const;
    // Invokes the first handler of that name on `node`'s components, then up its parents.
    static bool SendMessageUpwards(Node* node, std::string_view name);

private:
    friend class Node;
    friend class Engine;
    Node* m_Node = nullptr;
    bool m_bEnabled = true;
    std::vector<std::pair<std::string, std::function<void()>>> m_Handlers;
};
