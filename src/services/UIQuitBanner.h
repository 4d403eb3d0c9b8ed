#pragma once
#include "core/ZpObject.h"
#include "data/records/TableRecords.h"

class UITexture;

// One row of the quit popup: the promoted app's banner; a touch opens its store page.
class UIQuitBanner : public ZpObject {
    NM_TYPE(UIQuitBanner)
public:
    void OnCreate() override;
    // Shows "Ads/{BANNER_NAME}.png" from the Ads package.
    void UpdateUI(const BASE_AD_DATA& data);
    void OnBtn();
    // Back to its pool, forgetting its row.
    void DisposeObject() override;
    const BASE_AD_DATA& Data() const { return m_Data; }
    UITexture* Texture() const { return m_Texture.Get(); }

private:
    Ref<UITexture> m_Texture;
    BASE_AD_DATA m_Data;
};
