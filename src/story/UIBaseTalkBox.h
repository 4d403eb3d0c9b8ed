#pragma once
#include "core/UIBaseCVNLayer.h"
#include "engine/Object.h"
#include "story/records/VN_EPISODE_DATA.h"

#include <functional>
#include <string>

class UILabel;

// The talk box stage layer: types a line out by UTF-16 units (a colour code is revealed whole
// with the character after it), waits for the voice and a short end pause, then runs the
// player's continuation once. Derived boxes find m_LabelTalk and style the box.
class UIBaseTalkBox : public UIBaseCVNLayer {
public:
    static constexpr float kTYPING_END_DELAY = 0.25f;  // seconds after the last character
    static constexpr float kTYPING_DELAY = 0.25f;      // seconds per character at speed 1
    // The settings' text speed (slow, normal, fast) multiplies the line's own speed.
    static constexpr float kTEXT_SPEED_FACTOR[3] = {0.6f, 1.0f, 1.8f};
    // Seconds a finished line stays before auto mode goes on, by the settings' auto speed.
    static constexpr float kAUTO_WAIT[3] = {2.0f, 1.1f, 0.45f};

    // The factor and the wait of a stored setting (out of range reads as normal).
    static float TextSpeedFactor(int setting);
    static float AutoWait(int setting);

    // Starts typing talkData.SCRIPT; runs callback once, when the text has finished.
    virtual void UpdateUI(const VN_CHARACTER_DATA& characterData, const VN_TALKBOX_DATA& talkData, std::function<void()> callback);
    // Only while EnableDirection is set: shows the whole text and finishes the line.
    void FinishDirection() override;
    void Update(float dt) override;

    bool IsTyping() const { return !m_arrStringChar.empty(); }
    bool IsPause() const { return m_bPause; }
    bool IsFastAuto() const { return m_IsFastAuto; }
    const std::string& PrintText() const { return m_sPrintText; }

protected:
    // After the text is complete, before the continuation runs.
    virtual void OnFinishText() {}
    void ApplyLabel();

    Ref<UILabel> m_LabelTalk;
    float m_fEndDelay = 0;
    float m_fTypingTime = 0;
    std::u16string m_arrStringChar;
    int m_nTypingPos = 0;
    float m_fTypingEndDelay = 0;
    float m_fTypingSpeed = kTYPING_DELAY;
    std::function<void()> m_EndCallback;
    bool m_bPause = false;
    float m_fVoiceTime = 0;
    std::string m_sTalkColor = "000000";
    std::string m_sPrintText;
    bool m_IsFastAuto = false;

private:
    void RevealNext();
    std::string m_sFullText;
};
