/*
 * Runs the settings screen: sound, effect, voice, vibration and push switches, two speed settings,
 * and the account, mail, FAQ and voice download entries. A switch press takes a copy of the stored
 * settings, flips one flag, and passes it to the matching Update method, which redraws the switch,
 * applies the value to its manager and saves. Initialization goes through the same Update methods
 * with saving turned off, so opening the screen applies the settings without writing them. The
 * account entries depend on the login type, which their handlers test again at the press.
 */
#include "screens/UIConfig.h"

#include "content/UIValidClient.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "screens/UITransferAccount.h"

#include <string>

NM_REGISTER_COMPONENT(UIConfig);

namespace {
constexpr float kDISABLED_ALPHA = 0.5f;

template <class T>
Ref<T> FindWidget(Node* root, const char* path) {
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}

void ShowSwitch(const Ref<Node>& on, const Ref<Node>& off, bool flag) {
    // The two nodes get opposite states, so one of them shows at a time; a missing node is
    // skipped.
    if (Node* n = on.Get()) n->SetActive(flag);
    if (Node* n = off.Get()) n->SetActive(!flag);
}

// An entry is a button sprite with its caption below it; both fade together.
void SetEntryAlpha(UISprite* entry, float alpha) {
    if (!entry) return;
    for (UIWidget* w : entry->GetNode()->GetComponentsInChildren<UIWidget>(true)) w->alpha = alpha;
}

std::string Local(int code) { return TextManager::Instance()->GetLocalText(code); }
}  // namespace

void UIConfig::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_RootOfBGMSoundOn = Ref<Node>(n->Find("Root/Switches/BGM/On"));
    m_RootOfBGMSoundOff = Ref<Node>(n->Find("Root/Switches/BGM/Off"));
    m_RootOfEffectSoundOn = Ref<Node>(n->Find("Root/Switches/Effect/On"));
    m_RootOfEffectSoundOff = Ref<Node>(n->Find("Root/Switches/Effect/Off"));
    m_RootOfVoiceOn = Ref<Node>(n->Find("Root/Switches/Voice/On"));
    m_RootOfVoiceOff = Ref<Node>(n->Find("Root/Switches/Voice/Off"));
    m_RootOfVibratorOn = Ref<Node>(n->Find("Root/Switches/Vibrate/On"));
    m_RootOfVibratorOff = Ref<Node>(n->Find("Root/Switches/Vibrate/Off"));
    m_RootOfPushOn = Ref<Node>(n->Find("Root/Switches/Push/On"));
    m_RootOfPushOff = Ref<Node>(n->Find("Root/Switches/Push/Off"));
    m_SpriteOfSignOut = FindWidget<UISprite>(n, "Root/Account/BtnSignOut");
    m_SpriteOfLink = FindWidget<UISprite>(n, "Root/Account/BtnTransfer");
    m_TransferAccountReward = Ref<Node>(n->Find("Root/Account/BtnTransfer/Reward"));
    m_LabelOfAccountReward = FindWidget<UILabel>(n, "Root/Account/BtnTransfer/Reward/Label");

    AddHandler("OnBtnBGM", [this] { OnBtnBGM(); });
    AddHandler("OnBtnEffect", [this] { OnBtnEffect(); });
    AddHandler("OnBtnVibrate", [this] { OnBtnVibrate(); });
    AddHandler("OnBtnPush", [this] { OnBtnPush(); });
    AddHandler("OnBtnVoice", [this] { OnBtnVoice(); });
    AddHandler("OnBtnTextSpeed", [this] { OnBtnTextSpeed(); });
    AddHandler("OnBtnAutoSpeed", [this] { OnBtnAutoSpeed(); });
    m_LabelOfTextSpeed = FindWidget<UILabel>(n, "Root/Switches/TextSpeed/Value/Label");
    m_LabelOfAutoSpeed = FindWidget<UILabel>(n, "Root/Switches/AutoSpeed/Value/Label");
    AddHandler("OnBtnSendMail", [this] { OnBtnSendMail(); });
    AddHandler("OnBtnFAQ", [this] { OnBtnFAQ(); });
    AddHandler("OnBtnSignOut", [this] { OnBtnSignOut(); });
    AddHandler("OnTouchTransfer", [this] { OnTouchTransfer(); });
    AddHandler("OnTouchVoiceDownload", [this] { OnTouchVoiceDownload(); });
    // Also registered by name, so an event of that name closes the screen just as the virtual call
    // does.
    AddHandler("OnEscapeEvent", [this] { OnEscapeEvent(); });

    // The labels and switch nodes must have been found by this point, since each Update method
    // draws through them.
    CONFIG_DATA data = DataManager::Instance()->ConfigData();
    UpdateBGM(data, false);
    UpdateEffect(data, false);
    UpdateVibrator(data, false);
    UpdatePush(data, false);
    UpdateVoice(data, false);
    UpdateSpeeds(data, false);

    // The fade is only a look: the button still receives presses, so OnBtnSignOut makes the same
    // login test.
    SetEntryAlpha(m_SpriteOfSignOut.Get(), data.LOGIN_TYPE != kLOGIN_TYPE::None ? 1.0f : kDISABLED_ALPHA);
    // Account linking and its reward are for guests only; other login types see a faded entry
    // without the reward.
    bool guest = data.LOGIN_TYPE == kLOGIN_TYPE::Guest;
    SetEntryAlpha(m_SpriteOfLink.Get(), guest ? 1.0f : kDISABLED_ALPHA);
    if (Node* reward = m_TransferAccountReward.Get()) reward->SetActive(guest);
    if (UILabel* l = m_LabelOfAccountReward.Get(); l && guest)
        l->SetText(std::to_string(DataManager::Instance()->GetValue(Constants::kIVALUE_CONNECT_ACCOUNT_REWARD)));
}

