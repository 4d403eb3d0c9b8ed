/*
 * Runs the home screen: it gates the menu buttons, keeps the badges and caption current, and
 * starts the next story. Initialization wires the handlers and ends in Show, which also runs on
 * each return to the lobby and resets sound, touch guard, caption and popups. Play hides the lobby
 * and shows it again only if no story could start. Other screens reach it through Notify, while
 * application focus changes switch the local pushes. Buttons and popups for screens that are not
 * linked in are left out by asking ScreenLink first.
 */
#include "screens/UILobby.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "screens/ScreenLink.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "net/NetworkManager.h"
#include "screens/UIMail.h"
#include "screens/UINotice.h"
#include "services/AchievementManager.h"
#include "services/AdvertisementHooks.h"
#include "services/IronSourceManager.h"
#include "services/PushManager.h"
#include "services/TapjoyManager.h"
#include "services/UIQuitPopup.h"
#include "story/ScriptManager.h"

#include <algorithm>

NM_REGISTER_COMPONENT(UILobby);

namespace {
// Buttons that open another screen or service, with the class that must be linked for the
// button to show.
struct GatedButton {
    // Searched from the lobby's own node, so it has to match the prefab's hierarchy; a path that
    // is not found is skipped.
    const char* path;
    const char* typeName;
};
// A menu button not listed here keeps whatever active state it already has.
constexpr GatedButton kGatedButtons[] = {
    {"Root/Menu/BtnCaseFile", "UICaseFile"},
    {"Root/Menu/BtnInvestigation", "UIInvestigationReport"},
    {"Root/Menu/BtnSideStory", "UISideStory"},
    {"Root/Menu/BtnMail", "UIMail"},
    {"Root/Menu/BtnNotice", "UINotice"},
};

// Pushes a screen another folder builds; nothing while its class is not linked in.
void PushScreen(const char* typeName, const std::string& prefab) {
    // The check comes before the push because the screen is created by name, which the compiler
    // cannot verify.
    if (ScreenLink::Has(typeName)) GameManager::Instance()->PushTypeName(typeName, prefab);
}

void PlayJournalEffect() { SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::JOURNAL); }

}  // namespace

void UILobby::Initialization() {
    ZpLayer::Initialization();
    Node* n = GetNode();
    m_RootOfUI = Ref<Node>(n->Find("Root"));
    if (Node* l = n->Find("Root/Caption/LabelEpisodeIndex")) m_LabelOfEpisodeIndex = Ref<UILabel>(l->GetComponent<UILabel>());
    m_SpriteOfNewNotice = Ref<Node>(n->Find("Root/Menu/BtnNotice/New"));
    m_SpriteOfNewMail = Ref<Node>(n->Find("Root/Menu/BtnMail/New"));
    AddHandler("OnBtnPlay", [this] { OnBtnPlay(); });
    AddHandler("OnBtnCaseFile", [this] { OnBtnCaseFile(); });
    AddHandler("OnBtnInvestigation", [this] { OnBtnInvestigation(); });
    AddHandler("OnBtnSideStory", [this] { OnBtnSideStory(); });
    AddHandler("OnBtnMail", [this] { OnBtnMail(); });
    AddHandler("OnBtnNotice", [this] { OnBtnNotice(); });
    AddHandler("OnBtnAchievement", [this] { OnBtnAchievement(); });
    AddHandler("OnBtnTapjoy", [this] { OnBtnTapjoy(); });
    AddHandler("OnTouchIronSource", [this] { OnTouchIronSource(); });
    // Gating depends on what is linked or running at this moment; it is not repeated when the
    // lobby is shown again.
    UpdateButtons();

    Ref<UILobby> self(this);
    // The callback holds a Ref and looks the lobby up on each call, so a focus change after the
    // lobby is gone does nothing. The id is kept for DisposeObject to unregister it.
    m_FocusId = GameManager::Instance()->AddApplicationFocusEvent([self](bool focus) {
        if (UILobby* lobby = self.Get()) lobby->UpdateApplicationFocusEvent(focus);
    });
    EscapeEvent = true;
    GameManager::Instance()->PushTypeName("UITopbar", Constants::kPREFAB_UI_TOPBAR);
    UpdateNewNotice();
    UpdateNewMail();
    Show();
    // Has to follow Show, which stops all effects and would cut this sound off.
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, "LOGO" + std::to_string(Random::Range(1, 35)));
}

void UILobby::UpdateButtons() {
    Node* n = GetNode();
    for (const GatedButton& b : kGatedButtons)
        if (Node* button = n->Find(b.path)) button->SetActive(ScreenLink::Has(b.typeName));
    // The offerwalls are services set up at start-up rather than screens: shown while their manager runs.
    auto running = [](const char* name, bool exists) { return ScreenLink::s_IsLinked ? ScreenLink::s_IsLinked(name) : exists; };
    // When the ScreenLink hook is set its answer decides; otherwise the button follows whether the
    // manager exists.
    const bool tapjoy = running("TapjoyManager", TapjoyManager::HasInstance());
    const bool ironSource = running("IronSourceManager", IronSourceManager::HasInstance());
    if (Node* b = n->Find("Root/Offerwall/BtnTapjoy")) b->SetActive(tapjoy);
    if (Node* b = n->Find("Root/Offerwall/BtnIronSource")) b->SetActive(ironSource);
    // The row stays while at least one offerwall is available and goes when both are missing.
    if (Node* row = n->Find("Root/Offerwall")) row->SetActive(tapjoy || ironSource);
    // Laid out last, once the active flags of all the buttons are settled.
    for (const char* grid : {"Root/Menu", "Root/Offerwall"})
        if (Node* g = n->Find(grid))
            if (auto* layout = g->GetComponent<UIGrid>()) layout->Reposition();
}

