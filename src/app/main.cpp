// The client: opens the portrait window (or draws headless) and runs the start scene.
// `nightmark --help` lists the options (app/CommandLine.cpp).
#include "app/CommandLine.h"
#include "app/CompositionRoot.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "GameServer.h"
#include "core/DeploymentSettings.h"
#include "engine/Preferences.h"
#include "platform/PlatformServices.h"
#include "platform/StandInSigner.h"
#include "story/ScriptAutomation.h"
#include "StoryPreview.h"
#include "screens/Initialization.h"
#include "engine/Random.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Font.h"
#include "engine/render/SDLInputSource.h"
#include "engine/render/SDLRenderer.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <time.h>

namespace {
constexpr double kLEAVE_SECONDS = 5;  // how long closing the game waits for its last saves

// The window's events, with scripted input laid over them when a script drives the window.
class CombinedInput final : public InputSource {
public:
    CombinedInput(InputSource* window, InputSource* script) : m_Window(window), m_Script(script) {}
    void Poll(InputFrame& f) override {
        if (m_Window) m_Window->Poll(f);
        if (m_Script) m_Script->Poll(f);
    }

private:
    InputSource* m_Window;
    InputSource* m_Script;
};

// Start-up phases on stderr: wall and CPU time (all threads, the embedded server's too) since
// the process began and since the last phase.
class PhaseLog {
public:
    explicit PhaseLog(bool on) : m_bOn(on), m_Start(std::chrono::steady_clock::now()), m_dStartCpu(Cpu()) {}
    void Mark(const std::string& phase) {
        if (!m_bOn) return;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count(), cpu = Cpu() - m_dStartCpu;
        std::fprintf(stderr, "timing: %-28s wall %7.1f ms (+%6.1f)  cpu %7.1f ms (+%6.1f)\n", phase.c_str(), wall * 1000, (wall - m_dWall) * 1000, cpu * 1000,
                     (cpu - m_dCpu) * 1000);
        m_dWall = wall;
        m_dCpu = cpu;
    }
    bool On() const { return m_bOn; }

private:
    static double Cpu() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    bool m_bOn;
    std::chrono::steady_clock::time_point m_Start;
    double m_dStartCpu, m_dWall = 0, m_dCpu = 0;
};

std::string TopLayerName() {
    if (!GameManager::HasInstance()) return {};
    ZpLayer* top = GameManager::Instance()->GetTopLayer();
    return top ? std::string(top->GetTypeName()) : std::string();
}
}  // namespace

