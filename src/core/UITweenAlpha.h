#pragma once
#include "core/ZpObject.h"
#include "engine/meta/Enum.h"

class UIWidget;

// A small alpha animator for a widget: from -> to over m_fDuring seconds per pass, after a
// start delay, once, looped or back and forth. It starts when created and on ResetToPlay.
class UITweenAlpha : public ZpObject {
    NM_TYPE(UITweenAlpha)
public:
    NM_NESTED_ENUM(kTYPE, Once, Loop, PingPong)

    // "from", "to", "type" (member name), "during", "startDelay", "widget" (path; default:
    // this node's widget).
    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    void Update(float dt) override;
    void ResetToPlay();

    float From() const { return m_fFrom; }
    void From(float v) { m_fFrom = v; }
    float To() const { return m_fTo; }
    void To(float v) { m_fTo = v; }
    float During() const { return m_fDuring; }
    void During(float v) { m_fDuring = v; }
    float StartDelay() const { return m_fStartDelay; }
    void StartDelay(float v) { m_fStartDelay = v; }

    float m_fFrom = 0, m_fTo = 1;
    kTYPE m_Type = kTYPE::Once;
    float m_fDuring = 1;
    float m_fStartDelay = 0;
    Ref<UIWidget> m_Widget;
    float m_fPlayTime = 0;
    bool m_bReverse = false;
    bool m_bEndStartDelay = true;

private:
    void Apply(float alpha);
    std::string m_sWidgetPath;
};
