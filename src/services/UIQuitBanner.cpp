/*
 * A pooled row that shows one promotion banner and, on a touch, reports the promotion before
 * opening its link. UpdateUI fills and shows the row; DisposeObject empties it and pushes it back
 * to PoolManager, so one object can serve several promotions in turn.
 */
#include "services/UIQuitBanner.h"

#include "content/ResourceManager.h"
#include "core/PoolManager.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/UITexture.h"
#include "services/AnalyticsManager.h"

NM_REGISTER_COMPONENT(UIQuitBanner);

void UIQuitBanner::OnCreate() {
    if (Node* t = GetNode()->Find("Texture")) m_Texture = Ref<UITexture>(t->GetComponent<UITexture>());
    AddHandler("OnBtn", [this] { OnBtn(); });
}

void UIQuitBanner::UpdateUI(const BASE_AD_DATA& data) {
    m_Data = data;
    // A row without a texture still keeps its data and is shown.
    if (UITexture* texture = m_Texture.Get()) {
        texture->mainTexture = ResourceManager::Instance()->LoadBundle<::Texture>(kBUNDLE::Ads, "Ads/" + data.BANNER_NAME, ".png");
        if (!texture->mainTexture) Log::Warning("UIQuitBanner::UpdateUI", "no banner Ads/" + data.BANNER_NAME);
        texture->MakePixelPerfect();
        texture->GetNode()->SetActive(true);
    }
    Show();
}

void UIQuitBanner::OnBtn() {
    AnalyticsManager::Instance()->PromotionEnd(m_Data.AOS_SCHEME);
    Application::OpenURL(m_Data.AOS_URL);
}

void UIQuitBanner::DisposeObject() {
    m_Data = {};
    // Data, picture and position are cleared before the push, so the next user of the row does not
    // inherit them.
    if (UITexture* texture = m_Texture.Get()) texture->mainTexture.reset();
    GetNode()->localPosition = {0, 0, 0};
    PoolManager::Instance()->Push<UIQuitBanner>(this);
}