// All three must be zero: no tutorial progress, no main story round and no story waiting to be
// followed. A single non-zero value makes Show play the lobby music instead of opening the caution
// screen.
bool UILobby::IsNewPlayer() {
    const USER_DATA& u = DataManager::Instance()->UserData();
    return u.TUTORIAL == 0 && u.ROUND.MAIN_INDEX == 0 && u.FOLLOWING.INDEX == 0;
}

// Once the guard has run out this returns at once, so the Guard node is switched off a single
// time, in the frame where the time crosses zero.
void UILobby::Update(float dt) {
    if (m_fGuard <= 0) return;
    m_fGuard -= dt;
    if (m_fGuard <= 0)
        if (Node* g = GetNode()->Find("Guard")) g->SetActive(false);
}

// Silences what the story left playing before the lobby music starts, then offers at most one of
// the two popups, special product or review. Each call starts the touch guard again at its full
// length.
void UILobby::Show() {
    ZpObject::Show();
    m_fGuard = kTOUCH_GUARD;
    if (Node* g = GetNode()->Find("Guard")) g->SetActive(true);
    SoundManager* sound = SoundManager::Instance();
    sound->StopBGM(false);
    sound->StopEffect();
    sound->PauseVoice();
    UpdateEpisodeIndex();
    if (!IsNewPlayer()) {
        sound->PlayBGM(kBUNDLE::BGM, "LOBBY");
    } else {
        // The caution screen notifies Play when it closes, so the prologue starts by itself.
        PushScreen("UICaution", Constants::kPREFAB_UI_CAUTION);
    }

    DataManager* data = DataManager::Instance();
    // The flag limits this popup to once per lobby object. It is set only when the popup can
    // really open, so an unlinked class or a package not yet buyable leaves the chance for a later
    // Show.
    if (!m_IsShowSpecialProductPopup && data->IsSpecialPackageBuyable(false) && ScreenLink::Has("UIShopSpecialPopup")) {
        m_IsShowSpecialProductPopup = true;
        GameManager::Instance()->PushTypeName("UIShopSpecialPopup", Constants::kPREFAB_UI_SHOP_SPECIAL_POPUP);
        // Leaves here so the review popup does not land on top of this one.
        return;
    }
    // A non-zero Review value ends the asking for good, whatever the round.
    if (data->UserData().Review != 0) return;
    const int after = data->GetValue(Constants::kIVALUE_SHOW_REVIEW_POPUP);
    const int rate = data->GetValue(Constants::kIVALUE_SHOW_REVIEW_RATE);
    // The round must be past the threshold, not on it: with a threshold of 10, round 10 never asks
    // and round 11 may. The rate is rolled only after that, anew on each Show.
    if (data->UserData().ROUND.MAIN_INDEX > after && UtilManager::Instance()->CheckRate(rate))
        PushScreen("UIReviewPopup", Constants::kPREFAB_UI_REVIEW_POPUP);
}

// Values that do not parse as this screen's own kNOTIFY are ignored, so a notification meant for
// another screen does no harm here.
void UILobby::Notify(const EnumValue& value) {
    auto n = ExtensionManager::Parse<kNOTIFY>(value);
    if (!n) return;
    switch (*n) {
        case kNOTIFY::ShowUI:
            if (Node* r = m_RootOfUI.Get()) r->SetActive(true);
            break;
        // Switches only the Root node, unlike Hide; the lobby object itself stays shown, and its
        // music and guard are untouched.
        case kNOTIFY::HideUI:
            if (Node* r = m_RootOfUI.Get()) r->SetActive(false);
            break;
        case kNOTIFY::CompleteHiddenEnding: CompleteHiddenEnding(); break;
        case kNOTIFY::CompleteHappyEnding: CompleteHappyEnding(); break;
        case kNOTIFY::CompleteNormalEnding: CompleteNormalEnding(); break;
        case kNOTIFY::Play: OnBtnPlay(); break;
        case kNOTIFY::NewMail: UpdateNewMail(); break;
    }
}

void UILobby::OnEscapeEvent() {
    if (!ScreenLink::Has("UIQuitPopup")) return;
    UIQuitPopup::Open();
}

// Unregisters before the base disposal. Clearing the id makes a second call skip the removal.
void UILobby::DisposeObject() {
    if (m_FocusId) GameManager::Instance()->RemoveApplicationFocusEvent(*m_FocusId);
    m_FocusId.reset();
    ZpLayer::DisposeObject();
}

