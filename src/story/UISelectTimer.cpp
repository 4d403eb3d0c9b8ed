#include "story/UISelectTimer.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UISprite.h"
#include "story/ScriptManager.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UISelectTimer);

void UISelectTimer::Initialization() {
    ZpLayer::Initialization();
    Node* bar = GetNode()->Find("Root/Bar");
    m_SpriteOfBar = Ref<UISprite>(bar ? bar->GetComponent<UISprite>() : nullptr);
    TopCheckable = false;
    m_fTime = 0;
    m_bShake = m_bTimeOut = false;
}

void UISelectTimer::Update(float dt) {
    if (m_bTimeOut || !GetNode()->ActiveInHierarchy()) return;
    // Time runs only while the reader can see the choice.
    if (ScriptManager::HasInstance() && ScriptManager::Instance()->IsCovered()) return;
    m_fTime += dt;
    if (UISprite* s = m_SpriteOfBar.Get()) s->fillAmount = std::clamp(1 - m_fTime / kTIME, 0.0f, 1.0f);
    if (!m_bShake && kTIME - m_fTime <= kSHAKE_TIME) {
        m_bShake = true;
        if (m_OnShake) m_OnShake();
    }
    if (m_fTime >= kTIME) {
        m_bTimeOut = true;
        Hide();
        // The time-out takes a choice, which closes the group and pops this layer.
        std::function<void()> timeOut = m_OnTimeOut;
        if (timeOut) timeOut();
    }
}
