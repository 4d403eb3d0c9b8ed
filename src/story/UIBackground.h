#pragma once
#include "engine/meta/Enum.h"
#include "engine/meta/Math.h"
#include "story/UIBaseStageLayers.h"

#include <functional>

class Node;
class UILabel;
class UISprite;
class UITexture;

// The background picture and its screen effects: timed fades and flicker that hold the rest of
// the line back, camera shaking, and lasting overlays (dark, recall, highlight) that stay until
// the next line's background record.
class UIBackground : public UIBaseBackground {
    NM_TYPE(UIBackground)
public:
    NM_NESTED_ENUM(kTYPE, None, FadeOut, FadeIn, Flicker, Shaking, Dark, Recall, Highlighting)

    static constexpr float kFADE_OUT_DELAY = 1.5f;
    static constexpr float kFADE_IN_DELAY = 1.5f;
    static constexpr float kFLICKER_DELAY = 0.5f;

    void Initialization() override;
    void UpdateUI(const VN_BG_DATA& data, std::function<void()> endCallback) override;
    void FinishDirection() override;
    void Update(float dt) override;
    void DisposeObject() override;

    // The place's caption: text on a dark plate sized to it, so it reads on any picture; the
    // hide button takes it away with the interface.
    void SetCaptionShown(bool shown);
    UILabel* CaptionLabel() const { return m_LabelOfCaption.Get(); }
    UISprite* CaptionPlate() const { return m_SpriteOfCaptionPlate.Get(); }

    kTYPE GetEffectType() const { return m_Type; }
    UITexture* BGTexture() const { return m_TextureOfBG.Get(); }
    UITexture* EffectTexture() const { return m_TextureOfEffect.Get(); }
    // The place's caption over the picture; empty when the picture has none.
    std::string CaptionText() const;

private:
    void ShowCaption(int code);
    void StartOverlay(const char* picture, Color tint, float alpha);
    void DisableEffect();
    void RefreshCaption();
    void RunCallback();
    void ResetCamera();
    Node* CameraNode() const;

    Ref<UITexture> m_TextureOfBG;
    Ref<UITexture> m_TextureOfEffect;
    Ref<UILabel> m_LabelOfCaption;
    Ref<UISprite> m_SpriteOfCaptionPlate;
    bool m_bCaptionShown = true;
    kTYPE m_Type = kTYPE::None;
    float m_fRemainTime = 0;
    Ref<Node> m_Camera;
    std::function<void()> m_EndCallback;
};