void UIConfig::OnEscapeEvent() { GameManager::Instance()->Pop<UIConfig>(); }

void UIConfig::Save(const CONFIG_DATA& data, bool saveData) {
    // The one place where the Update methods write settings; false means draw and apply only.
    if (saveData) DataManager::Instance()->SetConfigData(data);
}

void UIConfig::UpdateBGM(const CONFIG_DATA& data, bool saveData) {
    ShowSwitch(m_RootOfBGMSoundOn, m_RootOfBGMSoundOff, data.BGM_SOUND);
    // Off is done by volume 0, not by stopping the music, so switching on again only has to
    // restore the volume.
    SoundManager::Instance()->SetBGMVolume(data.BGM_SOUND ? 1.0f : 0.0f);
    Save(data, saveData);
}

void UIConfig::UpdateEffect(const CONFIG_DATA& data, bool saveData) {
    ShowSwitch(m_RootOfEffectSoundOn, m_RootOfEffectSoundOff, data.EFFECT_SOUND);
    SoundManager::Instance()->SetEffectVolume(data.EFFECT_SOUND ? 1.0f : 0.0f);
    Save(data, saveData);
}

void UIConfig::UpdateVibrator(const CONFIG_DATA& data, bool saveData) {
    ShowSwitch(m_RootOfVibratorOn, m_RootOfVibratorOff, data.VIBRATE);
    UtilManager::Instance()->SetActiveVibrate(data.VIBRATE);
    Save(data, saveData);
}

void UIConfig::UpdatePush(const CONFIG_DATA& data, bool saveData) {
    ShowSwitch(m_RootOfPushOn, m_RootOfPushOff, data.PUSH);
    FirebaseManager::Instance()->SetPushable(data.PUSH);
    Save(data, saveData);
}

void UIConfig::UpdateVoice(const CONFIG_DATA& data, bool saveData) {
    ShowSwitch(m_RootOfVoiceOn, m_RootOfVoiceOff, data.VOICE);
    SoundManager::Instance()->SetVoiceVolume(data.VOICE ? 1.0f : 0.0f);
    Save(data, saveData);
}

namespace {
// The stored settings with one switch turned over.
CONFIG_DATA Toggled(bool CONFIG_DATA::*flag) {
    // Works on a copy, so the stored settings do not change until Save. With PUSH true,
    // Toggled(&CONFIG_DATA::PUSH) returns the same settings with PUSH false.
    CONFIG_DATA data = DataManager::Instance()->ConfigData();
    data.*flag = !(data.*flag);
    return data;
}
}  // namespace

std::string UIConfig::SpeedName(int setting) {
    // 0 reads as slow and 2 as fast; 1 and any value out of range read as normal.
    switch (setting) {
        case 0: return "느리게";
        case 2: return "빠르게";
        default: return "보통";
    }
}

