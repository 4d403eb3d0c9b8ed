#pragma once
#include "core/ZpLayer.h"

#include <functional>
#include <string>

// The end card of a bad ending: "BAD END" and the ending's title over the story, until the
// reader touches it after its entrance; then the retry question follows.
class UIBadEndCard : public ZpLayer {
    NM_TYPE(UIBadEndCard)
public:
    static inline const std::string kPREFAB = "Prefabs/UI/Popup/UIBadEndCard";
    // Seconds before a touch closes the card (its entrance).
    static constexpr float kMIN_SHOW = 0.8f;

    void Initialization() override;
    void Update(float dt) override;
    void OnEscapeEvent() override { OnBtn(); }
    // `title` may be empty; `next` runs once when the card closes.
    void UpdateUI(const std::string& title, std::function<void()> next);
    void OnBtn();

    std::string Title() const;

private:
    std::function<void()> m_Next;
    float m_fShown = 0;
};
