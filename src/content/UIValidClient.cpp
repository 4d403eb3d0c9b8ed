/*
 * Runs the content check as a chain of asynchronous steps. Notify starts either a full run, which
 * asks for the server data first, or a voice run, which goes straight to the package list. The
 * result of the list leads to a consent popup, a download or a load, and CheckNextStep then counts
 * the packages and moves from download to load to Close. DisposeObject finishes a full run by
 * saving the content version and notifying the title screen. Callbacks hold a Ref to the layer and
 * test it, since the layer may be gone when they run.
 */
#include "content/UIValidClient.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UINetworkProgress.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/PackageCache.h"
#include "engine/Random.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "net/NetworkManager.h"

#include <ctime>

NM_REGISTER_COMPONENT(UIValidClient);

namespace {
std::string Format(std::string text, std::initializer_list<std::string> args) { return TextManager::Format(std::move(text), args); }

// A time stamp as local date and time in a pattern of yyyy, MM, dd, HH, mm (and ss).
std::string FormatTime(int64_t ms, std::string pattern) {
    DateTime t = UtilManager::Instance()->ParseToLocalTime(ms);
    // A server record without a pattern of its own gets this one, which leaves out the seconds.
    if (pattern.empty()) pattern = "yyyy-MM-dd HH:mm";
    // Replaces each occurrence of a key with the number, padded with zeros: month 3 turns "MM"
    // into "03". The search goes on behind the inserted digits. Keys are case-sensitive, which
    // keeps "MM" for the month apart from "mm" for the minute.
    auto put = [&](const std::string& key, int value, int width) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
        for (size_t at = pattern.find(key); at != std::string::npos; at = pattern.find(key, at + std::strlen(buf))) pattern.replace(at, key.size(), buf);
    };
    put("yyyy", t.year, 4);
    put("MM", t.month, 2);
    put("dd", t.day, 2);
    put("HH", t.hour, 2);
    put("mm", t.minute, 2);
    put("ss", t.second, 2);
    return pattern;
}

// The result can be null, so callers test it before they fill the popup.
UIBasePopup* Popup() { return GameManager::Instance()->GetObject<UIBasePopup>(); }
std::string Local(int code) { return TextManager::Instance()->GetLocalText(code); }
}  // namespace

void UIValidClient::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_RootOfProgress = Ref<Node>(n->Find("Root/Progress"));
    if (Node* bar = n->Find("Root/Progress/Bar")) m_SpriteProgressBar = Ref<UIProgressBar>(bar->GetComponent<UIProgressBar>());
    if (Node* d = n->Find("Root/LabelDesc")) m_LabelOfDesc = Ref<UILabel>(d->GetComponent<UILabel>());
    if (Node* c = n->Find("Root/Progress/LabelCount")) m_LabelOfCount = Ref<UILabel>(c->GetComponent<UILabel>());
    // The progress part stays hidden until DownloadBundle or LoadBundle starts a server run.
    if (Node* r = m_RootOfProgress.Get()) r->SetActive(false);
    m_bReConfirm = false;
    AddHandler("OnBtnSkip", [this] { OnBtnSkip(); });
    // Sets a first line at once, because Update waits a full kCOMMENT_CHANGE_DELAY before it picks
    // another.
    if (UILabel* d = m_LabelOfDesc.Get()) d->SetText(TextManager::Instance()->GetRandomLocalText(40022, 40041));
}

void UIValidClient::Notify(const EnumValue& value) {
    auto n = ExtensionManager::Parse<kNOTIFY>(value);
    // A value that does not parse as this class's kNOTIFY is ignored.
    if (!n) return;
    switch (*n) {
        case kNOTIFY::DownloadAll:
            m_CurrentNotify = kNOTIFY::DownloadAll;
            CheckServer();
            break;
        case kNOTIFY::DownloadVoice:
            // Set before the request, because LoadServerBundle passes IsVoiceDownload on to the
            // bundle manager. This run uses the server data already held and skips the maintenance
            // and version checks.
            m_CurrentNotify = kNOTIFY::DownloadVoice;
            LoadServerBundle(GetBundleVersion());
            break;
        case kNOTIFY::Reconfirm:
            // The flag outlives this call if packages are still to be counted; CheckNextStep uses
            // it up once the count has run out.
            m_bReConfirm = true;
            CheckNextStep();
            break;
    }
}

