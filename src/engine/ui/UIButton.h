#pragma once
#include "engine/Component.h"
#include "engine/ui/UIEventSystem.h"

#include <string>

// A button on a node with a collider: press, release and click call the handlers named in the
// template on this node or its parents (Component::SendMessageUpwards). While pressed the
// node's widget is darkened; a disabled button ignores the pointer.
class UIButton : public Component, public IPointerHandler {
    NM_TYPE(UIButton)
public:
    std::string onClick;
    std::string onPress;
    std::string onRelease;
    bool isEnabled = true;

    void ReadTemplate(const Json& j) override;
    void OnPress(bool pressed) override;
    void OnClick() override;
    void SetIsEnabled(bool enabled);
    bool IsPressed() const { return m_bPressed; }
    // The click as the pointer would give it (automation, tests).
    void Click() { OnClick(); }

private:
    void Tint(bool pressed);
    Color m_ColorBeforePress;
    bool m_bPressed = false;
};
