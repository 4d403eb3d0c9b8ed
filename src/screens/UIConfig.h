#pragma once
#include "core/ZpLayer.h"
#include "data/records/CONFIG_DATA.h"

#include <string>

class UILabel;
class UISprite;

// The settings: five switches and the two reading speeds (text, auto mode), applied at once and
// saved on every touch, and the account and support entries (sign-out, moving a guest account, the voice package, support mail, FAQ).
class UIConfig : public ZpLayer {
    NM_TYPE(UIConfig)
public:
    void Initialization() override;
    void OnEscapeEvent() override;

    // Each reads the stored settings afresh, inverts its switch and saves.
    void OnBtnBGM();
    void OnBtnEffect();
    void OnBtnVibrate();
    void OnBtnPush();
    void OnBtnVoice();
    // The reading speeds turn slow, normal, fast, slow...; the talk box reads them per line.
    void OnBtnTextSpeed();
    void OnBtnAutoSpeed();
    // The shown name of a speed setting ("느리게", "보통", "빠르게").
    static std::string SpeedName(int setting);
    // Show the switch, apply it, and with saveData write the whole record back.
    void UpdateBGM(const CONFIG_DATA& data, bool saveData);
    void UpdateEffect(const CONFIG_DATA& data, bool saveData);
    void UpdateVibrator(const CONFIG_DATA& data, bool saveData);
    void UpdatePush(const CONFIG_DATA& data, bool saveData);
    void UpdateVoice(const CONFIG_DATA& data, bool saveData);
    void UpdateSpeeds(const CONFIG_DATA& data, bool saveData);

    void OnBtnSendMail();
    void OnBtnFAQ();
    void OnBtnSignOut();
    void OnTouchTransfer();
    void OnTouchVoiceDownload();

private:
    static void Save(const CONFIG_DATA& data, bool saveData);

    Ref<Node> m_RootOfBGMSoundOn, m_RootOfBGMSoundOff;
    Ref<Node> m_RootOfEffectSoundOn, m_RootOfEffectSoundOff;
    Ref<Node> m_RootOfVibratorOn, m_RootOfVibratorOff;
    Ref<Node> m_RootOfPushOn, m_RootOfPushOff;
    Ref<Node> m_RootOfVoiceOn, m_RootOfVoiceOff;
    Ref<UISprite> m_SpriteOfSignOut;
    Ref<UISprite> m_SpriteOfLink;
    Ref<Node> m_TransferAccountReward;
    Ref<UILabel> m_LabelOfAccountReward;
    Ref<UILabel> m_LabelOfTextSpeed, m_LabelOfAutoSpeed;
};