void UIValidClient::Update(float dt) {
    m_fCommentTick += dt;
    if (m_fCommentTick < kCOMMENT_CHANGE_DELAY) return;
    // Starts again from zero and drops the overshoot: with steps of 0.3 s the text changes after
    // seven steps, at 2.1 s.
    m_fCommentTick = 0;
    if (UILabel* d = m_LabelOfDesc.Get()) d->SetText(TextManager::Instance()->GetRandomLocalText(40022, 40041));
}

int UIValidClient::GetBundleVersion() {
    for (const auto& v : DataManager::Instance()->ServerData().PLATFORM_DATA.VERSION)
        if (v.VERSION_CODE == Constants::kVERSION_CODE) return v.BUNDLE_VERSION;
    return 0;
}

void UIValidClient::SetOverlayConnected(bool connected) {
    GameManager::Instance()->Notify<UINetworkProgress>(connected ? UINetworkProgress::kNOTIFY::ConnectDownloadProgress
                                                                 : UINetworkProgress::kNOTIFY::DisconnectDownloadProgress);
}

void UIValidClient::Retry() {
    Ref<UIValidClient> self(this);
    NetworkManager::Instance()->ShowErrorPopup(40005, [self] {
        if (UIValidClient* me = self.Get()) me->CheckServer();
    });
}

// Chooses the popup by the bundle manager's last failure. An unusable cache folder and damaged
// content have their own texts; other failures fall through to the general retry.
void UIValidClient::RetryContent() {
    using F = PackageRequest::Failure;
    F failure = BundleManager::Instance()->GetLastFailure();
    Ref<UIValidClient> self(this);
    if (failure == F::CacheUnwritable) {
        // Asking the server again cannot help while the cache folder is unusable.
        NetworkManager::Instance()->ShowErrorPopup(kTEXT_CACHE_UNWRITABLE, [self] {
            UIValidClient* me = self.Get();
            if (!me) return;
            // The folder is tested again when the player confirms. While the problem lasts, the
            // code goes back to the popup instead of to the server.
            if (std::string problem = PackageCache::Problem(); !problem.empty()) {
                Log::Warning("UIValidClient", problem);
                me->RetryContent();
                return;
            }
            me->CheckServer();
        });
        return;
    }
    if (failure == F::DamagedCache) {
        NetworkManager::Instance()->ShowErrorPopup(kTEXT_DAMAGED_CONTENT, [self] {
            if (UIValidClient* me = self.Get()) me->CheckServer();
        });
        return;
    }
    Retry();
}

