#pragma once
#include "core/ZpObject.h"

class UILabel;
class UISprite;

// One attachment of the mail popup (pooled): the item's icon and its quantity.
class UIMailAttachItem : public ZpObject {
    NM_TYPE(UIMailAttachItem)
public:
    void OnCreate() override;
    void UpdateUI(int itemCode, int qty);
    void DisposeObject() override;

    UISprite* IconSprite() const { return m_SpriteOfIcon.Get(); }
    UILabel* QtyLabel() const { return m_LabelOfQTY.Get(); }

private:
    Ref<UISprite> m_SpriteOfIcon;
    Ref<UILabel> m_LabelOfQTY;
};