// Local pushes exist only while the player is away: they are added when focus is lost and removed
// when it returns.
void UILobby::UpdateApplicationFocusEvent(bool _focus) {
    if (_focus) PushManager::Instance()->RemoveLocalPush();
    else PushManager::Instance()->AddLocalPush();
}

void UILobby::UpdateNewNotice() {
    // Judged against the network clock rather than the device's own time.
    bool isNew = UINotice::IsNewNotice(DataManager::Instance()->ServerData().NOTICE, NetworkManager::Instance()->GetCurrentUTCTime());
    if (Node* badge = m_SpriteOfNewNotice.Get()) badge->SetActive(isNew);
}

void UILobby::UpdateNewMail() {
    const auto& mails = DataManager::Instance()->UserData().MAIL;
    // One mail is enough for the badge. It counts if it has no open time and no request pending,
    // so a mail just being claimed stops counting before its OPEN_DT is filled in.
    bool isNew = std::any_of(mails.begin(), mails.end(),
                             [](const MAIL_DATA& m) { return m.OPEN_DT == 0 && !NetworkManager::Instance()->IsMailPending(m); });
    if (Node* badge = m_SpriteOfNewMail.Get()) badge->SetActive(isNew);
}

// The caption follows the type of the current main round: a number for a main story, fixed texts
// for the prologue and for anything else. Show calls it, so the caption is renewed after each
// story.
void UILobby::UpdateEpisodeIndex() {
    UILabel* label = m_LabelOfEpisodeIndex.Get();
    if (!label) return;
    ScriptManager* director = ScriptManager::Instance();
    switch (director->GetStoryType(DataManager::Instance()->UserData().ROUND.MAIN_INDEX)) {
        case static_cast<int>(ScriptManager::kTYPE::MainStory): label->SetText(std::to_string(director->GetMainStoryNum())); break;
        case static_cast<int>(ScriptManager::kTYPE::Prologue): label->SetText(TextManager::Instance()->GetBundleText(670001)); break;
        default: label->SetText(TextManager::Instance()->GetBundleText(623100)); break;
    }
}

// Hides first, then tries a following story, the main story and the ending in that order; the
// first to start stops the search. If none starts, Show brings the lobby back with all its
// effects, including the guard and the music.
void UILobby::OnBtnPlay() {
    Hide();
    ScriptManager* director = ScriptManager::Instance();
    bool started = director->PlayFollowingStory() || director->PlayMainStory() || director->PlayEnding();
    if (!started) Show();
}

void UILobby::OnBtnCaseFile() {
    PlayJournalEffect();
    PushScreen("UICaseFile", Constants::kPREFAB_UI_CASE_FILE);
}

void UILobby::OnBtnInvestigation() {
    PlayJournalEffect();
    PushScreen("UIInvestigationReport", Constants::kPREFAB_UI_INVESTIGATION);
}

void UILobby::OnBtnSideStory() { PushScreen("UISideStory", Constants::kPREFAB_UI_SIDE_STORY); }

void UILobby::OnBtnMail() { GameManager::Instance()->Push<UIMail>(Constants::kPREFAB_UI_MAIL); }

// The screen is filled in a second step: Push creates it, then GetObject finds it and hands it the
// notices. The callback renews the badge, since what counts as new may have changed by then.
void UILobby::OnBtnNotice() {
    GameManager* gm = GameManager::Instance();
    Ref<UILobby> self(this);
    gm->Push<UINotice>(Constants::kPREFAB_UI_NOTICE, [self] {
        if (UILobby* lobby = self.Get()) lobby->UpdateNewNotice();
    });
    if (UINotice* notice = gm->GetObject<UINotice>())
        notice->UpdateUI(DataManager::Instance()->ServerData().NOTICE, NetworkManager::Instance()->GetCurrentUTCTime());
}

void UILobby::OnBtnAchievement() { AchievementManager::Instance()->ShowAchievementUI(); }

// Asks for the manager's existence first, so a touch does nothing when the service was not set up.
// The reward is looked up by the network's name.
void UILobby::OnBtnTapjoy() {
    if (TapjoyManager::HasInstance()) TapjoyManager::Instance()->Show(OfferwallCloverReward("Tapjoy"));
}

void UILobby::OnTouchIronSource() {
    if (IronSourceManager::HasInstance()) IronSourceManager::Instance()->ShowOfferwall(OfferwallCloverReward("IronSource"));
}

// Shared by the three ending notifications, which differ only in the message. Nothing happens when
// GetObject gives no popup.
void UILobby::ShowCompleteEnding(const char* _message) {
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) return;
    popup->UpdateUI(_message);
    popup->UpdateYesButton(TextManager::Instance()->GetBundleText(630002), [] {
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show("준비중!!", 0);
    });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
}

void UILobby::CompleteHiddenEnding() { ShowCompleteEnding("외전 1 구매 가능"); }
void UILobby::CompleteHappyEnding() { ShowCompleteEnding("외전 2 구매 가능"); }
void UILobby::CompleteNormalEnding() { ShowCompleteEnding("외전 N 구매 가능"); }