// Starts the full run and passes a row of gates in this order: maintenance, the lowest accepted
// client version, packages switched off, a review version, and last the normal server content.
// Each gate that applies ends the callback, so later ones are not looked at.
void UIValidClient::CheckServer() {
    SetOverlayConnected(true);
    Ref<UIValidClient> self(this);
    NetworkManager::Instance()->ReqGetServerData(
        [self] {
            UIValidClient* me = self.Get();
            if (!me) return;
            const CLIENT_CHECK_DATA& p = DataManager::Instance()->ServerData().PLATFORM_DATA;
            int64_t now = NetworkManager::Instance()->GetCurrentUTCTime();
            // Both conditions must hold: a TYPE other than 0, and the current time inside the
            // announced window.
            if (p.CHECK_SERVER.TYPE != 0 && UtilManager::Instance()->IsValidTime(p.CHECK_SERVER.STDT, now, p.CHECK_SERVER.EDDT)) {
                if (UIBasePopup* popup = Popup()) {
                    popup->UpdateUI(Format(Local(40051), {FormatTime(p.CHECK_SERVER.STDT, p.CHECK_SERVER.FORMAT),
                                                          FormatTime(p.CHECK_SERVER.EDDT, p.CHECK_SERVER.FORMAT)}));
                    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, [] { UtilManager::Instance()->KillApp(); });
                }
                // The layer stays open here, so start-up does not go on behind the maintenance
                // notice.
                return;
            }
            // With an ESSENTIAL_VERSION of 12, client 11 is stopped here, while 12 and 13 go on.
            if (Constants::kVERSION_CODE < p.ESSENTIAL_VERSION) {
                // Copied for the button's callback, which runs after the reference p has gone out
                // of scope.
                std::string url = p.URL;
                if (UIBasePopup* popup = Popup()) {
                    popup->UpdateUI(40052, false);
                    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, [url] { Application::OpenURL(url); });
                }
                return;
            }
            if (!me->m_AssetBundleConstans.UseBundle) {
                // Must be set before Close, because DisposeObject writes m_nVersion into the saved
                // config.
                me->m_nVersion = GetBundleVersion();
                me->Close();
                return;
            }
            int v = GetBundleVersion();
            if (DataManager::Instance()->IsReviewVersion()) {
                me->m_nVersion = v;
                // A review version reads its package list locally, so its results go to
                // ResLocalBundle and no consent is asked.
                BundleManager::Instance()->ReqBundleDataFromLocal("BundleData.json", false, [self](R r) {
                    if (UIValidClient* m = self.Get()) m->ResLocalBundle(r);
                });
                return;
            }
            me->LoadServerBundle(v);
        },
        [self] {
            if (UIValidClient* me = self.Get()) me->Retry();
        });
}

void UIValidClient::LoadServerBundle(int version) {
    m_nVersion = version;
    CONFIG_DATA config = DataManager::Instance()->ConfigData();
    BundleManager* bm = BundleManager::Instance();
    // If the config holds 7 and the server names 8, the cache of version 7 is cleared before the
    // manager is set up for 8. The config itself changes only when a full run is disposed of, so
    // this comparison still sees the old number until then.
    if (version != config.BUNDLE_VERSION) bm->ClearCache(config.BUNDLE_VERSION);
    bm->Initialization(NetworkManager::Instance()->GetContentURL() + "/AOS/" + std::to_string(version) + "/", version);
    Ref<UIValidClient> self(this);
    bm->ReqBundleDataFromServer("BundleData.json", IsVoiceDownload(), [self](R r) {
        if (UIValidClient* me = self.Get()) me->ResServerBundle(r);
    });
}

// Takes the overlay down before acting on the result, so that it does not cover the popup or the
// progress bar.
void UIValidClient::ResServerBundle(R result) {
    GameManager::Instance()->Hide<UINetworkProgress>();
    SetOverlayConnected(false);
    switch (result) {
        case R::NeedToAll:
        case R::NeedToPart: ShowDownloadPopup(); break;
        case R::ProceedToTheNext: CheckNextStep(); break;
        case R::Error: RetryContent(); break;
        case R::None:
            // With nothing to download, a voice run is finished, while a full run still has its
            // packages to load.
            if (IsVoiceDownload()) Close();
            else LoadBundle(false);
            break;
    }
}

void UIValidClient::ResLocalBundle(R result) {
    switch (result) {
        case R::None: LoadBundle(true); break;
        case R::NeedToAll:
        // Starts at once, without the size popup of the server path.
        case R::NeedToPart: DownloadBundle(true); break;
        case R::ProceedToTheNext: CheckNextStep(); break;
        case R::Error: RetryContent(); break;
    }
    GameManager::Instance()->Show<UINetworkProgress>();
}

