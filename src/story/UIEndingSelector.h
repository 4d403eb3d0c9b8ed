#pragma once
#include "core/ZpLayer.h"
#include "engine/meta/Enum.h"

#include <functional>

class Animation;
class Node;
class UIPanel;
class UITexture;

// Lets a player who has seen a happy and a normal ending choose between the true (hidden)
// ending and the happy ending. Closing runs the chosen side's callback; the happy one when
// nothing was chosen.
class UIEndingSelector : public ZpLayer {
    NM_TYPE(UIEndingSelector)
public:
    NM_NESTED_ENUM(kANI, SelectTrueEnding = 0, SelectHappyEnding = 1)

    // Asks which ending plays (the story director's showEndingSelector); the happy ending
    // plays when the screen cannot be made.
    static void Open(std::function<void()> trueEnding, std::function<void()> happyEnding);

    void Initialization() override;
    // The back key is taken and ignored.
    void OnEscapeEvent() override {}
    void DisposeObject() override;
    // Set by the director right after the push.
    void OnTrueEnding(std::function<void()> action) { m_TrueEndingCallback = std::move(action); }
    void OnHappyEnding(std::function<void()> action) { m_HappyEndingCallback = std::move(action); }
    void OnTouchTrue();
    void OnTouchHappy();
    // The end of a selection animation.
    void EndCallback();

    bool IsTitleShown() const;
    bool IsTrueEnding() const { return m_bTrueEnding; }
    Animation* GetAnimation() const { return m_Animation.Get(); }

private:
    void Select(bool trueEnding);

    Ref<UITexture> m_TextureOfHappy;
    Ref<UIPanel> m_HappyEndingMaskPanel;
    Ref<UITexture> m_TextureOfTrue;
    Ref<UIPanel> m_TrueEndingMaskPanel;
    Ref<Node> m_RootOfTitle;
    Ref<Animation> m_Animation;
    bool m_bTrueEnding = false;
    bool m_bSelected = false;
    std::function<void()> m_TrueEndingCallback;
    std::function<void()> m_HappyEndingCallback;
};
