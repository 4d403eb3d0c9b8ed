/*
 * Animates one widget's alpha. ReadTemplate supplies the settings, OnCreate finds the widget and
 * calls ResetToPlay, and Update waits out the delay, then writes the alpha for the elapsed share
 * of a pass until a Once run disables the component.
 */
#include "core/UITweenAlpha.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/meta/Json.h"
#include "engine/ui/UIWidget.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UITweenAlpha);

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

void UITweenAlpha::ReadTemplate(const Json& j) {
    m_fFrom = j.value("from", m_fFrom);
    m_fTo = j.value("to", m_fTo);
    m_fDuring = j.value("during", m_fDuring);
    m_fStartDelay = j.value("startDelay", m_fStartDelay);
    // A type name that matches no member leaves m_Type as it was.
    if (auto t = EnumMember<kTYPE>(j.value("type", std::string()))) m_Type = *t;
    m_sWidgetPath = j.value("widget", m_sWidgetPath);
}

void UITweenAlpha::OnCreate() {
    // A widget assigned beforehand wins over the path.
    if (!m_Widget) {
        Node* n = m_sWidgetPath.empty() ? GetNode() : GetNode()->Find(m_sWidgetPath);
        m_Widget = Ref<UIWidget>(n ? n->GetComponent<UIWidget>() : nullptr);
    }
    ResetToPlay();
}

void UITweenAlpha::ResetToPlay() {
    m_bEndStartDelay = true;
    m_fPlayTime = 0;
    m_bReverse = false;
    SetEnabled(true);
}

void UITweenAlpha::Apply(float alpha) {
    if (UIWidget* w = m_Widget.Get()) w->alpha = alpha;
}

void UITweenAlpha::Update(float dt) {
    m_fPlayTime += dt;
    if (m_bEndStartDelay) {
        if (m_fPlayTime <= m_fStartDelay) return;
        m_bEndStartDelay = false;
        // Time beyond the delay is dropped, so a pass of positive length starts exactly at its
        // first value.
        m_fPlayTime = 0;
    }
    // A zero length counts as a finished pass, which also avoids dividing by zero.
    float x = m_fDuring > 0 ? m_fPlayTime / m_fDuring : 1;
    switch (m_Type) {
        case kTYPE::Once:
            Apply(Lerp(m_fFrom, m_fTo, x));
            if (m_fPlayTime >= m_fDuring) SetEnabled(false);
            break;
        case kTYPE::Loop:
            Apply(Lerp(m_fFrom, m_fTo, x));
            if (x >= 1) m_fPlayTime = 0;
            break;
        case kTYPE::PingPong:
            // With 0 to 1 over 2 seconds, 0.5 seconds give x = 0.25: alpha 0.25 forward, 0.75 in
            // reverse.
            Apply(m_bReverse ? Lerp(m_fTo, m_fFrom, x) : Lerp(m_fFrom, m_fTo, x));
            if (x >= 1) {
                m_bReverse = !m_bReverse;
                m_fPlayTime = 0;
            }
            break;
    }
}
