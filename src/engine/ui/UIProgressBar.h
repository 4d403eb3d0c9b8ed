#pragma once
#include "engine/Component.h"

class UISprite;

// A bar whose foreground sprite is filled to `value` (0..1).
class UIProgressBar : public Component {
    NM_TYPE(UIProgressBar)
public:
    // "foreground": path of the filled sprite from this node ("" is this node).
    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    float GetValue() const { return m_fValue; }
    // Clamped to 0..1.
    void SetValue(float value);
    UISprite* Foreground() const;

private:
    std::string m_sForeground;
    float m_fValue = 0;
};
