#pragma once
#include "core/ZpLayer.h"
#include "data/records/TableRecords.h"

class UITexture;

// A full-page promotion of another app of the publisher: its picture fills the design area;
// a touch opens its store page, the back key (or the close button) closes the page.
class UIBaseInterstitialAd : public ZpLayer {
public:
    void Initialization() override;
    void OnEscapeEvent() override;
    // Shows "Ads/{IMAGE_NAME}.png" from the package BUNDLE_NAME at 720 x 1280.
    void UpdateUI(const BASE_AD_DATA& data);
    virtual void OnBtnOpenURL();
    void OnBtnClose() { OnEscapeEvent(); }
    const BASE_AD_DATA& Data() const { return m_Data; }
    UITexture* Texture() const { return m_Texture.Get(); }

protected:
    Ref<UITexture> m_Texture;
    int m_nWidth = 720;
    int m_nHeight = 1280;
    BASE_AD_DATA m_Data;
};
