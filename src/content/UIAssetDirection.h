#pragma once
#include "core/ZpObject.h"

class UILabel;
class UISprite;

// The floating gain or loss figure beside a counter: an item icon and the amount. Pooled;
// DisposeObject gives it back.
class UIAssetDirection : public ZpObject {
    NM_TYPE(UIAssetDirection)
public:
    void OnCreate() override;
    void UpdateUI(int _itemCode, int _qty);
    void DisposeObject() override;

    Ref<UISprite> m_SpriteIcon;
    Ref<UILabel> m_LabelQTY;
};
