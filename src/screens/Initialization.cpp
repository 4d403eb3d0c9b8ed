/*
 * Runs start-up as a chain of callbacks and holds the wait that ends the game. OnCreate sets up
 * the core and pushes the logo; the logo's callback queues ReadyToStart, which checks Firebase's
 * dependencies and goes on to StartServices. That step pushes the first screens and gives the
 * title a callback to ReadyToBundle, which loads the data that needs the content packages. Each
 * callback holds a Ref to this object and does nothing once it is gone.
 */
#include "screens/Initialization.h"

#include "content/ResourceManager.h"
#include "core/DeploymentSettings.h"
#include "services/CrossPromotionManager.h"
#include "services/IronSourceManager.h"
#include "services/TapjoyManager.h"
#include "services/UIQuitBanner.h"
#include "services/ZpFacebook.h"
#include "services/ZpTwitter.h"
#include "content/UIAssetDirection.h"
#include "data/DataManager.h"
#include "screens/UINoticeSlot.h"
#include "screens/UITitle.h"
#include "net/DownloadManager.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "services/AndroidManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UILogo.h"
#include "core/UINetworkProgress.h"
#include "core/UIToast.h"
#include "core/UITouchEffect.h"
#include "core/UtilManager.h"
#include "core/Constants.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/meta/Json.h"

#include <chrono>
#include <thread>

NM_REGISTER_COMPONENT(Initialization);

