#pragma once
#include "engine/Component.h"
#include "engine/meta/Math.h"

#include <string>

// Base of the tweens: a factor from 0 to 1 over `duration` seconds after `delay`, played
// once, looped or back and forth. A finished Once tween disables itself and calls the handler
// named `onFinished`. Enabling the component (PlayForward) starts it.
class UITweener : public Component {
public:
    enum class Style { Once, Loop, PingPong };
    Style style = Style::Once;
    float duration = 1;
    float delay = 0;
    std::string onFinished;

    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    void Update(float dt) override;
    void PlayForward();
    void PlayReverse();
    // Back to the start value, not playing until enabled.
    void ResetToBeginning();
    float Factor() const { return m_fFactor; }
    // Applies the value at `factor` (0: from, 1: to).
    virtual void Sample(float factor) = 0;

private:
    float m_fTime = 0;
    float m_fFactor = 0;
    bool m_bReverse = false;
    bool m_bAutoPlay = true;
};

// Alpha of the node's widget (or panel).
class TweenAlpha : public UITweener {
    NM_TYPE(TweenAlpha)
public:
    float from = 1, to = 1;
    void ReadTemplate(const Json& j) override;
    void Sample(float factor) override;
};

// Local position of the node.
class TweenPosition : public UITweener {
    NM_TYPE(TweenPosition)
public:
    Vector3 from, to;
    void ReadTemplate(const Json& j) override;
    void Sample(float factor) override;
};
