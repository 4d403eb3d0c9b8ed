/*
 * Turns pointer calls into named handler messages and darkens the widget while pressed.
 */
#include "engine/ui/UIButton.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/meta/Json.h"
#include "engine/ui/UIWidget.h"

NM_REGISTER_COMPONENT(UIButton);

void UIButton::ReadTemplate(const Json& j) {
    onClick = TemplateValue(j, "onClick", onClick);
    onPress = TemplateValue(j, "onPress", onPress);
    onRelease = TemplateValue(j, "onRelease", onRelease);
    isEnabled = TemplateValue(j, "isEnabled", isEnabled);
}

void UIButton::Tint(bool pressed) {
    auto* w = GetNode()->GetComponent<UIWidget>();
    // Ignoring a repeated press keeps the darkened colour from being saved as the original.
    if (!w || pressed == m_bPressed) return;
    if (pressed) {
        m_ColorBeforePress = w->color;
        w->color.r *= 0.8f;
        w->color.g *= 0.8f;
        w->color.b *= 0.8f;
    } else {
        w->color = m_ColorBeforePress;
    }
}

void UIButton::SetIsEnabled(bool enabled) {
    // Disabling a held button restores its colour here, because OnPress will ignore the later
    // release.
    if (!enabled) Tint(false);
    m_bPressed = false;
    isEnabled = enabled;
}

void UIButton::OnPress(bool pressed) {
    if (!isEnabled) return;
    Tint(pressed);
    // Set after Tint, which compares against the old flag, and before the handler, which may read
    // it or destroy the button.
    m_bPressed = pressed;
    std::string handler = pressed ? onPress : onRelease;
    if (!handler.empty()) Component::SendMessageUpwards(GetNode(), handler);
}

void UIButton::OnClick() {
    if (!isEnabled || onClick.empty()) return;
    std::string handler = onClick;  // the handler may destroy this button
    Component::SendMessageUpwards(GetNode(), handler);
}