void UIValidClient::ShowDownloadPopup() {
    BundleManager* bm = BundleManager::Instance();
    kVOICE_DOWNLOAD answer = DataManager::Instance()->ConfigData().VoiceDownload;
    // An earlier refusal is applied before the popup is built, so the size shown leaves out the
    // voice package. If nothing else was waiting, loading starts without a question.
    if (answer == kVOICE_DOWNLOAD::NotDownload) {
        bm->RemoveDownloadBundle(kBUNDLE::Voice);
        if (bm->GetDownloadPacketCount() == 0) {
            LoadBundle(false);
            return;
        }
        ShowPlainPopup();
        return;
    }
    if (answer == kVOICE_DOWNLOAD::Download) {
        ShowPlainPopup();
        return;
    }
    // No stored answer yet: both buttons go on with the content, and their handlers store the
    // choice for later runs.
    UIBasePopup* popup = Popup();
    if (!popup) return;
    Ref<UIValidClient> self(this);
    popup->UpdateUI(Format(Local(40059), {bm->GetDownloadSizeToString()}));
    popup->UpdateNoButton(40061, false, [self] {
        if (UIValidClient* me = self.Get()) me->OnExcludeVoiceDownload();
    });
    popup->UpdateYesButton(40060, false, [self] {
        if (UIValidClient* me = self.Get()) me->OnIncludeVoiceDownload();
    });
}

void UIValidClient::ShowPlainPopup() {
    UIBasePopup* popup = Popup();
    if (!popup) return;
    Ref<UIValidClient> self(this);
    // The two kinds of run share the popup but not the text, and cancelling also differs; see
    // OnCancelDownload.
    popup->UpdateUI(Format(Local(IsVoiceDownload() ? 40065 : 40004), {BundleManager::Instance()->GetDownloadSizeToString()}));
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, [self] {
        if (UIValidClient* me = self.Get()) me->OnCancelDownload();
    });
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [self] {
        if (UIValidClient* me = self.Get()) me->OnBeginDownload();
    });
}

// Stores the refusal by changing a copy of the config and handing it back, then drops the voice
// package before counting what is left. A count of zero goes straight to loading.
void UIValidClient::OnExcludeVoiceDownload() {
    CONFIG_DATA c = DataManager::Instance()->ConfigData();
    c.VoiceDownload = kVOICE_DOWNLOAD::NotDownload;
    DataManager::Instance()->SetConfigData(c);
    BundleManager::Instance()->RemoveDownloadBundle(kBUNDLE::Voice);
    if (BundleManager::Instance()->GetDownloadPacketCount() == 0) LoadBundle(false);
    else DownloadBundle(false);
}

void UIValidClient::OnIncludeVoiceDownload() {
    CONFIG_DATA c = DataManager::Instance()->ConfigData();
    c.VoiceDownload = kVOICE_DOWNLOAD::Download;
    DataManager::Instance()->SetConfigData(c);
    DownloadBundle(false);
}

void UIValidClient::OnBeginDownload() { DownloadBundle(false); }

// Refusing the voice package just ends the voice run. Refusing the content of a full run closes
// the application.
void UIValidClient::OnCancelDownload() {
    if (IsVoiceDownload()) {
        BundleManager::Instance()->RemoveDownloadBundle(kBUNDLE::Voice);
        Close();
        return;
    }
    UtilManager::Instance()->KillApp();
}

void UIValidClient::OnBtnSkip() { Close(); }

