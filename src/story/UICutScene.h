#pragma once
#include "story/UIBaseStageLayers.h"

class Animation;
class BoxCollider;
class Node;
class UITexture;

// Full-screen cut scenes the reader taps through once their entrance has played; in auto mode
// the story goes on by itself after a pause. Character cut scenes (numbers 9xx) show once per
// round.
class UICutScene : public UIBaseCutScene {
    NM_TYPE(UICutScene)
public:
    static constexpr int kCHARACTER_CUT_SCENE_PREFIX = 9;
    // Seconds a cut scene stays after its entrance in auto mode (fast auto: the short one).
    static constexpr float kAUTO_DELAY = 2.0f;
    static constexpr float kFAST_AUTO_DELAY = 0.8f;

    void Initialization() override;
    void UpdateUI(const VN_CUTSCENE_DATA& data) override;
    void FinishDirection() override;
    void Update(float dt) override;
    // Takes the cut scene down: no picture, alpha 0.
    void Hide() override;
    void DisposeObject() override;
    // A tap on the picture; only once the tap prompt shows.
    void OnBtn();

    bool IsHideOn() const { return m_IsHideOn; }
    bool IsTouchTextShown() const;
    UITexture* Texture() const { return m_Texture.Get(); }
    Animation* GetAnimation() const { return m_Animation.Get(); }

private:
    void SetTouchText(bool shown);

    Ref<UITexture> m_Texture;
    Ref<Animation> m_Animation;
    Ref<Node> m_RootOfTouchText;
    Ref<BoxCollider> m_BoxCollider;
    bool m_IsHideOn = false;
    float m_fAutoWait = 0;
};
