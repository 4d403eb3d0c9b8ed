#pragma once
#include "core/ZpLayer.h"
#include "platform/GoogleGameService.h"

#include <vector>

class UILabel;

// The stand-in game service's achievement list: every achievement with whether it is done,
// and a button (or the back key) that closes it.
class UIAchievementList : public ZpLayer {
    NM_TYPE(UIAchievementList)
public:
    static constexpr const char* kPREFAB = "Prefabs/UI/Achievement/UIAchievementList";
    // Shows the list, pushing the layer when it is not up yet; LocalGoogleGameService's
    // OnShowAchievements.
    static void Open(const std::vector<PlatformAchievement>& list);

    void Initialization() override;
    void OnEscapeEvent() override { OnBtnClose(); }
    void SetList(const std::vector<PlatformAchievement>& list);
    void OnBtnClose();

    Ref<UILabel> m_LabelOfList;
    Ref<UILabel> m_LabelOfCount;
};
