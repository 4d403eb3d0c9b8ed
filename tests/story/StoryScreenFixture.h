/*
 * Sets up the scene that the story tests drive. SetUp() starts the base fixture, connects the
 * scripted input, builds the scene and holds the content, then has the director open its layers
 * and fetches their pointers for the tests. The content is either the built sample packages or
 * PNGs drawn pixel by pixel by the helpers here. From there a test gives the director an episode
 * with Load() and plays it, or passes one line straight to the talk box with Say(). Time moves
 * only as the test runs frames, through Run(), Tap() or Frames().
 */
#pragma once
// The story screens on a scene like the game's, driven by a test director, with stand-in
// pictures made in memory and held as content packages.
#include "support/ScreenScene.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "data/DataManager.h"
#include "data/records/Constants.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/FileUtil.h"
#include "engine/Node.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/meta/RecordText.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/Camera.h"
#include "story/UIBackground.h"
#include "story/UICharacter.h"
#include "story/UICutScene.h"
#include "story/UIScript.h"
#include "story/UIScriptOption.h"
#include "story/VNScriptManager.h"
#include "story/records/EPISODE_DATA.h"
#include "story/records/SELECT_DATA.h"
#include "support/GameFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace story_test {

// A PNG of w x h whose pixels come from `pixel` (0xAABBGGRR as SDL's RGBA32 stores it).
inline std::string Png(int w, int h, const std::function<uint32_t(int x, int y)>& pixel) {
    // RGBA32 fixes the byte order in memory as R, G, B, A, so the 0xAABBGGRR packing that `pixel`
    // returns holds on a little-endian machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The pitch is the length of a row in bytes and may include padding, so pitch / 4 is the step
    // between rows in pixels; using w instead would shear a padded picture.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = pixel(x, y);
    // The process id keeps test programs running side by side apart. Within one process the name
    // is the same for each call, which works because the file is read back and removed before the
    // call returns.
    std::string path = (std::filesystem::temp_directory_path() / ("nm-story-" + std::to_string(::getpid()) + ".png")).string();
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    // A file that cannot be read gives an empty string, not an error.
    std::string png = FileUtil::ReadText(path).value_or("");
    FileUtil::Remove(path);
    return png;
}

// Turns a 0xRRGGBB colour into the packing Png() stores by swapping red and blue: 0xE9A23B becomes
// 0xFF3BA2E9. An alpha of 0 makes the pixel transparent.
inline uint32_t Rgba(uint32_t rgb, uint8_t a = 255) {
    return (uint32_t(a) << 24) | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Blends two packed colours channel by channel, from `a` at t = 0 to `b` at t = 1. The result is
// opaque whatever alpha the inputs had.
inline uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto ch = [&](int shift) {
        float x = float((a >> shift) & 0xFF), y = float((b >> shift) & 0xFF);
        // The fraction is cut off, so 0 and 255 at t = 0.5 give 127. Keep t within 0..1: beyond it
        // a channel can pass 255 and spill into the next one.
        return uint32_t(x + (y - x) * t) << shift;
    };
    return ch(0) | ch(8) | ch(16) | 0xFF000000u;
}

// A night street: sky gradient, a moon, dark buildings with a few lit windows.
inline std::string NightStreetPng() {
    return Png(360, 640, [](int x, int y) {
        uint32_t sky = Mix(Rgba(0x141630), Rgba(0x3A3468), y / 640.0f);
        float dx = x - 262.0f, dy = y - 120.0f;
        // Squared distances are compared with squared radii, which spares a root. The disc must be
        // tested before the wider halo, since each of its pixels also lies within 48.
        if (dx * dx + dy * dy < 34 * 34) return Rgba(0xF4F1EA);
        if (dx * dx + dy * dy < 48 * 48) return Mix(sky, Rgba(0xF4F1EA), 0.18f);
        // Four buildings side by side; y grows downward, so the smaller number is the taller roof.
        int skyline = x < 90 ? 300 : x < 170 ? 250 : x < 240 ? 330 : 280;
        if (y > skyline) {
            // Windows sit in cells of 22 x 30 pixels, and a cell is lit when its column and row
            // add up to a multiple of 5. Pixel (32, 435) is in column 1, row 14, at (10, 15)
            // inside the cell: 1 + 14 = 15, so it is lit.
            bool window = (x % 22 > 8 && x % 22 < 16) && (y % 30 > 10 && y % 30 < 20) && ((x / 22 + y / 30) % 5 == 0);
            return window ? Rgba(0xE9A23B) : Mix(Rgba(0x1B1D33), Rgba(0x101122), (y - skyline) / 400.0f);
        }
        return sky;
    });
}

