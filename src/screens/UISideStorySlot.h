#pragma once
#include "core/ZpObject.h"
#include "story/records/DIRECTION_SEQ_DATA.h"

#include <functional>
#include <string>

class UILabel;
class UISprite;

// One entry of the side-story list (pooled): locked, buyable or bought, derived anew from the
// progress store on every redraw. Its button runs the action of that state.
class UISideStorySlot : public ZpObject {
    NM_TYPE(UISideStorySlot)
public:
    NM_NESTED_ENUM(kNEED_TYPE, None = 0, MainStory = 1, NormalEnding = 2, CutScene = 3, Select = 4, HiddenStory = 5,
                   HappyStory = 6, BadStory = 7)

    // Whether the story's unlock condition holds; a kind outside 1 to 7 never does.
    static bool IsUnlocked(const DIRECTION_SEQ_DATA& data);

    void OnCreate() override;
    void UpdateUI(const DIRECTION_SEQ_DATA& data);
    void UpdateUI() { UpdateUI(m_Data); }
    void OnBtn();
    void OnBtnPlayPopup();
    void OnBtnAvailableForPurchase();
    void OnBtnUnableToPurchase();
    // Handed to the popup this entry opens (UISideStoryPopup::SetListActions).
    void SetListActions(std::function<void()> onBought, std::function<void()> onPlay) {
        m_OnBought = std::move(onBought);
        m_OnPlay = std::move(onPlay);
    }
    // Clears the data and the action and goes back to the pool.
    void DisposeObject() override;

    const DIRECTION_SEQ_DATA& GetData() const { return m_Data; }
    bool IsLockShown() const;
    bool IsUnlockShown() const;
    UILabel* NoLabel() const { return m_LabelOfNo.Get(); }
    UILabel* NameLabel() const { return m_LabelOfName.Get(); }
    UISprite* ThumbnailSprite() const { return m_SpriteOfThumbnail.Get(); }

private:
    Ref<Node> m_RootOfLock;
    Ref<Node> m_RootOfUnlock;
    Ref<UILabel> m_LabelOfNo;
    Ref<UILabel> m_LabelOfName;
    Ref<UISprite> m_SpriteOfThumbnail;
    DIRECTION_SEQ_DATA m_Data;
    std::function<void()> m_ButtonCallback;
    std::function<void()> m_OnBought, m_OnPlay;
};
