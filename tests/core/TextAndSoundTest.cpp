/*
 * Covers the text tables and the sound manager on top of the core scene. Text comes from two
 * separate tables, one built in and one loaded from a package, and looking up an unknown code
 * gives an empty string. The sound tests replace clip loaders with small functions that count or
 * record requests and return silent clips, so caching shows up in the counts. Those functions
 * capture locals, so a test that sets a loader clears it before it ends.
 */
#include "core/CoreSceneFixture.h"
#include "core/TextInitializer.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/UILabel.h"

namespace {
class TextAndSoundTest : public CoreSceneFixture {};
}  // namespace

TEST_F(TextAndSoundTest, LocalTableLoadsTheBuiltInTextsAndAbsentCodesAreEmpty) {
    TextManager* tm = TextManager::Instance();
    EXPECT_EQ(tm->GetLocalText(40001), "확인");
    EXPECT_EQ(tm->GetText(40002), "취소");
    EXPECT_EQ(tm->GetLocalText(12345), "");
    EXPECT_EQ(tm->GetBundleText(40001), "");  // the bundle table is not loaded yet
    // The random lookup below draws from this range, so a single missing text would make it return
    // an empty string now and then.
    for (int code = 40022; code <= 40041; ++code) EXPECT_FALSE(tm->GetLocalText(code).empty()) << code;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(tm->GetRandomLocalText(40022, 40041).empty());
    EXPECT_EQ(tm->GetRandomBundleText(1, 3), "");
}

