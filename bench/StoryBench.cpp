// Story benchmarks (Google Benchmark):
//   BM_LoadEpisode      load and parse a 2,000-line episode and its text file from a held
//                       Scripts package into the script player's tables;
//   BM_TypingFrame      one frame while a line types over a running background fade: the
//                       frame's updates alone (/0), with the headless render (/1), and for
//                       comparison typing with the render but no fade (/2);
//   BM_FinishLine       a touch that completes a three-line line: the text shown whole and the
//                       end mark placed by measuring it.
#include "BenchMain.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/Constants.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SDLRenderer.h"
#include "engine/ui/Camera.h"
#include "story/UIBackground.h"
#include "story/UICharacter.h"
#include "story/UICutScene.h"
#include "story/UIScript.h"
#include "story/VNScriptManager.h"
#include "story/records/EPISODE_DATA.h"
#include "story/records/SELECT_DATA.h"
#include "support/StartScene.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {
// The director the benchmarks drive: the hooks below do nothing, so no music plays and a finished
// line leads nowhere, and the timings cover the shared tables and event calls rather than a game
// mode's own reactions.
class BenchDirector : public VNScriptManager<BenchDirector, EPISODE_DATA, SELECT_DATA> {
    NM_TYPE(BenchDirector)
public:
    void UpdateApplicationFocus(bool) override {}
    void CheckFollowingData(const EPISODE_DATA&, FollowingLine<EPISODE_DATA>&) override {}
    void FinishEpisode(bool) override {}
    void PlayBGM(const std::string&) override {}
    void PlayEffect(const std::string&) override {}
    void UpdateToNext() override {}
};

// Returns the PNG bytes of a w by h picture in one colour. The picture goes through a temporary
// file named after the process, so two runs at once do not overwrite each other's; it is removed
// once read, and a file that cannot be read gives an empty string. RGBA32 means byte order, so on
// a little-endian machine the number reads as alpha, blue, green, red: 0xff503020 is opaque with
// red 0x20, green 0x30 and blue 0x50.
std::string Png(int w, int h, uint32_t abgr) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, abgr);
    std::string path = (std::filesystem::temp_directory_path() / ("nm-bench-" + std::to_string(::getpid()) + ".png")).string();
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::string png = FileUtil::ReadText(path).value_or("");
    FileUtil::Remove(path);
    return png;
}

// Builds a package in memory and gives it to the bundle manager, so loading from it needs no
// download. The asset keys are full paths and must carry the "Pre/" prefix that MakeScene sets.
void Hold(const std::string& name, const std::map<std::string, std::string>& assets) {
    BundleManager::Instance()->HoldBundle(AssetBundle::FromBytes(name, AssetBundle::Build(assets), nullptr));
}

// A scene like the game's start scene, with the package prefix the loader uses.
void MakeScene() {
    Log::SetQuiet(true);
    // The clock and the sizes are set after the reset and before BuildStartScene, so the scene is
    // built against them and not against what an earlier benchmark left.
    Engine::Get().Reset();
    Engine::Get().UseManualClock(true);
    Engine::Get().SetScreenSize({720, 1280});
    Engine::Get().SetViewSize({720, 1280});
    std::string dataDir = (std::filesystem::temp_directory_path() / ("nm-bench-data-" + std::to_string(::getpid()))).string();
    Application::Configure(dataDir, NM_RESOURCE_DIR, "");
    Resources::ClearCache();
    BuildStartScene();
    GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    // Callers then name assets without the prefix: "Scripts/Episode/EP_101" with ".json" is found
    // under "Pre/Scripts/Episode/EP_101.json".
    ResourceManager::Instance()->Initialization("Pre/", true);
}

