#pragma once
#include "core/ZpLayer.h"

#include <string>

class UILabel;
class UISprite;

// A short message that shows and fades by itself. Pooled: every call takes its own toast. One
// toast shows at a time: a toast due while another shows waits for it to end, in order.
class UIToast : public ZpLayer {
    NM_TYPE(UIToast)
public:
    void OnCreate() override;
    void Show(const std::string& text, float delay);
    // `useLocalData`: the local text table, else the bundle table.
    void Show(int textCode, float delay, bool useLocalData);
    // Called by the template's animation at its end: back to the pool.
    void EndCallback();
    void DisposeObject() override;
    using ZpLayer::Show;
    // The toast on screen, or null.
    static UIToast* Showing();
    // Toasts waiting for the one on screen.
    static size_t WaitingCount();

    Ref<UILabel> m_LabelText;
    Ref<UISprite> m_SpriteBG;
    Ref<Node> m_Root;

private:
    void Appear();
    void Play();
    Routine ShowAfter(float delay);
};