TEST_F(TextAndSoundTest, TableRowsToleratesBadRowsAndKeepsTheFirstOfARepeatedCode) {
    std::map<int, std::string> table;
    // Six rows give two entries: 1 is taken, "2" is accepted as a number in quotes, and the
    // repeated 1, the row without a code, the bare 7 and the row without a text are passed over.
    EXPECT_EQ(TextManager::AddRows(table, R"([{"INDEX": 1, "STRING": "하나"}, {"INDEX": "2", "STRING": "둘"},
        {"INDEX": 1, "STRING": "다시"}, {"STRING": "코드 없음"}, 7, {"INDEX": 3}])", "test"), 2u);
    EXPECT_EQ(table.at(1), "하나");
    EXPECT_EQ(table.at(2), "둘");
    EXPECT_EQ(TextManager::AddRows(table, "{not json", "broken"), 0u);
    EXPECT_EQ(TextManager::AddRows(table, R"({"INDEX": 4})", "object"), 0u);
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(TextAndSoundTest, BundleTableComesFromThePackageLoader) {
    std::string asked;
    UtilManager::SetBundleTextLoader([&](kBUNDLE b, const std::string& path) {
        asked = EnumName(b) + ":" + path;
        return std::optional<std::string>(R"([{"INDEX": 51014, "STRING": "이야기를 포기할까요?"}])");
    });
    // The package can be given by name, and the path and extension are joined before the loader
    // sees them.
    TextManager::Instance()->LoadBundleTextFile("Scripts", "Scripts/Korean/STRING_SERVER", ".json");
    UtilManager::SetBundleTextLoader(nullptr);
    EXPECT_EQ(asked, "Scripts:Scripts/Korean/STRING_SERVER.json");
    EXPECT_EQ(TextManager::Instance()->GetBundleText(51014), "이야기를 포기할까요?");
    EXPECT_EQ(TextManager::Instance()->GetLocalText(51014), "");
    TextManager::Instance()->LoadBundleTextFile("NoSuchPackage", "x", ".json");  // logged, nothing else
}

TEST_F(TextAndSoundTest, TextInitializerFillsItsLabelOnceAndRemovesItself) {
    Json desc = Json::parse(R"({"name": "Caption", "components": [{"type": "UILabel"}, {"type": "TextInitializer", "textCode": 40021}]})");
    Node* n = Template::InstantiateJson(desc, nullptr, "test");
    ASSERT_NE(n, nullptr);
    // The text is set by the time the instantiation returns, while the component itself is gone
    // after the next frame.
    EXPECT_EQ(n->GetComponent<UILabel>()->GetText(), TextManager::Instance()->GetLocalText(40021));
    Frames(1);
    EXPECT_EQ(n->GetComponent<TextInitializer>(), nullptr);
}

TEST_F(TextAndSoundTest, MusicDoesNotRestartAndFailedLoadsStayCached) {
    SoundManager* s = SoundManager::Instance();
    int loads = 0;
    SoundManager::SetBuiltInClipLoader([&](const std::string& path) -> std::shared_ptr<AudioClip> {
        ++loads;
        if (path.find("Missing") != std::string::npos) return nullptr;
        // The clip is named after the part behind the last slash; without a slash rfind gives
        // npos, and npos + 1 wraps to 0, which keeps the whole path.
        return AudioClip::Silent(path.substr(path.rfind('/') + 1), 3);
    });
    s->PlayBGM(kSOUND_BGM::NightmarkTitle);
    AudioSource* bgm = s->BGMSource();
    ASSERT_TRUE(bgm->IsPlaying());
    EXPECT_TRUE(bgm->loop);
    // Moves the play position away from 0 so that a restart would be visible in the time compared
    // below.
    Frames(30);
    float time = bgm->GetTime();
    s->PlayBGM("NightmarkTitle");  // the same music keeps playing
    EXPECT_FLOAT_EQ(bgm->GetTime(), time);
    EXPECT_EQ(Played("NightmarkTitle"), 1);
    s->PlayBGM("Missing");
    s->PlayBGM("Missing");
    EXPECT_EQ(loads, 2);  // one real load, one failed load, never retried
    // A failed load leaves the current music in place.
    EXPECT_EQ(bgm->clip->Name(), "NightmarkTitle");
    s->PlayBGM("Other");
    EXPECT_EQ(bgm->clip->Name(), "Other");
    s->PlayBGM("");
    s->StopBGM(true);
    EXPECT_FALSE(bgm->IsPlaying());
    EXPECT_EQ(bgm->clip, nullptr);
    SoundManager::SetBuiltInClipLoader(nullptr);
}

TEST_F(TextAndSoundTest, EffectsAreCachedOverlapAndRespectTheSwitch) {
    SoundManager* s = SoundManager::Instance();
    s->PlayEffect(kSOUND_EFFECT::Confirm);  // the real built-in sound made at build time
    s->PlayEffect(kSOUND_EFFECT::Confirm, 0.5f);
    EXPECT_EQ(Played("Confirm"), 2);
    EXPECT_EQ(s->CachedEffectCount(), 1u);
    EXPECT_EQ(s->EffectSource()->OneShotCount(), 2);
    // The volume passed with the second play is now the effect volume.
    EXPECT_FLOAT_EQ(s->GetEffectVolume(), 0.5f);

    s->SetEffectVolume(0);  // switched off
    // At volume 0 this call neither plays nor raises the volume to 0.7; once the volume is back at
    // 1, the same call does both its jobs.
    s->PlayEffect(kSOUND_EFFECT::Cancel, 0.7f);
    EXPECT_EQ(Played("Cancel"), 0);
    EXPECT_FLOAT_EQ(s->GetEffectVolume(), 0);
    s->SetEffectVolume(1);
    s->PlayEffect(kSOUND_EFFECT::Cancel, 0.7f);
    EXPECT_EQ(Played("Cancel"), 1);
    EXPECT_FLOAT_EQ(s->GetEffectVolume(), 0.7f);

    // A name cached from the built-ins is reused for a package request of the same name.
    int packageLoads = 0;
    SoundManager::SetBundleClipLoader([&](kBUNDLE, const std::string&) {
        ++packageLoads;
        return AudioClip::Silent("fromPackage", 1);
    });
    s->PlayEffect(kBUNDLE::Effect, "Confirm");
    s->PlayEffect(kBUNDLE::Effect, "Door");
    s->PlayEffect(1.0f, kBUNDLE::Effect, "Door");
    // One load for three requests: Confirm is already cached from the built-ins, and the second
    // Door reuses the first.
    EXPECT_EQ(packageLoads, 1);
    s->Clear();
    EXPECT_EQ(s->CachedEffectCount(), 0u);
    SoundManager::SetBundleClipLoader(nullptr);
}

TEST_F(TextAndSoundTest, VoicesReturnTheirLengthAndAreNotCached) {
    SoundManager* s = SoundManager::Instance();
    std::vector<std::string> asked;
    SoundManager::SetBundleClipLoader([&](kBUNDLE b, const std::string& path) -> std::shared_ptr<AudioClip> {
        asked.push_back(EnumName(b) + ":" + path);
        if (path.find("none") != std::string::npos) return nullptr;
        return AudioClip::Silent("v", 1.5f);
    });
    EXPECT_FLOAT_EQ(s->PlayVoice(kBUNDLE::Voice, "ep1_001", ".ogg"), 1.5f);
    EXPECT_TRUE(s->IsPlayVoice());
    s->PauseVoice();
    EXPECT_FALSE(s->IsPlayVoice());
    s->ResumeVoice();
    // Enough frames for the 1.5 second clip to run out.
    Frames(95);
    EXPECT_FALSE(s->IsPlayVoice());
    s->PlayVoice(kBUNDLE::Voice, "ep1_001", ".ogg");
    EXPECT_EQ(asked.size(), 2u);  // loaded again: voices are not cached
    EXPECT_EQ(asked[0], "Voice:Sound/Voice/ep1_001.ogg");
    // A failed load reports a length of 0, but it was still asked for and is the third entry in
    // the list.
    EXPECT_FLOAT_EQ(s->PlayVoice(kBUNDLE::Voice, "none", ".ogg"), 0);
    s->SetVoiceVolume(0);
    EXPECT_FLOAT_EQ(s->PlayVoice(kBUNDLE::Voice, "ep1_002", ".ogg"), 0);
    EXPECT_EQ(asked.size(), 3u);  // voices off: nothing is loaded
    SoundManager::SetBundleClipLoader(nullptr);
}

TEST_F(TextAndSoundTest, TouchReleasePlaysTheTouchSoundThroughTheLayerStack) {
    GameManager::Instance()->OnSoundEventOnTouch(0.7f, "btn003MenuSelect", std::nullopt);
    m_Input.Tap({100, 100});
    Frames(2);
    // A full tap gives one sound, not one for the press and another for the release.
    EXPECT_EQ(Played("btn003MenuSelect"), 1);
    EXPECT_FLOAT_EQ(SoundManager::Instance()->GetEffectVolume(), 0.7f);
}
