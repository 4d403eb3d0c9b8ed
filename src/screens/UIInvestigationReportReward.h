#pragma once
#include "core/ZpObject.h"
#include "data/records/TableRecords.h"

class UILabel;
class UISprite;

// One step of the investigation journal (pooled): the reward still to win, or the bar segment
// of a step done, with the cursor on the last step done.
class UIInvestigationReportReward : public ZpObject {
    NM_TYPE(UIInvestigationReportReward)
public:
    static constexpr float kANIMATION_TIME = 2.0f;  // seconds the cursor of a new step pulses

    void OnCreate() override;
    void Update(float dt) override;
    void UpdateUI(const INVESTIGATION_REWARD_DATA& data);
    bool IsRewarded() const;
    // The step has just been done: bar on, cursor on, reward gone.
    void UpdateRewarded();
    // Takes the cursor (and its pulse) off a step that is no longer the last one done.
    void DisableRewardAni();
    const INVESTIGATION_REWARD_DATA& GetData() const { return m_Data; }
    void DisposeObject() override;

    bool IsCursorShown() const;
    bool IsRewardShown() const;
    UILabel* RewardLabel() const { return m_LabelOfReward.Get(); }
    UILabel* DescLabel() const { return m_LabelOfDesc.Get(); }
    UISprite* IconSprite() const { return m_SpriteOfIcon.Get(); }

private:
    Ref<Node> m_RootOfReward;
    Ref<UILabel> m_LabelOfReward;
    Ref<UISprite> m_SpriteOfIcon;
    Ref<UISprite> m_SpriteOfBar;
    Ref<UISprite> m_SpriteOfCursor;
    Ref<UILabel> m_LabelOfDesc;
    float m_fTime = 0;  // seconds left of the cursor's pulse
    INVESTIGATION_REWARD_DATA m_Data;
};
