#pragma once
#include "core/ZpLayer.h"
#include "story/records/DIRECTION_SEQ_DATA.h"

class UILabel;
class UITexture;

// The illustration of a reached ending (or side story), with the Facebook and Twitter shares
// that pay clovers the first time on each network. View mode hides every button.
class UICaseFileIllust : public ZpLayer {
    NM_TYPE(UICaseFileIllust)
public:
    void Initialization() override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    void UpdateUI(const BASE_DIRECTION_SEQ_DATA& _data);
    void UpdateIllust();
    void UpdateShareReward();
    void OnTouchViewMode();
    // A touch on the picture in view mode brings the buttons back, as the back key does.
    void OnTouchPicture();
    void OnBtnShareFacebook();
    void OnBtnShareTwitter();
    void OnBtnClose();

    const BASE_DIRECTION_SEQ_DATA& GetData() const { return m_Data; }
    UITexture* Texture() const { return m_Texture.Get(); }
    bool IsButtonsShown() const;
    bool IsTwitterRewardShown() const;
    bool IsFacebookRewardShown() const;
    UILabel* TwitterRewardLabel() const { return m_LabelOfTwitterReward.Get(); }
    UILabel* FacebookRewardLabel() const { return m_LabelOfFacebookReward.Get(); }

private:
    bool RefuseHiddenEnding() const;
    // Grants the share reward on that network once; later shares only log the event.
    static void RequestReward(bool _twitter, BASE_DIRECTION_SEQ_DATA _data, Ref<UICaseFileIllust> _self);

    Ref<UITexture> m_Texture;
    Ref<Node> m_RootOfTwitterReward;
    Ref<UILabel> m_LabelOfTwitterReward;
    Ref<Node> m_RootOfFacebookReward;
    Ref<UILabel> m_LabelOfFacebookReward;
    Ref<Node> m_Buttons;
    BASE_DIRECTION_SEQ_DATA m_Data;
};