void UIConfig::UpdateSpeeds(const CONFIG_DATA& data, bool saveData) {
    // Both labels are redrawn from the same settings, so either speed button can use this method.
    if (UILabel* l = m_LabelOfTextSpeed.Get()) l->SetText(SpeedName(data.TEXT_SPEED));
    if (UILabel* l = m_LabelOfAutoSpeed.Get()) l->SetText(SpeedName(data.AUTO_SPEED));
    Save(data, saveData);
}

namespace {
// Cycles 0, 1, 2, 0. A value out of range, such as -1 or 7, also goes to 0, so one press brings a
// bad setting back into range.
int NextSpeed(int setting) { return setting >= 0 && setting < 2 ? setting + 1 : 0; }
}  // namespace

void UIConfig::OnBtnTextSpeed() {
    CONFIG_DATA data = DataManager::Instance()->ConfigData();
    // Only this field of the copy changes; the other settings are saved back as they were read.
    data.TEXT_SPEED = NextSpeed(data.TEXT_SPEED);
    UpdateSpeeds(data, true);
}

void UIConfig::OnBtnAutoSpeed() {
    CONFIG_DATA data = DataManager::Instance()->ConfigData();
    data.AUTO_SPEED = NextSpeed(data.AUTO_SPEED);
    UpdateSpeeds(data, true);
}

// Toggled does the flip and the Update method the rest; true makes the change permanent.
void UIConfig::OnBtnBGM() { UpdateBGM(Toggled(&CONFIG_DATA::BGM_SOUND), true); }
void UIConfig::OnBtnEffect() { UpdateEffect(Toggled(&CONFIG_DATA::EFFECT_SOUND), true); }
void UIConfig::OnBtnVibrate() { UpdateVibrator(Toggled(&CONFIG_DATA::VIBRATE), true); }
void UIConfig::OnBtnPush() { UpdatePush(Toggled(&CONFIG_DATA::PUSH), true); }
void UIConfig::OnBtnVoice() { UpdateVoice(Toggled(&CONFIG_DATA::VOICE), true); }

void UIConfig::OnBtnSendMail() {
    CONFIG_DATA data = DataManager::Instance()->ConfigData();
    // The mail carries the user's id, login type and bundle version besides the three localized
    // texts.
    UtilManager::Instance()->SendToMail(Local(40007), Local(40008), Local(40009), FirebaseManager::Instance()->GetUUID(),
                                        std::string(EnumName(data.LOGIN_TYPE)), data.BUNDLE_VERSION);
}

void UIConfig::OnBtnFAQ() { Application::OpenURL(Local(40042)); }

void UIConfig::OnBtnSignOut() {
    // Without a login there is nothing to sign out of, so the faded entry ignores the press.
    if (DataManager::Instance()->ConfigData().LOGIN_TYPE == kLOGIN_TYPE::None) return;
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) return;
    popup->UpdateUI(40020, false);
    // Captures nothing from this screen, so it stays valid even if the settings are closed before
    // the answer.
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [] { NetworkManager::Instance()->SignOut(); });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
}

void UIConfig::OnTouchTransfer() {
    // Matches the fade set in Initialization: only a guest account gets to the transfer screen.
    if (DataManager::Instance()->ConfigData().LOGIN_TYPE != kLOGIN_TYPE::Guest) return;
    GameManager::Instance()->Push<UITransferAccount>(Constants::kPREFAB_UI_CONFIG_TRANSFER_ACCOUNT);
}

void UIConfig::OnTouchVoiceDownload() {
    CONFIG_DATA data = DataManager::Instance()->ConfigData();
    data.VoiceDownload = kVOICE_DOWNLOAD::Download;
    // The choice is stored before the download screen is pushed, so it is already in the settings
    // when that screen starts.
    DataManager::Instance()->SetConfigData(data);
    GameManager* gm = GameManager::Instance();
    gm->Push<UIValidClient>(Constants::kPREFAB_UI_VALID_CLIENT);
    // Follows the push because the notification needs the screen to exist.
    gm->Notify<UIValidClient>(UIValidClient::kNOTIFY::DownloadVoice);
    // Stays last: popping may dispose of this screen, so no member may be used after it.
    gm->Pop<UIConfig>();
}