// 2,000 lines as an episode file is written: most lines only advance the text; every tenth
// changes the picture, every fifth the speaker, a few carry cut scenes and choices.
std::pair<std::string, std::string> Episode(int lines) {
    Json episode = Json::array(), texts = Json::array();
    const std::string words = "골목 끝의 가로등이 깜빡였다. 나는 [E9A23B]그 사람[-]이 남긴 쪽지를 다시 펼쳐 보았다.";
    // INDEX counts from 1, so the last line's index equals `lines`; BM_LoadEpisode relies on this
    // when it looks up 2000.
    for (int i = 1; i <= lines; ++i) {
        Json line = {{"INDEX", i}, {"SELECT_CODE", i % 200 == 0 ? i / 200 : 0}, {"SCRIPT_TYPE", 0}, {"ESCAPE", i == lines ? 1 : 0},
                     {"BGM", i % 100 == 1 ? "NIGHT" : ""}, {"SOUND", ""}, {"VIB", 0}};
        line["BG"] = {{"BG_IMG", i % 10 == 1 ? "ROOF" : ""}, {"BG_EFFECT", i % 50 == 0 ? 2 : 0}};
        line["TEXT"] = {{"TEXT_SPEED", i % 7 == 0 ? 2 : 0}, {"TEXT_BOX", i % 9 == 0 ? 1 : 3}, {"VOICE", i % 4 == 0 ? "V_" + std::to_string(i) : ""}};
        line["CHARACTER"] = {{"CHAR_STAND", 1}, {"CHAR_CODE", 1 + (i / 5) % 4}, {"CHAR_FACE", 1 + i % 20}};
        line["CUT_SCENE"] = {{"CUT_CHECK", i % 150 == 1 ? 1 : 0}, {"CUT_NAME", i % 150 == 0 ? 900 + i / 150 : 0}, {"CUT_X", 0}, {"CUT_Y", 0}};
        episode.push_back(line);
        // The text entry has the same INDEX as its episode line, which ties the two files
        // together; the number in front makes each script different.
        texts.push_back({{"INDEX", i}, {"SCRIPT", std::to_string(i) + ". " + words}});
    }
    return {episode.dump(), texts.dump()};
}

void BM_LoadEpisode(benchmark::State& state) {
    MakeScene();
    auto [episode, texts] = Episode(2000);
    Hold("scripts", {{"Pre/Scripts/Episode/EP_101.json", episode}, {"Pre/Scripts/Episode/EP_101_TEXT.json", texts}});
    BenchDirector* d = BenchDirector::Instance();
    UtilManager* util = UtilManager::Instance();
    // The package is built and held before the loop, so a pass times finding both files in it,
    // parsing them and filling the tables.
    for (auto _ : state) {
        auto lines = util->ParseToBundleData<EPISODE_DATA>(kBUNDLE::Scripts, "Scripts/Episode/EP_101", ".json");
        auto words = util->ParseToBundleData<VN_SCRIPT_DATA>(kBUNDLE::Scripts, "Scripts/Episode/EP_101_TEXT", ".json");
        d->SetEpisodeData(std::move(lines), std::move(words));
        benchmark::DoNotOptimize(d->GetEpisodeData(2000));
    }
    // Looks up the last line in both tables, so a load that came to nothing is reported as an
    // error and not as a very fast time.
    if (!d->GetEpisodeData(2000) || d->GetScript(2000).empty()) state.SkipWithError("episode did not load");
    state.counters["bytes"] = static_cast<double>(episode.size() + texts.size());
    Engine::Get().Reset();
}
BENCHMARK(BM_LoadEpisode)->Unit(benchmark::kMillisecond);

