/*
 * Drives the game's start from the Start scene template: settings are read, the logo plays or is
 * skipped, and the services and the title screen come up afterwards. Start() instantiates the
 * scene and hands back its Initialization component, and the tests then step frames and look at
 * the managers. Stored preferences must be in place before Start(), since the volumes are checked
 * without running a frame. Tests that start more than once reset the engine and UtilManager in
 * between.
 */
#include "core/EventManager.h"
#include "content/UIValidClient.h"
#include "core/GameManager.h"
#include "screens/UITitle.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UILogo.h"
#include "engine/Input.h"
#include "core/UINetworkProgress.h"
#include "core/UtilManager.h"
#include "engine/Preferences.h"
#include "engine/Template.h"
#include "engine/audio/AudioSource.h"
#include "screens/Initialization.h"
#include "support/GameFixture.h"

namespace {
class StartSequenceTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        // Cleared after Configure has named the folders, so that templates cached by an earlier
        // test are not reused.
        Resources::ClearCache();
    }
    // Gives null when the scene template cannot be instantiated, so callers assert on the result
    // before using it.
    Initialization* Start() {
        Node* scene = Template::Instantiate("Scenes/Start", nullptr);
        return scene ? scene->Find("Initialization")->GetComponent<Initialization>() : nullptr;
    }
};
}  // namespace

TEST_F(StartSequenceTest, FirstStartHasEveryVolumeOnAndShowsTheLogo) {
    Initialization* init = Start();
    ASSERT_NE(init, nullptr);
    SoundManager* s = SoundManager::Instance();
    EXPECT_FLOAT_EQ(s->GetBGMVolume(), 1);
    EXPECT_FLOAT_EQ(s->GetEffectVolume(), 1);
    EXPECT_FLOAT_EQ(s->GetVoiceVolume(), 1);
    EXPECT_TRUE(UtilManager::Instance()->m_bVibrate);
    EXPECT_EQ(TextManager::Instance()->GetLocalText(40001), "확인");
    EXPECT_TRUE(GameManager::Instance()->HasKey<UILogo>());
    EXPECT_EQ(GameManager::Instance()->GetUIRoot()->GetTag(), "UIRoot");
    EXPECT_EQ(GameManager::Instance()->GameScreenSize.x, 720);
    EXPECT_FALSE(init->IsStarted());
}

TEST_F(StartSequenceTest, StoredSettingsSetTheVolumesFromTheFirstFrame) {
    struct Case {
        const char* config;
        float bgm, effect, voice;
        bool vibrate;
    };
    // A key left out of the stored text keeps its default of on: the first row names just the
    // music, so effect and voice stay at 1. Text that does not parse gives the defaults for
    // everything.
    const Case cases[] = {
        {R"({"BGM_SOUND": false})", 0, 1, 1, true},
        {R"({"BGM_SOUND": true, "EFFECT_SOUND": false, "VOICE": false, "VIBRATE": false})", 1, 0, 0, false},
        {"{damaged", 1, 1, 1, true},
    };
    for (const auto& c : cases) {
        // Both are reset so that a case cannot inherit from the one before it: the second row
        // turns vibration off, and the third expects it on again.
        Engine::Get().Reset();
        UtilManager::DestroyInstance();
        Preferences::SetString("CONFIG_DATA", c.config);
        ASSERT_NE(Start(), nullptr);
        SoundManager* s = SoundManager::Instance();
        EXPECT_FLOAT_EQ(s->GetBGMVolume(), c.bgm) << c.config;
        EXPECT_FLOAT_EQ(s->BGMSource()->GetVolume(), c.bgm) << c.config;
        EXPECT_FLOAT_EQ(s->GetEffectVolume(), c.effect) << c.config;
        EXPECT_FLOAT_EQ(s->GetVoiceVolume(), c.voice) << c.config;
        EXPECT_EQ(UtilManager::Instance()->m_bVibrate, c.vibrate) << c.config;
    }
}

TEST_F(StartSequenceTest, ATouchSkipsTheLogoOnlyOnceItHasBeenSeenToItsEnd) {
    ScriptedInput input;
    Engine::Get().SetInputSource(&input);
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "second start" : "first start");
        Engine::Get().Reset();
        UtilManager::DestroyInstance();
        Preferences::SetInt(UILogo::kSEEN_KEY, seen ? 1 : 0);
        ASSERT_NE(Start(), nullptr);
        Frames(2);
        input.Tap({360, 640});
        Frames(2);
        EXPECT_EQ(GameManager::Instance()->HasKey<UILogo>(), !seen);
    }
    // The engine was given a pointer to a local object, so it is detached before that object goes
    // out of scope.
    Engine::Get().SetInputSource(nullptr);
    EXPECT_EQ(Preferences::GetInt(UILogo::kSEEN_KEY, 0), 1);
}

TEST_F(StartSequenceTest, LogoRunsIntoReadyToStartOnTheSecondFrameAfterItPops) {
    Initialization* init = Start();
    ASSERT_NE(init, nullptr);
    int frames = 0;
    // The frame limit ends the loop if the logo does not pop; reaching it fails the check below.
    while (GameManager::Instance()->HasKey<UILogo>() && frames < 600) {
        Frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_GT(frames, 60);  // the logo is shown for its animation's length
    // ReadyToStart runs on the second frame after the pop; the dependency check answers on a
    // later frame, and the services start whatever it says (no account service here).
    Frames(1);
    EXPECT_FALSE(init->IsStarted());
    for (int i = 0; i < 5 && !init->IsStarted(); ++i) Frames(1);
    EXPECT_TRUE(init->IsStarted());
    GameManager* gm = GameManager::Instance();
    EXPECT_TRUE(gm->HasKey<UINetworkProgress>());
    EXPECT_TRUE(gm->HasKey<UIBasePopup>());
    // Pushed during the start, yet inactive: HasKey is true for a hidden object as well.
    EXPECT_FALSE(gm->IsActive<UIBasePopup>());
    // The title screen is up and has started the client check.
    EXPECT_TRUE(gm->HasKey<UITitle>());
    EXPECT_TRUE(gm->IsTop<UIValidClient>());
    ASSERT_NE(gm->GetSoundEventOnTouch(), nullptr);
    EXPECT_EQ(gm->GetSoundEventOnTouch()->FILENAME, "btn003MenuSelect");
    EXPECT_FLOAT_EQ(gm->GetSoundEventOnTouch()->VOLUME, 0.7f);
    EXPECT_EQ(gm->GetParticleEventOnTouch()->TYPE, "UITouchEffect");
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UIToast"), 1);
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UITouchEffect"), 1);
}

TEST_F(StartSequenceTest, ReadyToBundleLoadsTheDownloadedTextTable) {
    Initialization* init = Start();
    ASSERT_NE(init, nullptr);
    std::vector<std::string> asked;
    // Records each request and answers just the server text table, so any other file asked for
    // during ReadyToBundle counts as absent.
    UtilManager::SetBundleTextLoader([&](kBUNDLE b, const std::string& path) -> std::optional<std::string> {
        asked.push_back(EnumName(b) + ":" + path);
        if (path == "Scripts/Korean/STRING_SERVER.json") return R"([{"INDEX": 670000, "STRING": "사건 파일"}])";
        return std::nullopt;
    });
    init->ReadyToBundle();
    // The loader captures a local list by reference and must not outlive this test.
    UtilManager::SetBundleTextLoader(nullptr);
    EXPECT_EQ(TextManager::Instance()->GetBundleText(670000), "사건 파일");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "Scripts:Scripts/Korean/STRING_SERVER.json");
}