// A standing figure (body "char") and face patches "1".."20" on one sheet.
inline std::map<std::string, std::string> CharacterAtlas(const std::string& code, int bodyW, int bodyH, uint32_t coat) {
    // The body fills the left bodyW columns and the face patch the next 100, leaving 10
    // transparent columns at the right edge.
    std::string png = Png(bodyW + 110, bodyH, [=](int x, int y) {
        if (x >= bodyW) {
            if (x < bodyW + 100 && y < 40) {  // a face: two eyes and a mouth on skin
                int fx = x - bodyW;
                bool eye = y > 8 && y < 18 && ((fx > 22 && fx < 34) || (fx > 66 && fx < 78));
                bool mouth = y > 28 && y < 32 && fx > 40 && fx < 60;
                return eye || mouth ? Rgba(0x2C2F50) : Rgba(0xF1D3BD);
            }
            return 0u;
        }
        // All figure sizes derive from bodyW. At 300 the head has radius 60 and its centre at y =
        // 68, which leaves 8 pixels above it.
        float cx = bodyW / 2.0f, headR = bodyW * 0.2f, headY = headR + 8;
        float dx = x - cx, dy = y - headY;
        if (dx * dx + dy * dy < headR * headR) return y < headY - headR * 0.35f ? Rgba(0x2A2230) : Rgba(0xF1D3BD);
        // The torso starts 4 pixels above the bottom of the head, so no gap shows at the neck; t
        // runs from 0 there to 1 at the feet.
        float top = headY + headR - 4, t = (y - top) / (bodyH - top);
        // The half width grows from 16% to 50% of bodyW and stops growing at t = 0.625. For a
        // width of 300 that is 48 to 150 pixels, so the coat reaches the edges of the body's area
        // but never enters the face patch.
        float half = bodyW * (0.16f + 0.34f * std::min(1.0f, t * 1.6f));
        if (y > top && std::abs(dx) < half) return std::abs(dx) < half * 0.18f && t < 0.5f ? Rgba(0xF4F1EA) : Rgba(coat);
        return 0u;
    });
    Json sprites = Json::array({{{"name", "char"}, {"x", 0}, {"y", 0}, {"w", bodyW}, {"h", bodyH}}});
    // The twenty face names share one rectangle, so changing the face number changes the sprite
    // name but not the picture.
    for (int i = 1; i <= 20; ++i) sprites.push_back({{"name", std::to_string(i)}, {"x", bodyW}, {"y", 0}, {"w", 100}, {"h", 40}});
    Json prefab = {{"sheet", "Atlas/Char_" + code + ".png"}, {"sprites", sprites}};
    // The sheet path inside the prefab leaves out "Pre/", while both keys carry it, matching the
    // root given to ResourceManager in HoldContent().
    return {{"Pre/Atlas/Char_" + code + ".prefab", prefab.dump()}, {"Pre/Atlas/Char_" + code + ".png", png}};
}

// A choice layer that only records what it is handed.
class StubSelect : public UIBaseSelect<SELECT_DATA> {
    NM_TYPE(StubSelect)
public:
    // The last choice code received, or 0 while no choice has been shown; the rows are ignored.
    int code = 0;
    void UpdateUI(int selectCode, const std::vector<SELECT_DATA>&) override { code = selectCode; }
    void FinishDirection() override { EnableDirection = false; }
};

// Stands in for the story director: forwards Pause / Resume to the talk box and the auto mode
// to the option bar, and ignores touches on colliders, as the game's director does.
class StoryTestDirector : public VNScriptManager<StoryTestDirector, EPISODE_DATA, SELECT_DATA> {
    NM_TYPE(StoryTestDirector)
public:
    int finished = 0;
    bool gaveUp = false;
    std::vector<std::string> notes;