void BM_TypingFrame(benchmark::State& state) {
    const bool render = state.range(0) != 0, withFade = state.range(0) != 2;
    MakeScene();
    SDLRenderer renderer;
    if (render) {
        if (!renderer.Open({true, 1, "bench"})) {
            state.SkipWithError("no headless renderer");
            return;
        }
        // The engine keeps a pointer to this local renderer, so it has to be detached before the
        // function ends.
        Engine::Get().SetRenderer(&renderer);
    }
    Hold("bg", {{"Pre/Textures/BG/ROOF.png", Png(720, 1280, 0xff503020)}, {"Pre/Textures/BG/BLACK.png", Png(720, 1280, 0xff000000)}});
    BenchDirector* d = BenchDirector::Instance();
    d->OnBackgroundEvent<UIBackground>(Constants::kPREFAB_UI_BACKGROUND, false);
    d->OnCharacterEvent<UICharacter>(Constants::kPREFAB_UI_CHARACTER, false);
    d->OnCutScene<UICutScene>(Constants::kPREFAB_UI_CUT_SCENE, false);
    d->OnTalkEvent<UIScript>(Constants::kPREFAB_UI_SCRIPT, false);
    auto* bg = GameManager::Instance()->GetObject<UIBackground>();
    auto* talk = GameManager::Instance()->GetObject<UIScript>();
    // The cut scene and the character are hidden, leaving the background and the talk box as the
    // views under test.
    GameManager::Instance()->GetObject<UICutScene>()->Hide();
    GameManager::Instance()->GetObject<UICharacter>()->Hide();
    VN_TALKBOX_DATA line;
    line.SCRIPT = "골목 끝의 가로등이 깜빡였다. 나는 [E9A23B]그 사람[-]이 남긴 쪽지를 다시 펼쳐 보았다. 잉크가 번져 있었지만 글씨는 분명했다.";
    line.TEXT_SPEED = 2;
    VN_CHARACTER_DATA speaker{1, 3, 0};
    VN_BG_DATA fade{"ROOF", static_cast<int>(UIBackground::kTYPE::FadeIn)};
    // Restarts whichever part has ended, so that the next frame again has both a fade and a typing
    // line in progress. The two are tested separately because they need not end on the same frame.
    // A cleared EnableDirection is read as the end of the fade, so it is set again before UpdateUI
    // starts a new one.
    auto keepGoing = [&] {
        if (withFade && !bg->EnableDirection) {
            bg->EnableDirection = true;
            bg->UpdateUI(fade, nullptr);  // fades on its own; the text does not wait for it here
        }
        if (!talk->IsTyping()) {
            talk->EnableDirection = true;
            talk->UpdateUI(speaker, line, nullptr);
        }
    };
    // Without the fade the picture is still set once, with effect 0, so that /2 draws a background
    // as /1 does.
    if (!withFade) bg->UpdateUI({"ROOF", 0}, nullptr);
    keepGoing();
    for (auto _ : state) {
        // A fixed step of a sixtieth of a second: each pass advances the game by the same amount,
        // however fast the machine is.
        Engine::Get().Tick(1 / 60.f);
        // Restarting a line or a fade is set-up and not part of a frame, so it stays outside the
        // measured time.
        state.PauseTiming();
        keepGoing();
        state.ResumeTiming();
    }
    if (render) state.counters["frames_drawn"] = renderer.FramesDrawn();
    // Detached while the renderer still exists; it is destroyed when this function returns.
    Engine::Get().SetRenderer(nullptr);
    Engine::Get().Reset();
}
BENCHMARK(BM_TypingFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
void BM_FinishLine(benchmark::State& state) {
    MakeScene();
    BenchDirector* d = BenchDirector::Instance();
    d->OnTalkEvent<UIScript>(Constants::kPREFAB_UI_SCRIPT, false);
    auto* talk = GameManager::Instance()->GetObject<UIScript>();
    VN_TALKBOX_DATA line;
    line.SCRIPT = "골목 끝의 가로등이 깜빡였다. 나는 [E9A23B]그 사람[-]이 남긴 쪽지를 다시 펼쳐 보았다. 잉크가 번져 있었지만 글씨는 "
                  "분명했다. 오늘 밤, 옥상에서.";
    VN_CHARACTER_DATA speaker{1, 3, 0};
    // No Tick runs between UpdateUI and FinishDirection, so the touch finds the line just started
    // and each pass has the same amount of text left to show. Only FinishDirection is timed.
    for (auto _ : state) {
        state.PauseTiming();
        talk->EnableDirection = true;
        talk->UpdateUI(speaker, line, nullptr);
        state.ResumeTiming();
        talk->FinishDirection();
    }
    // Adding 1 turns an index counted from 0 into a number of lines: 2 is reported as 3. It shows
    // whether the text still wraps to the three lines this benchmark is about.
    state.counters["lines"] = talk->TextLine() + 1;
    Engine::Get().Reset();
}
BENCHMARK(BM_FinishLine)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return RunBenchmarks("story_bench", argc, argv); }
