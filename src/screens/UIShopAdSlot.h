#pragma once
#include "data/records/TableRecords.h"
#include "screens/UIBaseShopSlot.h"

class UILabel;
class UISprite;

// A cross-promotion entry of the items tab (pooled): install another of the publisher's apps
// for a reward, asked for when the player comes back from its store page.
class UIShopAdSlot : public UIBaseShopSlot {
    NM_TYPE(UIShopAdSlot)
public:
    void OnCreate() override;
    void UpdateUI(const BASE_AD_DATA& data);
    // The mark is set only by the reward; a redraw leaves it as it is.
    void UpdateUI() override {}
    void OnBtn() override;
    void DisposeObject() override;

    const BASE_AD_DATA& GetData() const { return m_Data; }
    UILabel* RewardLabel() const { return m_LabelOfReward.Get(); }
    UISprite* ItemSprite() const { return m_SpriteOfItem.Get(); }

private:
    Ref<UILabel> m_LabelOfReward;
    Ref<UISprite> m_SpriteOfItem;
    Ref<UILabel> m_LabelOfRewardStatus;
    BASE_AD_DATA m_Data;
};