    void UpdateApplicationFocus(bool) override {}
    void CheckFollowingData(const EPISODE_DATA&, FollowingLine<EPISODE_DATA>&) override {}
    void FinishEpisode(bool giveUp) override {
        ++finished;
        gaveUp = giveUp;
    }
    void PlayBGM(const std::string&) override {}
    void PlayEffect(const std::string&) override {}
    void UpdateToNext() override {}
    bool OnTouchIgnore() override {
        const InputFrame& in = Engine::Get().Input();
        // The pointer is in screen units and the raycast needs world units, hence the conversion.
        // Without a press this frame the raycast is skipped and the answer is false.
        return in.pointerDown && BoxCollider::Raycast(Engine::Get().ScreenToWorld(in.pointerPosition)) != nullptr;
    }
    void Notify(const EnumValue& value) override {
        // Every notice is logged by name in order of arrival, but only the two below are passed
        // on.
        notes.push_back(value.name);
        if (value.name == "Pause") GameManager::Instance()->Notify<UIScript>(UIScript::kNOTIFY::Pause);
        if (value.name == "Resume") GameManager::Instance()->Notify<UIScript>(UIScript::kNOTIFY::Resume);
    }
    void OnChangedAuto() override {
        // Any mode other than FastAuto, including auto turned off, puts the talk box back to
        // normal speed.
        GameManager::Instance()->Notify<UIScript>(m_Auto == kAUTO::FastAuto ? UIScript::kNOTIFY::FastSpeed : UIScript::kNOTIFY::NormalSpeed);
        GameManager::Instance()->Notify<UIScriptOption>(UIScriptOption::kNOTIFY::Refresh);
    }
    void SetSelect(UIBaseSelect<SELECT_DATA>* select) { m_Select = Ref<UIBaseSelect<SELECT_DATA>>(select); }
};

class StoryScreenFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseGameResources();
        AudioDevice::ClearPlayLog();
        // The engine is given the address of a member of this fixture, so TearDown() has to take
        // it back before the fixture is destroyed.
        Engine::Get().SetInputSource(&input);
        camera = BuildStartScene();
        GameManager* gm = GameManager::Instance();
        gm->SetDefaultScreenSize(720, 1280);
        // The whole user record is replaced first, so nothing set by an earlier test remains; only
        // the nickname is filled in.
        DataManager::Instance()->MutableUserData() = USER_DATA{};
        DataManager::Instance()->MutableUserData().NICK = "지우";
        // Content is held before the first screen is pushed, so anything a screen loads as it
        // opens can be found.
        HoldContent();
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        d = StoryTestDirector::Instance();
        d->OnBackgroundEvent<UIBackground>(Constants::kPREFAB_UI_BACKGROUND, false);
        d->OnCharacterEvent<UICharacter>(Constants::kPREFAB_UI_CHARACTER, false);
        d->OnCutScene<UICutScene>(Constants::kPREFAB_UI_CUT_SCENE, false);
        d->OnTalkEvent<UIScript>(Constants::kPREFAB_UI_SCRIPT, false);
        // The stub is built by hand under the UI root and given to the director directly, without
        // a prefab.
        Node* selectNode = Node::Create("StubSelect", gm->GetUIRoot());
        select = selectNode->AddComponent<StubSelect>();
        d->SetSelect(select);
        gm->Push<UIScriptOption>(Constants::kPREFAB_UI_SCRIPT_OPTION);
        bg = gm->GetObject<UIBackground>();
        character = gm->GetObject<UICharacter>();
        cut = gm->GetObject<UICutScene>();
        talk = gm->GetObject<UIScript>();
        option = gm->GetObject<UIScriptOption>();
        // A failed assertion here keeps the test body from running, so tests can use these
        // pointers without checking them. TearDown() still runs.
        ASSERT_TRUE(bg && character && cut && talk && option);
        // The four story layers start hidden; the option bar is left as it opened.
        for (UIBaseCVNLayer* l : std::initializer_list<UIBaseCVNLayer*>{bg, character, cut, talk}) l->Hide();
    }
    void TearDown() override {
        SoundManager::SetBundleClipLoader(nullptr);
        Engine::Get().SetInputSource(nullptr);
        GameFixture::TearDown();
    }
    void Hold(const std::string& name, const std::map<std::string, std::string>& assets) { HoldAssets(name, assets); }
    void HoldContent() {
        // Read during SetUp(), so the flag must be set by then; a change in the test body comes
        // too late.
        if (useSampleArt) {
            // The pictures, face positions and texts the build made for the sample content.
            ResourceManager::Instance()->Initialization("Assets/Editor Default Resources/BundleResources/", true);
            std::string content = Application::GeneratedResourcePath() + "/../content/AOS/1/";
            for (const char* name : {"atlas", "object", "scripts", "bg", "cutscene", "imagechoice"})
                BundleManager::Instance()->HoldBundle(AssetBundle::FromFile(name, content + name, nullptr));
            TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
            return;
        }
        ResourceManager::Instance()->Initialization("Pre/", true);
        // 8 x 8 pixels are enough for a plain colour.
        auto solid = [](uint32_t rgb) { return Png(8, 8, [=](int, int) { return Rgba(rgb); }); };
        Hold("bg", {{"Pre/Textures/BG/ROOF.png", NightStreetPng()},
                    {"Pre/Textures/BG/BLACK.png", solid(0x000000)},
                    {"Pre/Textures/BG/WHITE.png", solid(0xFFFFFF)},
                    {"Pre/Textures/BG/RECALL.png", solid(0xC8B89A)},
                    {"Pre/Textures/BG/Highlighting.png", solid(0xFFF4D0)}});
        auto atlas = CharacterAtlas("3", 300, 620, 0x4A4F7A);
        // merge() keeps the existing entry when keys clash, but the character code is part of each
        // key, so both sets go in whole.
        atlas.merge(CharacterAtlas("1", 200, 290, 0x8A3B55));
        Hold("atlas", atlas);
        // The three pictures differ in size and pattern: 12 is split down the middle, 13 is plain,
        // and 905 is a gradient of the full 720 x 1280 screen.
        Hold("cutscene", {{"Pre/Textures/CutScene/12.png", Png(600, 400, [](int x, int) { return Rgba(x < 300 ? 0x2C2F50 : 0xB23A48); })},
                          {"Pre/Textures/CutScene/13.png", Png(500, 300, [](int, int) { return Rgba(0x3A3E66); })},
                          {"Pre/Textures/CutScene/905.png", Png(720, 1280, [](int, int y) { return Mix(Rgba(0x1B1D33), Rgba(0xE9A23B), y / 1280.0f); })}});
        // The two positions are written in different forms, an array for 1 and an object with x
        // and y for 3.
        Hold("object", {{"Pre/Object/CharacterConstants.asset",
                         R"({"m_ListOfFacePos":[{"CODE":1,"POS":[0,200]},{"CODE":3,"POS":{"x":0,"y":520}}]})"}});
        Hold("scripts", {{"Pre/Scripts/Korean/STRING_SERVER.json",
                          R"([{"INDEX":1,"STRING":"서윤"},{"INDEX":3,"STRING":"한 형사"},{"INDEX":4,"STRING":"관리인"},
                              {"INDEX":51014,"STRING":"이야기를 포기하고 로비로 돌아갈까요?"}])"}});
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
    }
    // Only hands over the data; the test starts the episode itself with d->Play().
    void Load(const char* episode, const char* texts) {
        d->SetEpisodeData(RecordListFromText<EPISODE_DATA>(episode), RecordListFromText<VN_SCRIPT_DATA>(texts));
    }
    // Hands a line to the talk box as the player does.
    void Say(const std::string& text, float speed = 0, int charCode = 3, int box = 3, const std::string& voice = "") {
        // Only the speaker's code is set, so the call asks for no standing figure or particular
        // face.
        VN_CHARACTER_DATA c;
        c.CHAR_CODE = charCode;
        VN_TALKBOX_DATA t;
        t.SCRIPT = text;
        t.TEXT_SPEED = speed;
        t.TEXT_BOX = box;
        t.VOICE = voice;
        talk->EnableDirection = true;
        // The callback captures the fixture and counts in talkDone, which lets a test see whether,
        // and how often, the talk box reported back.
        talk->UpdateUI(c, t, [this] { ++talkDone; });
    }
    // A tap where no widget takes it (the middle of the screen, above the talk box).
    void Tap(Vector2 world = {0, 200}) {
        input.Tap(Engine::Get().WorldToScreen(world));
        Frames(2);
    }
    // Runs `seconds` of frames of `dt`.
    void Run(float seconds, float dt = 1 / 60.f) {
        // The small margin stops rounding in the summed t from adding a frame at the end. A part
        // step still runs in full: 1 second at dt = 0.3 takes 4 frames, or 1.2 seconds. dt must be
        // above 0 or the loop would not end.
        for (float t = 0; t < seconds - 1e-5f; t += dt) Frames(1, dt);
    }

    // Set by a derived fixture's constructor: the built sample content's packages instead of
    // the stand-ins (a test then skips when they are not built).
    bool useSampleArt = false;
    ScriptedInput input;
    Node* camera = nullptr;
    // This and the pointers below are borrowed from the scene and set in SetUp(); the fixture does
    // not delete them.
    StoryTestDirector* d = nullptr;
    StubSelect* select = nullptr;
    UIBackground* bg = nullptr;
    UICharacter* character = nullptr;
    UICutScene* cut = nullptr;
    UIScript* talk = nullptr;
    UIScriptOption* option = nullptr;
    int talkDone = 0;
};

}  // namespace story_test
