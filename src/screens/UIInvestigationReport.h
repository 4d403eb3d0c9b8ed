#pragma once
#include "core/Constants.h"
#include "core/ZpLayer.h"
#include "data/records/TableRecords.h"

#include <vector>

class UILabel;
class UISprite;
class UIInvestigationReportReward;

// The investigation journal: five reward steps in a row, each taken by watching a rewarded
// video, the next one only after the cool-down of the value table.
class UIInvestigationReport : public ZpLayer {
    NM_TYPE(UIInvestigationReport)
public:
    static constexpr int kMAX_REWARD_COUNT = Constants::kINVESTIGATION_STEP_COUNT;
    static constexpr float kREWARD_WIDTH = 90.0f;

    void Initialization() override;
    void Update(float dt) override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    void CreateRewardSlot();
    void UpdateQty();
    void UpdateTime();
    void UpdateSlot();
    // The first step not done yet; null when every step is done.
    const INVESTIGATION_REWARD_DATA* GetCurrentRewardData() const;
    void OnBtn();
    void OnBtnClose();

    // Seconds of cool-down left, as the countdown holds them.
    float GetRemainTime() const { return m_fRemainTime; }
    const std::vector<UIInvestigationReportReward*>& Steps() const { return m_List; }
    UILabel* QtyLabel() const { return m_LabelOfQty.Get(); }
    UILabel* ButtonLabel() const { return m_LabelOfButton.Get(); }

private:
    void ReleaseSlots();
    void OnRewarded();

    Ref<Node> m_TransOfReward;
    Ref<UILabel> m_LabelOfQty;
    Ref<UILabel> m_LabelOfButton;
    Ref<UISprite> m_SpriteOfButton;
    std::vector<UIInvestigationReportReward*> m_List;
    float m_fRemainTime = 0;
    float m_fTick = 0;
};