int main(int argc, char** argv) {
    ClientOptions o;
    if (std::optional<int> exit = ParseCommandLine(argc, argv, o)) return *exit;

    PhaseLog timings(o.logTimings);
    std::string dataDir = o.dataDir.empty() ? Application::DefaultDataDir() : o.dataDir;
    Application::Configure(dataDir, o.resources.empty() ? Application::DefaultResourceDir() : o.resources, "");
    Preferences::Open(FileUtil::Join(dataDir, "preferences.json"));
    if (!o.font.empty()) Font::SetFontPath(o.font);
    Random::Seed(o.headless ? 1 : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

    // Deployment settings; without a server address the embedded server plays the game server,
    // the account service and the content server on a loopback port.
    DeploymentSettings::Load(o.settings.empty() ? FileUtil::Join(dataDir, "settings.json") : o.settings);
    DeploymentSettings& deploy = DeploymentSettings::Current();
    if (!o.server.empty()) deploy.GAME_SERVER_URL = o.server;
    std::unique_ptr<GameServer> embedded;
    std::pair<std::string, std::string> standInKeys{deploy.STAND_IN_STORE_KEY, deploy.STAND_IN_CALLBACK_KEY};
    if (deploy.GAME_SERVER_URL.empty()) {
        GameServerOptions so;
        so.dataDir = FileUtil::Join(dataDir, "server");
        so.contentRoot = o.contentRoot.empty() ? std::string(NM_CONTENT_DIR) : o.contentRoot;
        // The stand-in store and ad networks of this run share their keys with the embedded server.
        so.storeKey = StandInSigner::NewTransactionHex();
        so.callbackKey = StandInSigner::NewTransactionHex();
        standInKeys = {so.storeKey, so.callbackKey};
        embedded = std::make_unique<GameServer>(so);
        std::string why;
        if (!embedded->Start(&why)) {
            std::fprintf(stderr, "nightmark: the embedded server did not start: %s\n", why.c_str());
            return 1;
        }
        deploy.GAME_SERVER_URL = "http://127.0.0.1:" + std::to_string(embedded->Port());
    }
    timings.Mark(embedded ? "embedded server started" : "settings read");
    CompositionRoot::Build({deploy.AuthBase(), deploy.INSTALLED_APPS, {}, standInKeys.first, standInKeys.second, deploy.STAND_IN_STORE_PRICES},
                           deploy.AD_SIMULATION, deploy.GameAddress(), deploy.ContentAddress());

    Engine& engine = Engine::Get();
    engine.UseManualClock(o.headless);
    if (o.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDLRenderer renderer;
    if (!renderer.Open({o.headless, o.windowScale, "Nightmark"})) return 1;
    engine.SetRenderer(&renderer);
    AudioDevice::Open(o.silent || o.headless);
    timings.Mark("renderer and sound open");

    SDLInputSource windowInput(static_cast<int>(engine.ScreenSize().y));
    ScriptedInput scripted;
    InputScript script(scripted, {TopLayerName, [&](const std::string& name) {
                                      if (renderer.FramesDrawn() == 0) renderer.Render();
                                      std::string dir = o.screenshotDir.empty() ? std::string(".") : o.screenshotDir;
                                      FileUtil::MakeDirs(dir);
                                      return renderer.SaveScreenshot(FileUtil::Join(dir, name + ".png"));
                                  },
                                  [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }});
    script.SetStoryHooks(ScriptAutomation::Hooks());
    bool hasScript = !o.inputScript.empty();
    if (hasScript && !script.LoadFile(o.inputScript)) {
        std::fprintf(stderr, "nightmark: %s\n", script.Error().c_str());
        return 2;
    }
    std::unique_ptr<StoryPreview> preview;
    if (!o.play.empty()) {
        std::string error;
        auto place = StoryPreview::ParsePlace(o.play, error);
        if (!place) {
            std::fprintf(stderr, "nightmark: --play: %s\nRun with --help for more information.\n", error.c_str());
            return 2;
        }
        place->source = o.story;
        place->watch = o.watch;
        preview = std::make_unique<StoryPreview>(*place, scripted);
    }
    CombinedInput input(o.headless ? nullptr : &windowInput, hasScript || o.headless || preview ? &scripted : nullptr);
    engine.SetInputSource(&input);
    if (!o.headless) CompositionRoot::InstallTextInput();

    if (!CompositionRoot::StartScene()) return 1;

    timings.Mark("start scene built");
    std::string shownTop;  // for the timings: each new top layer is a phase

    long frame = 0;
    long limit = o.frames.value_or(o.headless && !hasScript && !preview ? 600 : -1);
    auto last = std::chrono::steady_clock::now();
    int rc = 0;
    while (!engine.QuitRequested()) {
        if (limit >= 0 && frame >= limit) {
            if (hasScript) {
                std::fprintf(stderr, "nightmark: the input script did not finish within %ld frames\n", limit);
                rc = 1;
            }
            break;
        }
        float dt = o.dt;
        if (!o.headless) {
            auto now = std::chrono::steady_clock::now();
            dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        if (preview) {
            preview->Update();
            if (preview->Failed()) {
                std::fprintf(stderr, "nightmark: %s\n", preview->Error().c_str());
                rc = 1;
                break;
            }
        }
        if (hasScript) {
            InputScript::Status s = script.Step(dt);
            if (s == InputScript::Status::Failed) {
                std::fprintf(stderr, "nightmark: %s\n", script.Error().c_str());
                rc = 1;
                break;
            }
            if (s == InputScript::Status::Quit || (s == InputScript::Status::Done && o.headless)) break;
        }
        // Headless there is no window to read events from, but SIGTERM still arrives as SDL's quit.
        if (o.headless && SDL_QuitRequested()) engine.RequestQuit();
        engine.Tick(dt);
        ++frame;
        if (timings.On())
            if (std::string top = TopLayerName(); top != shownTop) {
                timings.Mark("frame " + std::to_string(frame) + ": " + (top.empty() ? std::string("no layer") : top));
                shownTop = top;
            }
        if (!o.headless && !engine.QuitRequested()) {
            // Without vsync (software renderer) hold the frame to the target rate.
            float budget = 1.0f / static_cast<float>(std::max(1, engine.TargetFrameRate));
            float spent = std::chrono::duration<float>(std::chrono::steady_clock::now() - last).count();
            // Nothing moved: sleep until the next input or routine timer. Frame-counted work
            // still gets a tick at least every 0.1 s, the longest frame time the game takes.
            double idle = engine.LastFrameDrawn() ? 0 : std::min(0.1, engine.SecondsToNextRoutine());
            if (idle > budget) SDL_WaitEventTimeout(nullptr, static_cast<int>((idle - spent) * 1000));
            else if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
        }
    }
    // Every way out ends here (the window closed, SIGTERM, the quit popup, the script's end).
    timings.Mark("quit asked");
    if (!Initialization::Leave(o.dt, kLEAVE_SECONDS)) Log::Warning("main", "the game server did not answer the last saves in time");
    timings.Mark("last saves answered");
    engine.Reset();
    PlatformServices::Reset();
    timings.Mark("game torn down");
    if (embedded) embedded->Stop();
    timings.Mark("embedded server stopped");
    AudioDevice::Close();
    timings.Mark("sound closed");
    Font::Shutdown();
    engine.SetRenderer(nullptr);
    renderer.Close();
    SDL_Quit();
    timings.Mark("window closed");
    return rc;
}
