/*
 * Keeps a value in 0..1 and shows it as the fill of a sprite, which is looked up anew for each
 * change.
 */
#include "engine/ui/UIProgressBar.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/meta/Json.h"
#include "engine/ui/UISprite.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UIProgressBar);

void UIProgressBar::ReadTemplate(const Json& j) {
    m_sForeground = TemplateValue(j, "foreground", m_sForeground);
    m_fValue = std::clamp(TemplateValue(j, "value", m_fValue), 0.0f, 1.0f);
}

// ReadTemplate only stores the value; this passes it to the sprite.
void UIProgressBar::OnCreate() { SetValue(m_fValue); }

UISprite* UIProgressBar::Foreground() const {
    Node* n = m_sForeground.empty() ? GetNode() : GetNode()->Find(m_sForeground);
    return n ? n->GetComponent<UISprite>() : nullptr;
}

void UIProgressBar::SetValue(float value) {
    m_fValue = std::clamp(value, 0.0f, 1.0f);
    if (UISprite* fg = Foreground()) {
        // Only filled sprites show a fillAmount, so the type is forced.
        fg->type = UISprite::Type::Filled;
        fg->fillAmount = m_fValue;
    }
}
