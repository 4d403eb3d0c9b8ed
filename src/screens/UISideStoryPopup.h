#pragma once
#include "core/ZpLayer.h"
#include "story/records/DIRECTION_SEQ_DATA.h"

#include <functional>

class UILabel;
class UISprite;

// Buying (for keys, after a confirmation) or playing one side story. Playing hands the episode
// to the story director and closes the side-story screens.
class UISideStoryPopup : public ZpLayer {
    NM_TYPE(UISideStoryPopup)
public:
    void Initialization() override;
    void OnEscapeEvent() override;
    void UpdateBuyUI(const DIRECTION_SEQ_DATA& data);
    void UpdatePlayUI(const DIRECTION_SEQ_DATA& data);
    void OnBtnBuy();
    void OnBtnPlay();
    void OnBtnClose();
    // What the list that opened it does after a purchase (redraw its entries) and once a story
    // starts (close); the list hands them down through its slots.
    void SetListActions(std::function<void()> onBought, std::function<void()> onPlay) {
        m_OnBought = std::move(onBought);
        m_OnPlay = std::move(onPlay);
    }

    const DIRECTION_SEQ_DATA& GetData() const { return m_Data; }
    bool IsBuyShown() const;
    bool IsPlayShown() const;
    UILabel* TitleLabel() const { return m_LabelOfTitle.Get(); }
    UILabel* PriceLabel() const { return m_LabelOfPrice.Get(); }
    UILabel* DescLabel() const { return m_LabelOfDesc.Get(); }
    UISprite* ThumbnailSprite() const { return m_SpriteOfThumbnail.Get(); }

private:
    void UpdateCommonUI(const DIRECTION_SEQ_DATA& data);
    void Play();

    Ref<UISprite> m_SpriteOfThumbnail;
    Ref<UILabel> m_LabelOfNo;
    Ref<UILabel> m_LabelOfTitle;
    Ref<UILabel> m_LabelOfDesc;
    Ref<UILabel> m_LabelOfPrice;
    Ref<Node> m_RootOfPlayButton;
    Ref<Node> m_RootOfBuyButton;
    Ref<Node> m_PlayIcon;
    Ref<Node> m_UnlockIcon;
    DIRECTION_SEQ_DATA m_Data;
    std::function<void()> m_OnBought, m_OnPlay;
};
