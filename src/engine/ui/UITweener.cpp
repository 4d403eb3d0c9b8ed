/*
 * Animates a node's alpha or position over time. Update turns elapsed time into a factor from 0 to
 * 1 according to the style, flips it when playing in reverse and hands it to the subclass's
 * Sample, which blends `from` and `to`. The component's enabled state serves as the play switch.
 */
#include "engine/ui/UITweener.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/meta/Json.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

#include <algorithm>

NM_REGISTER_COMPONENT(TweenAlpha);
NM_REGISTER_COMPONENT(TweenPosition);

namespace {
// Missing elements keep their value: [10, 20] over (1, 2, 3) gives (10, 20, 3).
Vector3 Vec3(const Json& j, Vector3 v) {
    if (!j.is_array()) return v;
    if (j.size() > 0) v.x = j[0].get<float>();
    if (j.size() > 1) v.y = j[1].get<float>();
    if (j.size() > 2) v.z = j[2].get<float>();
    return v;
}
}  // namespace

void UITweener::ReadTemplate(const Json& j) {
    std::string s = TemplateValue(j, "style", std::string());
    if (s == "Loop") style = Style::Loop;
    else if (s == "PingPong") style = Style::PingPong;
    duration = TemplateValue(j, "duration", duration);
    delay = TemplateValue(j, "delay", delay);
    onFinished = TemplateValue(j, "onFinished", onFinished);
    m_bAutoPlay = TemplateValue(j, "playOnCreate", m_bAutoPlay);
}

void UITweener::OnCreate() {
    if (!m_bAutoPlay) SetEnabled(false);
    // Applies `from` even when the tween does not start by itself.
    Sample(0);
}

void UITweener::PlayForward() {
    m_bReverse = false;
    SetEnabled(true);
}

void UITweener::PlayReverse() {
    m_bReverse = true;
    SetEnabled(true);
}

void UITweener::ResetToBeginning() {
    m_fTime = 0;
    // The start depends on direction: in reverse it is the `to` end. This does not enable the
    // tween.
    m_fFactor = m_bReverse ? 1.0f : 0.0f;
    Sample(m_fFactor);
}

void UITweener::Update(float dt) {
    m_fTime += dt;
    float t = m_fTime - delay;
    if (t < 0) return;
    // A zero duration becomes tiny, which avoids dividing by zero.
    float d = duration > 0 ? duration : 1e-6f;
    float x = t / d;
    bool finished = false;
    switch (style) {
        case Style::Once:
            if (x >= 1) {
                x = 1;
                finished = true;
            }
            break;
        case Style::Loop: x = x - static_cast<float>(static_cast<int>(x)); break;
        case Style::PingPong: {
            // One cycle spans 2: x = 3.4 gives m = 1.4, which is on the way back, so x becomes
            // 0.6.
            float m = x - 2.0f * static_cast<float>(static_cast<int>(x / 2.0f));
            x = m <= 1 ? m : 2 - m;
            break;
        }
    }
    m_fFactor = m_bReverse ? 1 - x : x;
    Sample(m_fFactor);
    if (finished) {
        // Stopped and rewound before the message, so a handler can call PlayForward again without
        // it being undone.
        SetEnabled(false);
        m_fTime = 0;
        if (!onFinished.empty()) Component::SendMessageUpwards(GetNode(), std::string(onFinished));
    }
}

void TweenAlpha::ReadTemplate(const Json& j) {
    UITweener::ReadTemplate(j);
    from = TemplateValue(j, "from", from);
    to = TemplateValue(j, "to", to);
}

void TweenAlpha::Sample(float f) {
    float a = from + (to - from) * f;
    // A widget takes precedence when the node also has a panel.
    if (auto* w = GetNode()->GetComponent<UIWidget>()) w->alpha = a;
    else if (auto* p = GetNode()->GetComponent<UIPanel>()) p->alpha = a;
}

void TweenPosition::ReadTemplate(const Json& j) {
    UITweener::ReadTemplate(j);
    if (auto it = j.find("from"); it != j.end()) from = Vec3(*it, from);
    if (auto it = j.find("to"); it != j.end()) to = Vec3(*it, to);
}

void TweenPosition::Sample(float f) { GetNode()->localPosition = from + (to - from) * f; }
