/*
 * Runs the title screen from the content check through sign-in to the lobby. Notify drives the
 * sequence: CheckValidClient starts the download layer, ValidClient picks a sign-in, and the
 * result arrives as SignInSuccess, SignInFailure or AccountLost. The buttons are hidden while a
 * step is under way and come back when the player has to choose. A successful sign-in sets up
 * scripts, analytics, achievements and push settings before the title is replaced by the lobby.
 */
#include "screens/UITitle.h"

#include "content/UIValidClient.h"
#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/UIBasePopup.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "services/AchievementManager.h"
#include "services/AnalyticsManager.h"
#include "story/ScriptManager.h"

NM_REGISTER_COMPONENT(UITitle);

namespace {
constexpr int kTEXT_ACCOUNT_LOST = 40301, kTEXT_NEW_START = 40302, kTEXT_SIGN_IN = 40303;

// Can return null when no common popup is present, so each caller tests the result before using
// it.
UIBasePopup* Popup() { return GameManager::Instance()->GetObject<UIBasePopup>(); }
}  // namespace

void UITitle::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_RootOfButtons = Ref<Node>(n->Find("Root/Buttons"));
    m_RootOfGoogle = Ref<Node>(n->Find("Root/Buttons/BtnGoogle"));
    m_RootOfGameCenter = Ref<Node>(n->Find("Root/Buttons/BtnGameCenter"));
    AddHandler("OnBtnSignInGuest", [this] { OnBtnSignInGuest(); });
    AddHandler("OnBtnSignInGoogle", [this] { OnBtnSignInGoogle(); });
    AddHandler("OnBtnSignInGameCenter", [this] { OnBtnSignInGameCenter(); });
    AddHandler("OnBtnSignInFacebook", [this] { OnBtnSignInFacebook(); });
    AddHandler("OnBtnSignInTwitter", [this] { OnBtnSignInTwitter(); });
    SetButtonsShown(true);
    // The Google button is offered and the Game Center one is hidden, whatever state the prefab
    // left them in.
    if (Node* g = m_RootOfGoogle.Get()) g->SetActive(true);
    if (Node* gc = m_RootOfGameCenter.Get()) gc->SetActive(false);
    SoundManager::Instance()->PlayBGM(kSOUND_BGM::NightmarkTitle);
}

void UITitle::SetButtonsShown(bool shown) {
    if (Node* b = m_RootOfButtons.Get()) b->SetActive(shown);
}

// The back key doesn't close the title; it asks whether to quit, and does nothing without a popup
// to ask with.
void UITitle::OnEscapeEvent() {
    UIBasePopup* popup = Popup();
    if (!popup) return;
    popup->UpdateUI(40021, false);
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [] { UtilManager::Instance()->KillApp(); });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
}

void UITitle::Notify(const EnumValue& value) {
    auto n = ExtensionManager::Parse<kNOTIFY>(value);
    // A value that isn't one of this screen's notifications parses to nothing and is ignored.
    if (!n) return;
    switch (*n) {
        case kNOTIFY::CheckValidClient: {
            SetButtonsShown(false);
            GameManager* gm = GameManager::Instance();
            // The layer is pushed before it is notified, because Notify addresses it by type and
            // needs it to be there.
            gm->Push<UIValidClient>(Constants::kPREFAB_UI_VALID_CLIENT);
            gm->Notify<UIValidClient>(UIValidClient::kNOTIFY::DownloadAll);
            break;
        }
        case kNOTIFY::ValidClient: {
            // The content hook runs before any sign-in is started, so whatever it sets up comes
            // ahead of the sign-in result.
            if (m_OnContentReady) m_OnContentReady();
            kLOGIN_TYPE type = DataManager::Instance()->ConfigData().LOGIN_TYPE;
            // Game Center has no flow on this platform and would never answer: as no type.
            if (type != kLOGIN_TYPE::None && type != kLOGIN_TYPE::GameCenter) {
                SetButtonsShown(false);
                NetworkManager::Instance()->SignIn(type);
            } else {
                // With no usable stored type, a Google sign-in is started straight away; SignIn
                // hides the buttons on that path too.
                OnBtnSignInGoogle();
            }
            break;
        }
        case kNOTIFY::SignInFailure:
            // The buttons return even when there is no popup to report the failure, so the player
            // can still try another provider.
            SetButtonsShown(true);
            if (UIBasePopup* popup = Popup()) {
                popup->UpdateUI(40005, false);
                popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, nullptr);
            }
            break;
        case kNOTIFY::SignOut: SetButtonsShown(true); break;
        case kNOTIFY::AccountLost: ShowAccountLost(); break;
        case kNOTIFY::SignInSuccess: ResSignInSuccess(); break;
    }
}