// Runs the engine's frames itself until the download queue is idle, so it must be called from
// outside a frame. Without a GameManager there is nothing to wait for and it returns true.
bool Initialization::Leave(float _dt, double _maxSeconds) {
    if (!GameManager::HasInstance()) return true;
    Engine& engine = Engine::Get();
    // The focus loss comes before the first busy check, so that the requests it causes are already
    // counted there.
    if (engine.HasFocus()) engine.SetApplicationFocus(false);
    auto busy = [] {
        DownloadManager* dm = DownloadManager::HasInstance() ? DownloadManager::Instance() : nullptr;
        return dm && (dm->QueueCount() > 0 || dm->IsDownloading());
    };
    // A steady clock keeps the limit in real time, whatever `_dt` the frames are given and even if
    // the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_maxSeconds);
    while (busy()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine.Tick(_dt);
        // Gives up the processor briefly, so waiting for an answer does not spin at full load.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {
// The request queue tells one listener when it is busy; the overlay subscribes to this event,
// which relays it.
Event<bool>& DownloadBusy() {
    // Built on first use and shared from then on, so the relay and the overlay reach the same
    // event whichever asks first.
    static Event<bool> e;
    return e;
}
// Both ad networks' loading indicator.
Event<bool>& AdsBusy() {
    static Event<bool> e;
    return e;
}
}  // namespace

// A key absent from the template leaves the member's present value in place.
void Initialization::ReadTemplate(const Json& j) {
    m_AssetBundle.UseBundle = j.value("useBundle", m_AssetBundle.UseBundle);
    m_AssetBundle.BundleTargetDirectory = j.value("bundleTargetDirectory", m_AssetBundle.BundleTargetDirectory);
}

void Initialization::OnCreate() { StartSequence(); }

void Initialization::StartSequence() {
    GameManager* gm = GameManager::Instance();
    gm->Initialization();
    gm->SetDefaultScreenSize(720, 1280);
    // Uses what ReadTemplate stored, so the template has to be read before OnCreate for its
    // settings to count.
    ResourceManager::Instance()->Initialization(m_AssetBundle.BundleTargetDirectory, m_AssetBundle.UseBundle);

    SoundManager* sound = SoundManager::Instance();
    sound->SetAudioSourceForBGMTag(kTAG::AudioSourceForBGM);
    sound->SetAudioSourceForEffectTag(kTAG::AudioSourceForEffect);
    sound->SetAudioSourceForVoiceTag(kTAG::AudioSourceForVoice);
    sound->SetBGMRootPath("Sound/BGM/");
    sound->SetEffectRootPath("Sound/Effect/");
    sound->SetVoiceRootPath("Sound/Voice/");

    // The player's settings are needed this early, although DataManager's own Initialization runs
    // only in ReadyToBundle. The sound switches become a volume of 1 or 0.
    CONFIG_DATA config = DataManager::Instance()->ConfigData();
    sound->SetBGMVolume(config.BGM_SOUND ? 1.0f : 0.0f);
    sound->SetEffectVolume(config.EFFECT_SOUND ? 1.0f : 0.0f);
    sound->SetVoiceVolume(config.VOICE ? 1.0f : 0.0f);
    UtilManager::Instance()->m_bVibrate = config.VIBRATE;

    TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");
    PoolManager::Instance()->Initialization(kTAG::UIRoot);
    AndroidManager::Instance()->Initialization();
    gm->SetUIRootTag(kTAG::UIRoot);

    Ref<Initialization> self(this);
    gm->Push<UILogo>(Constants::kPREFAB_UI_LOGO, [self] {
        // The logo's callback does not run ReadyToStart itself but hands it to EventManager.
        EventManager::Instance()->AddEvent([self] {
            if (Initialization* init = self.Get()) init->ReadyToStart();
        });
    });
}

void Initialization::ReadyToStart() {
    Ref<Initialization> self(this);
    // The result is ignored: start-up goes on even when the dependency check fails.
    FirebaseManager::Instance()->CheckAndFixDependenciesAsync([self](bool) {
        if (Initialization* init = self.Get()) init->StartServices();
    });
}

void Initialization::StartServices() {
    FirebaseManager* firebase = FirebaseManager::Instance();
    // Has to precede the ad set-up below, which passes Firebase's UUID to IronSource.
    firebase->Initialization();
    const DeploymentSettings& deploy = DeploymentSettings::Current();
    ZpTwitter::Instance()->Initialization(deploy.TWITTER_URL, deploy.TWITTER_OAUTH_TOKEN, deploy.TWITTER_OAUTH_TOKEN_SECRET,
                                          deploy.TWITTER_CONSUMER_KEY, deploy.TWITTER_CONSUMER_SECRET, deploy.APP_ID);
    ZpFacebook::Instance()->Initialization(deploy.FACEBOOK_ID, deploy.FACEBOOK_APP_ID, deploy.FACEBOOK_PAGE_URL);
    TapjoyManager::Instance()->initialization("Cash");
    IronSourceManager::Instance()->initialization(deploy.OFFERWALL_APP_KEY, "DefaultOfferWall", firebase->GetUUID());
    // Both networks raise the one event that is registered below as the "AdNetworks" source.
    TapjoyManager::Instance()->SetOnLoadAds([](bool busy) { AdsBusy().Invoke(busy); });
    IronSourceManager::Instance()->SetOnLoadAds([](bool busy) { AdsBusy().Invoke(busy); });
    CrossPromotionManager::Instance();

    PoolManager* pools = PoolManager::Instance();
    pools->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
    pools->Create<UITouchEffect>(Constants::kPREFAB_UI_TOUCH_EFFECT, 1);
    pools->Create<UIAssetDirection>(Constants::kPREFAB_UI_ASSET_DIRECTION, 1);
    pools->Create<UINoticeSlot>(Constants::kPREFAB_UI_NOTICE_SLOT, 1);
    pools->Create<UIQuitBanner>(Constants::kPREFAB_UI_QUIT_BANNER, 1);

    DownloadManager::Instance()->SetOnConnected([](bool connected) { DownloadBusy().Invoke(connected); });
    // The busy sources are registered before the overlay that shows them is pushed.
    UINetworkProgress::AddBusySource(UINetworkProgress::kDOWNLOAD_SOURCE, [] { return &DownloadBusy(); });
    UINetworkProgress::AddBusySource("FirebaseManager", [] { return &FirebaseManager::OnConnect; });
    UINetworkProgress::AddBusySource("AdNetworks", [] { return &AdsBusy(); });
    GameManager* gm = GameManager::Instance();
    gm->Push<UINetworkProgress>(Constants::kPREFAB_UI_NETWORK_PROGRESS);
    gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
    gm->Push<UITitle>(Constants::kPREFAB_UI_TITLE);
    // The callback is set before the CheckValidClient notice goes out, so it is in place by the
    // time the title acts on that notice.
    if (UITitle* title = gm->GetObject<UITitle>()) {
        Ref<Initialization> self(this);
        title->SetOnContentReady([self] {
            if (Initialization* me = self.Get()) me->ReadyToBundle();
        });
    }
    gm->Notify<UITitle>(UITitle::kNOTIFY::CheckValidClient);

    gm->OnSoundEventOnTouch(0.7f, EnumName(kSOUND_EFFECT::btn003MenuSelect), std::nullopt);
    gm->OnParticleEventOnTouch<UITouchEffect>();
    NetworkManager::Instance()->Initialization();
    // Set last, so IsStarted means that every step above has run.
    m_bStarted = true;
}

// Reads from the Scripts bundle, so it must wait until the content packages are ready. The
// cross-promotion manager, first obtained in StartServices, has its scheme disposed of before it
// is initialized from that bundle.
void Initialization::ReadyToBundle() {
    TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
    CrossPromotionManager::Instance()->DisposeScheme();
    CrossPromotionManager::Instance()->Initialization(kBUNDLE::Scripts, "Scripts/ADS", ".json");
    DataManager::Instance()->Initialization();
}
