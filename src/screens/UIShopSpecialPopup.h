#pragma once
#include "core/ZpLayer.h"

class UILabel;
class UISprite;

// The lobby's offer of the special package: its button opens the shop, the back key declines.
class UIShopSpecialPopup : public ZpLayer {
    NM_TYPE(UIShopSpecialPopup)
public:
    void Initialization() override;
    void OnEscapeEvent() override;
    void OnBtn();

    UILabel* NameLabel() const { return m_LabelOfName.Get(); }
    UISprite* PackageSprite() const { return m_SpriteOfPackage.Get(); }

private:
    Ref<UILabel> m_LabelOfName;
    Ref<UISprite> m_SpriteOfPackage;
};