void UIValidClient::DownloadBundle(bool local) {
    m_IsLocalBundle = local;
    BundleManager* bm = BundleManager::Instance();
    if (local) {
        // A local run does not ask about voices; it leaves them out, and loads directly if that
        // empties the list.
        bm->RemoveDownloadBundle(kBUNDLE::Voice);
        if (bm->GetDownloadPacketCount() == 0) {
            LoadBundle(true);
            return;
        }
    }
    // The bar is shown for server runs; for local ones ResLocalBundle shows the network overlay
    // instead.
    if (Node* r = m_RootOfProgress.Get()) r->SetActive(!local);
    // Tells CheckNextStep that loading follows the last package. The flag and both counters are
    // set before the request, since its callbacks depend on them.
    m_bDownloadProgress = true;
    m_nCurProgressIndex = 1;
    m_nMaxProgressIndex = bm->GetDownloadPacketCount();
    UpdateCounter();
    UpdateProgress(0);
    Ref<UIValidClient> self(this);
    auto progress = [self](float p) {
        if (UIValidClient* me = self.Get()) me->UpdateProgress(p);
    };
    if (local) bm->ReqBundleDownloadFromLocal(progress);
    else bm->ReqBundleDownloadFromServer(progress);
}

void UIValidClient::LoadBundle(bool local) {
    m_IsLocalBundle = local;
    BundleManager* bm = BundleManager::Instance();
    if (Node* r = m_RootOfProgress.Get()) r->SetActive(!local);
    // Cleared so that CheckNextStep closes the layer after the last loaded package instead of
    // loading again.
    m_bDownloadProgress = false;
    m_nCurProgressIndex = 1;
    m_nMaxProgressIndex = bm->GetLoadPacketCount();
    UpdateCounter();
    UpdateProgress(0);
    if (m_nMaxProgressIndex == 0) {
        Close();  // nothing to load: the next step would never come
        return;
    }
    Ref<UIValidClient> self(this);
    auto progress = [self](float p) {
        if (UIValidClient* me = self.Get()) me->UpdateProgress(p);
    };
    if (local) bm->ReqBundleLoadFromLocal(progress);
    else bm->ReqBundleLoadFromServer(progress);
}

// Called once for each finished package. With three packages the index starts at 1; two calls show
// 2 and 3, and the third makes it 4, which ends the phase. A download then goes on to loading, and
// a load closes the layer.
void UIValidClient::CheckNextStep() {
    ++m_nCurProgressIndex;
    if (m_nCurProgressIndex <= m_nMaxProgressIndex) {
        UpdateCounter();
        return;
    }
    if (m_bDownloadProgress || m_bReConfirm) {
        // Cleared first, so a reconfirmation leads to one more load and not to an endless round.
        m_bReConfirm = false;
        LoadBundle(m_IsLocalBundle);
        return;
    }
    Close();
}

void UIValidClient::UpdateProgress(float progress) {
    if (UIProgressBar* bar = m_SpriteProgressBar.Get()) bar->SetValue(progress);
}

void UIValidClient::UpdateCounter() {
    // The index starts at 1 even for an empty list; the minimum makes the label read 0 of 0
    // instead of 1 of 0.
    if (UILabel* c = m_LabelOfCount.Get())
        c->SetText(std::to_string(std::min(m_nCurProgressIndex, m_nMaxProgressIndex)) + "/[326dca]" + std::to_string(m_nMaxProgressIndex) + "[-]");
}

void UIValidClient::Close() {
    // The skip button and the end of loading can both get here; the first call pops the layer and
    // later ones do nothing.
    if (m_bClosing) return;
    m_bClosing = true;
    GameManager::Instance()->Pop<UIValidClient>();
}

void UIValidClient::DisposeObject() {
    // A voice run neither changes the saved version nor wakes the title screen, because it does
    // not belong to the start-up sequence.
    if (!IsVoiceDownload()) {
        CONFIG_DATA c = DataManager::Instance()->ConfigData();
        c.BUNDLE_VERSION = m_nVersion;
        DataManager::Instance()->SetConfigData(c);
        GameManager::Instance()->NotifyTypeName("UITitle", EnumValue("kNOTIFY", "ValidClient", 4));
    }
    // Undoes the disconnect made in ResServerBundle, so the overlay is left connected for its next
    // user.
    SetOverlayConnected(true);
    GameManager::Instance()->Hide<UINetworkProgress>();
    ZpLayer::DisposeObject();
}
