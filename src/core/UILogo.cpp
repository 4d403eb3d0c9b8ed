/*
 * Closes the logo layer once, from either the animation's end or a touch, and records that it was
 * seen.
 */
#include "core/UILogo.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"

NM_REGISTER_COMPONENT(UILogo);

void UILogo::Initialization() {
    ZpLayer::Initialization();
    AddHandler("EndAnimation", [this] { EndAnimation(); });
    // Read once here, before EndAnimation writes the key, so the first showing cannot be skipped
    // by touch.
    m_bSkippable = Preferences::GetInt(kSEEN_KEY, 0) != 0;
}

void UILogo::Update(float) {
    if (m_bSkippable && Engine::Get().Input().pointerDown) EndAnimation();
}

void UILogo::EndAnimation() {
    if (m_bEnded) return;  // a touch and the animation's end in one frame
    m_bEnded = true;
    Preferences::SetInt(kSEEN_KEY, 1);
    GameManager::Instance()->Pop<UILogo>();
}
