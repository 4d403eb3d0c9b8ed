#pragma once
#include "services/UIBaseInterstitialAd.h"

#include <functional>

// The story's interstitial page, shown between an episode and the lobby. Its dispose callback
// continues the story; a touch on the page is logged once the player comes back from the store.
class UIInterstitialAd : public UIBaseInterstitialAd {
    NM_TYPE(UIInterstitialAd)
public:
    void OnBtnOpenURL() override;

    // Pushes the page for `data` with `onClose` as its dispose callback (the story director's
    // interstitial decision).
    static void Open(const BASE_AD_DATA& data, std::function<void()> onClose);
};