void UITitle::ShowAccountLost() {
    SetButtonsShown(true);
    UIBasePopup* popup = Popup();
    if (!popup) return;
    // The answer comes later, when the title may already be gone, so the handler goes through a
    // Ref and tests it.
    Ref<UITitle> self(this);
    popup->UpdateUI(kTEXT_ACCOUNT_LOST, false);
    popup->UpdateYesButton(kTEXT_NEW_START, false, [self] {
        if (UITitle* me = self.Get()) me->OnSignInNewStartYes();
    });
    // "Sign in": the buttons are shown; a provider finds the linked account.
    popup->UpdateNoButton(kTEXT_SIGN_IN, false, nullptr);
}

void UITitle::OnSignInNewStartYes() {
    // The lost account is discarded first, so that the guest sign-in that follows starts fresh
    // instead of meeting the old one again.
    FirebaseManager::Instance()->DiscardLostAccount();
    SignIn(static_cast<int>(kLOGIN_TYPE::Guest));
}

void UITitle::ResSignInSuccess() {
    ScriptManager::Instance()->Initialization();
    std::string uuid = FirebaseManager::Instance()->GetUUID();
    AnalyticsManager::Instance()->Initialization(uuid);
    CONFIG_DATA config = DataManager::Instance()->ConfigData();
    AchievementManager* achievements = AchievementManager::Instance();
    // Only these two login types mark the achievement service as logged in; guest, Facebook and
    // Twitter sign-ins leave the flag alone.
    if (config.LOGIN_TYPE == kLOGIN_TYPE::Google || config.LOGIN_TYPE == kLOGIN_TYPE::GameCenter) achievements->SetLogin(true);
    // The title can be passed again after a sign-out, so the achievement lists are built only the
    // first time. Keys are the enum's member names in declaration order; ids are the AOS_ID values
    // in table row order.
    if (!achievements->IsInitialized()) {
        std::vector<std::string> keys, ids;
        for (const auto& m : EnumInfoOf<kACHIEVEMENT>().members) keys.push_back(m.name);
        for (const auto& row : UtilManager::Instance()->ParseToBundleData<ACHIEVEMENT_DATA>(kBUNDLE::Scripts, "Scripts/ACHIEVEMENT", ".json"))
            ids.push_back(row.AOS_ID);
        achievements->Initialization(keys, ids);
    }
    FirebaseManager::Instance()->SetPushable(config.PUSH);
    GameManager* gm = GameManager::Instance();
    // The title is popped before the lobby is pushed, and no member is used after that.
    gm->Pop<UITitle>();
    gm->PushTypeName("UILobby", Constants::kPREFAB_UI_LOBBY);
}

// Guest is the one choice that asks for confirmation first; the other provider buttons call SignIn
// directly. Without a popup no guest sign-in starts.
void UITitle::OnBtnSignInGuest() {
    UIBasePopup* popup = Popup();
    if (!popup) return;
    Ref<UITitle> self(this);
    popup->UpdateUI(40044, false);
    popup->UpdateYesButton(40001, false, [self] {
        if (UITitle* me = self.Get()) me->OnSignInGuestYes();
    });
    popup->UpdateNoButton(40002, false, nullptr);
}

// Common path for the buttons and the confirmed guest choices. The buttons are hidden before the
// request goes out, which keeps a second tap from starting another sign-in; the SignInFailure and
// AccountLost notifications bring them back.
void UITitle::SignIn(int loginType) {
    SetButtonsShown(false);
    NetworkManager::Instance()->SignIn(static_cast<kLOGIN_TYPE>(loginType));
}

void UITitle::OnSignInGuestYes() { SignIn(static_cast<int>(kLOGIN_TYPE::Guest)); }
void UITitle::OnBtnSignInGoogle() { SignIn(static_cast<int>(kLOGIN_TYPE::Google)); }
void UITitle::OnBtnSignInGameCenter() { SignIn(static_cast<int>(kLOGIN_TYPE::GameCenter)); }
void UITitle::OnBtnSignInFacebook() { SignIn(static_cast<int>(kLOGIN_TYPE::Facebook)); }
void UITitle::OnBtnSignInTwitter() { SignIn(static_cast<int>(kLOGIN_TYPE::Twitter)); }
