#pragma once
#include "core/ZpLayer.h"
#include "shared/SERVER_DATA.h"

class UILabel;
class UISprite;

// One of the story's characters asks the player to rate the game. Yes records the answer on
// the game server (so it is not asked again) and opens the store page; no only closes.
class UIReviewPopup : public ZpLayer {
    NM_TYPE(UIReviewPopup)
public:
    void Initialization() override;
    void OnEscapeEvent() override;
    // Picks one row of the review table at random and fills the popup with it.
    void UpdateUI();
    void OnBtnReview();

    int GetCharCode() const { return m_CharCode; }

private:
    Ref<UISprite> m_SpriteOfChar;
    Ref<UILabel> m_Label;
    Ref<UILabel> m_LabelYesButton;
    Ref<UILabel> m_LabelNoButton;
    CLIENT_CHECK_DATA m_Data;
    int m_CharCode = 0;
};
