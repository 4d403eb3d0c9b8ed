// The client in the browser: the same start scene as the desktop client, driven by the
// browser's animation frames. The page (index.html) mounts the data folder and waits for its
// first sync before main runs. The game server is the page's own origin.
#include "app/CompositionRoot.h"
#include "core/DeploymentSettings.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Font.h"
#include "engine/render/SDLInputSource.h"
#include "engine/render/SDLRenderer.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIWidget.h"

#include <SDL2/SDL.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {
struct Running {
    SDLRenderer renderer;
    std::unique_ptr<SDLInputSource> input;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

std::string PageString(const char* js) {
    const char* s = emscripten_run_script_string(js);
    return s ? s : "";
}

void Frame(void* arg) {
    auto* r = static_cast<Running*>(arg);
    auto now = std::chrono::steady_clock::now();
    float dt = std::min(0.1f, std::chrono::duration<float>(now - r->last).count());
    r->last = now;
    Engine::Get().Tick(dt);
}
}  // namespace

// The browser's back gesture reaches the game as its back key (the page calls this).
extern "C" EMSCRIPTEN_KEEPALIVE void nm_web_back() {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_ESCAPE;
    ev.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&ev);
}

// A hidden page (another app in front, the screen locked) is the desktop window's focus loss:
// the story pauses and what it keeps is saved while the page may still write. The browser stops
// the animation frames of a hidden page, so the page calls this at once instead of leaving an
// event for a frame that will not come.
extern "C" EMSCRIPTEN_KEEPALIVE void nm_web_focus(int focus) {
    Engine& engine = Engine::Get();
    if (engine.HasFocus() != (focus != 0)) engine.SetApplicationFocus(focus != 0);
}

// Automation for the browser test: the top layer's class, and where on the canvas (pixels from
// the top left) a tap on a node by path lands; "" when no active node has that path.
extern "C" EMSCRIPTEN_KEEPALIVE const char* nm_web_top_layer() {
    static std::string name;
    ZpLayer* top = GameManager::HasInstance() ? GameManager::Instance()->GetTopLayer() : nullptr;
    name = top ? std::string(top->GetTypeName()) : std::string();
    return name.c_str();
}

// The value of the progress bar at a node's path, "" when no active node there has one.
extern "C" EMSCRIPTEN_KEEPALIVE const char* nm_web_progress(const char* path) {
    static std::string out;
    out.clear();
    Node* n = InputScript::FindPath(path ? path : "");
    UIProgressBar* bar = n && n->ActiveInHierarchy() ? n->GetComponent<UIProgressBar>() : nullptr;
    if (bar) out = std::to_string(bar->GetValue());
    return out.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE int nm_web_has_focus() { return Engine::Get().HasFocus() ? 1 : 0; }

extern "C" EMSCRIPTEN_KEEPALIVE const char* nm_web_tap_point(const char* path) {
    static std::string out;
    out.clear();
    Node* n = InputScript::FindPath(path ? path : "");
    if (!n) return out.c_str();
    Vector3 p = n->WorldPosition();
    Vector3 s = n->WorldScale();
    Vector2 at{p.x, p.y};
    if (auto* c = n->GetComponent<BoxCollider>()) at = {p.x + c->center.x * s.x, p.y + c->center.y * s.y};
    else if (auto* w = n->GetComponent<UIWidget>()) {
        Rect r = w->WorldRect();
        at = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    Vector2 screen = Engine::Get().WorldToScreen(at);
    out = std::to_string(screen.x) + " " + std::to_string(Engine::Get().ScreenSize().y - screen.y);
    return out.c_str();
}

int main() {
    const std::string dataDir = "/data";
    Application::Configure(dataDir, "/resources", "");
    Application::SetGeneratedResourcePath("/generated");
    Preferences::Open(FileUtil::Join(dataDir, "preferences.json"));
    Font::SetFontPath("/fonts/NanumGothic.ttf");
    Random::Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

    DeploymentSettings::Load(FileUtil::Join(dataDir, "settings.json"));
    DeploymentSettings& deploy = DeploymentSettings::Current();
    if (deploy.GAME_SERVER_URL.empty()) deploy.GAME_SERVER_URL = PageString("Module.nmServer || window.location.origin");
    std::string base = deploy.GAME_SERVER_URL;
    while (!base.empty() && base.back() == '/') base.pop_back();
    CompositionRoot::Build({deploy.AUTH_SERVER_URL.empty() ? base : deploy.AUTH_SERVER_URL, deploy.INSTALLED_APPS, {}}, deploy.AD_SIMULATION,
                           base + "/game", deploy.CONTENT_SERVER_URL.empty() ? base + "/content" : deploy.CONTENT_SERVER_URL);

    // Keys only while the game has the focus, so the page's own fields keep theirs.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    Engine& engine = Engine::Get();
    // Lives as long as the page: the main loop never returns to main.
    auto* running = new Running;
    // One canvas pixel per device pixel, so text is drawn sharp at the phone's pixel ratio (a
    // 390 x 844 phone at 3 shows 1170 x 2080). The cap only stops a large desktop screen at a
    // high ratio from asking for a canvas beyond what a phone ever draws.
    float scale = static_cast<float>(emscripten_run_script_int("Module.nmCanvasScale ? Math.round(Module.nmCanvasScale() * 1000) : 1000")) / 1000.0f;
    if (!running->renderer.Open({false, std::clamp(scale, 0.5f, 3.0f), "Nightmark"})) return 1;
    engine.SetRenderer(&running->renderer);
    AudioDevice::Open(false);
    running->input = std::make_unique<SDLInputSource>(static_cast<int>(engine.ScreenSize().y));
    engine.SetInputSource(running->input.get());
    CompositionRoot::InstallTextInput();
    if (!CompositionRoot::StartScene()) return 1;
    EM_ASM(if (Module.nmStarted) Module.nmStarted(););
    emscripten_set_main_loop_arg(&Frame, running, 0, 1);
    return 0;
}
