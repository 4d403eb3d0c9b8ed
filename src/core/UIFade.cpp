/*
 * Raises the background's alpha from 0 to 1 over a set time, then pops the layer. The timer runs
 * even when the template has no background sprite, so the pop still comes.
 */
#include "core/UIFade.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UISprite.h"

NM_REGISTER_COMPONENT(UIFade);

void UIFade::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* bg = GetNode()->Find("BG");
    m_SpriteBG = Ref<UISprite>(bg ? bg->GetComponent<UISprite>() : nullptr);
    if (UISprite* s = m_SpriteBG.Get()) s->alpha = 0;
    m_During = m_RemainTime = kDURING;
}

void UIFade::Update(float dt) {
    if (m_During <= 0) return;  // not initialised yet
    m_RemainTime -= dt;
    // With 1.5 seconds in total and 0.9 left, alpha is 1 - 0.6 = 0.4. The clamp holds it at 1 when
    // the last frame overshoots.
    if (UISprite* s = m_SpriteBG.Get()) s->alpha = std::clamp(1 - m_RemainTime / m_During, 0.0f, 1.0f);
    if (m_RemainTime <= 0) {
        // Zero trips the guard at the top, so a further Update cannot pop twice.
        m_During = 0;
        GameManager::Instance()->Pop<UIFade>();
    }
}

void UIFade::DisposeObject() {
    m_Callback = nullptr;
    ZpObject::DisposeObject();
}
