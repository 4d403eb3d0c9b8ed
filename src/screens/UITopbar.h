#pragma once
#include "core/ZpLayer.h"

class UILabel;

// The two currencies and the shop and settings buttons; pushed with the lobby and kept above
// the story screens. Parts of the game that change a count notify it.
class UITopbar : public ZpLayer {
    NM_TYPE(UITopbar)
public:
    NM_NESTED_ENUM(kNOTIFY, UpdateClover, UpdateKey)

    void Initialization() override;
    void Notify(const EnumValue& value) override;

    void UpdateClover();
    void UpdateKey();
    void OnBtnShop();
    void OnBtnConfig();

private:
    // The floating gain or loss figure at `label` when its shown count differs from `after`;
    // silent before initialisation has finished.
    void CheckValueChange(int _itemCode, UILabel* _label, int _after);

    Ref<UILabel> m_LabelOfClover;
    Ref<UILabel> m_LabelOfKey;
    bool m_bInit = false;
};
