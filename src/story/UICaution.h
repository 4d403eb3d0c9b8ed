#pragma once
#include "core/ZpLayer.h"
#include "engine/Routine.h"

class UILabel;
class UISprite;

// The notice shown once to a new player before the first story: it fades in, stays and fades
// out by itself, then tells the lobby to play.
class UICaution : public ZpLayer {
    NM_TYPE(UICaution)
public:
    static constexpr float kFADE_TIME = 1;  // seconds
    static constexpr float kSTAY = 1;       // seconds

    void Initialization() override;
    // The back key is taken and ignored.
    void OnEscapeEvent() override {}
    void DisposeObject() override;

    float Alpha() const { return m_fAlpha; }

private:
    Routine Run();
    void SetAlpha(float alpha);

    Ref<UISprite> m_Sprite;
    Ref<UILabel> m_Label;
    float m_fAlpha = 0;
    bool m_bFinished = false;
};
