#include "screens/Initialization.h"

#include "content/ResourceManager.h"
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
#include "data/records/Constants.h"
#include "engine/ComponentRegistry.h"
#include "engine/Preferences.h"
#include "engine/meta/Json.h"

NM_REGISTER_COMPONENT(Initialization);

namespace {
// The four switches of the local settings record (key CONFIG_DATA); every one is on when the
// record is absent or unreadable. Read here until the progress store's ConfigData exists.
struct Switches {
    bool bgm = true, effect = true, voice = true, vibrate = true;
};
Switches ReadSwitches() {
    Switches s;
    Json j = Json::parse(Preferences::GetString("CONFIG_DATA"), nullptr, false);
    if (!j.is_object()) return s;
    auto flag = [&](const char* key, bool& out) {
        if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
    };
    flag("BGM_SOUND", s.bgm);
    flag("EFFECT_SOUND", s.effect);
    flag("VOICE", s.voice);
    flag("VIBRATE", s.vibrate);
    return s;
}
}  // namespace

void Initialization::ReadTemplate(const Json& j) {
    m_AssetBundle.UseBundle = j.value("useBundle", m_AssetBundle.UseBundle);
    m_AssetBundle.BundleTargetDirectory = j.value("bundleTargetDirectory", m_AssetBundle.BundleTargetDirectory);
}

void Initialization::OnCreate() { StartSequence(); }

void Initialization::StartSequence() {
    GameManager* gm = GameManager::Instance();
    gm->Initialization();
    gm->SetDefaultScreenSize(720, 1280);
    ResourceManager::Instance()->Initialization(m_AssetBundle.BundleTargetDirectory, m_AssetBundle.UseBundle);

    SoundManager* sound = SoundManager::Instance();
    sound->SetAudioSourceForBGMTag(kTAG::AudioSourceForBGM);
    sound->SetAudioSourceForEffectTag(kTAG::AudioSourceForEffect);
    sound->SetAudioSourceForVoiceTag(kTAG::AudioSourceForVoice);
    sound->SetBGMRootPath("Sound/BGM/");
    sound->SetEffectRootPath("Sound/Effect/");
    sound->SetVoiceRootPath("Sound/Voice/");

    Switches config = ReadSwitches();
    sound->SetBGMVolume(config.bgm ? 1.0f : 0.0f);
    sound->SetEffectVolume(config.effect ? 1.0f : 0.0f);
    sound->SetVoiceVolume(config.voice ? 1.0f : 0.0f);
    UtilManager::Instance()->m_bVibrate = config.vibrate;

    TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");
    PoolManager::Instance()->Initialization(kTAG::UIRoot);
    // AndroidManager.Initialization() joins here with the device bridge.
    gm->SetUIRootTag(kTAG::UIRoot);

    Ref<Initialization> self(this);
    gm->Push<UILogo>(Constants::kPREFAB_UI_LOGO, [self] {
        EventManager::Instance()->AddEvent([self] {
            if (Initialization* init = self.Get()) init->ReadyToStart();
        });
    });
}

void Initialization::ReadyToStart() {
    // The authentication manager's dependency check runs first and calls back whatever its
    // result; until it exists the steps run at once. Its Initialization, the social clients
    // and the two offerwalls are initialised here in that order as they join.
    PoolManager* pools = PoolManager::Instance();
    pools->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
    pools->Create<UITouchEffect>(Constants::kPREFAB_UI_TOUCH_EFFECT, 1);
    // The notice slot, quit banner and asset direction pools join with their screens.

    GameManager* gm = GameManager::Instance();
    gm->Push<UINetworkProgress>(Constants::kPREFAB_UI_NETWORK_PROGRESS);
    gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
    // The title screen is pushed here and notified CheckValidClient.

    gm->OnSoundEventOnTouch(0.7f, EnumName(kSOUND_EFFECT::btn003MenuSelect), std::nullopt);
    gm->OnParticleEventOnTouch<UITouchEffect>();
    // NetworkManager.Initialization() ends the sequence.
    m_bStarted = true;
}

void Initialization::ReadyToBundle() {
    TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
    // The cross-promotion table and the progress store's value table load here as well.
}
