#include "services/UIInterstitialAd.h"

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Event.h"
#include "services/AnalyticsManager.h"

#include <optional>

NM_REGISTER_COMPONENT(UIInterstitialAd);

namespace {
// The one follow-up waiting for the player to come back from a store page.
std::optional<Event<bool>::Id> s_FocusId;
}  // namespace

void UIInterstitialAd::Open(const BASE_AD_DATA& data, std::function<void()> onClose) {
    GameManager::Instance()->Push<UIInterstitialAd>(
        [data, onClose = std::move(onClose)](UIInterstitialAd* page) {
            if (!page) return;
            page->SetDisposeCallback(onClose);
            page->UpdateUI(data);
        },
        Constants::kPREFAB_UI_AD_INTERSTITIAL);
}

void UIInterstitialAd::OnBtnOpenURL() {
    // The follow-up outlives the page: the player may close it before coming back.
    GameManager* gm = GameManager::Instance();
    if (s_FocusId) gm->RemoveApplicationFocusEvent(*s_FocusId);
    std::string scheme = m_Data.AOS_SCHEME;
    s_FocusId = gm->AddApplicationFocusEvent([scheme](bool focus) {
        if (!focus) return;
        if (s_FocusId) GameManager::Instance()->RemoveApplicationFocusEvent(*s_FocusId);
        s_FocusId.reset();
        AnalyticsManager::Instance()->PromotionShop(scheme);
    });
    Application::OpenURL(m_Data.AOS_URL);
}
