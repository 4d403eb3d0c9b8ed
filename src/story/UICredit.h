#pragma once
#include "core/ZpLayer.h"

#include <string>

class UILabel;
class UITexture;

// The credits over an ending's illustration. They scroll by elapsed time, so they last the
// same at any frame rate; a tap doubles the speed (and a second tap restores it). Closing
// returns to the lobby.
class UICredit : public ZpLayer {
    NM_TYPE(UICredit)
public:
    // Speeds in interface units per frame of a 60-frames-a-second game.
    static constexpr float kDEFAULT_SPEED = 5;
    static constexpr float kFAST_SPEED = 10;
    static constexpr float kFRAME_RATE = 60;

    // Rolls the credits of an ending's scene (the story director's showCredit); back to the
    // lobby when the screen cannot be made.
    static void Open(int scenNumber);

    void Initialization() override;
    // The ending's scene number, given right after the push.
    void UpdateUI(int sceneNumber);
    void OnTouchFast();
    void OnEscapeEvent() override;
    void Update(float dt) override;
    void DisposeObject() override;

    bool IsFast() const { return m_IsFast; }
    float RemainMoveY() const { return m_RemainMoveY; }
    UILabel* Label() const { return m_Label.Get(); }
    UITexture* Illustration() const { return m_Texture.Get(); }
    const std::string& IllustrationPath() const { return m_sIllustPath; }

private:
    Ref<UITexture> m_Texture;
    Ref<UILabel> m_Label;
    bool m_IsFast = false;
    float m_RemainMoveY = 0;
    bool m_bClosing = false;
    std::string m_sIllustPath;
};
