// One frame of the client (update + headless software render) for a full screen: the common
// popup with a Korean message, a toast, and a clipped list of 50 labels with colour markup
// that scrolls every frame.
#include "BenchMain.h"
#include "core/Constants.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SDLRenderer.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {
struct Scene {
    SDLRenderer renderer;
    UIScrollView* scroll = nullptr;
    std::vector<UILabel*> labels;

    Scene() {
        Log::SetQuiet(true);
        Engine::Get().Reset();
        Engine::Get().UseManualClock(true);
        Application::Configure("/tmp/nm-bench", NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        renderer.Open({true, 1, "bench"});
        Engine::Get().SetRenderer(&renderer);
        Node* root = Node::Create("UIRoot");
        root->SetTag("UIRoot");
        Node::Create("AudioSourceForEffect")->SetTag("AudioSourceForEffect");
        GameManager::Instance()->SetDefaultScreenSize(720, 1280);
        GameManager::Instance()->SetUIRootTag(kTAG::UIRoot);
        PoolManager::Instance()->Initialization(kTAG::UIRoot);
        TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");

        // The list: a clipped scroll view with a grid of 50 slots (background + label).
        Node* list = Node::Create("List", root);
        auto* panel = list->AddComponent<UIPanel>();
        panel->depth = 10;
        panel->clipping = true;
        panel->clipSize = {680, 1200};
        scroll = list->AddComponent<UIScrollView>();
        Node* gridNode = Node::Create("Grid", list);
        gridNode->localPosition = {0, 560, 0};
        auto* grid = gridNode->AddComponent<UIGrid>();
        grid->cellHeight = 110;
        auto atlas = AtlasData::LoadBuiltIn("UICommon");
        for (int i = 0; i < 50; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "%03d", i);
            Node* slot = Node::Create(name, gridNode);
            auto* bg = slot->AddComponent<UISprite>();
            bg->atlas = atlas;
            bg->spriteName = "panel";
            bg->type = UISprite::Type::Sliced;
            bg->SetDimensions(660, 100);
            Node* l = Node::Create("Label", slot);
            auto* label = l->AddComponent<UILabel>();
            label->depth = 1;
            label->SetText("[E9A23B]" + std::to_string(i + 1) + "번째 단서[-] 비 오는 밤, [B23A48]누군가[-] 문을 두드렸다.");
            labels.push_back(label);
        }
        grid->Reposition();
        scroll->OnCreate();
        scroll->ResetPosition();

        GameManager::Instance()->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        auto* popup = GameManager::Instance()->GetObject<UIBasePopup>();
        popup->UpdateUI(TextManager::Instance()->GetLocalText(40005));
        popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, nullptr);
        PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
        PoolManager::Instance()->Pop<UIToast>()->Show("기록이 저장되었습니다.", 0);
        Engine::Get().Tick(1 / 60.f);  // warm the caches: layouts and label pictures
    }
    ~Scene() {
        Engine::Get().SetRenderer(nullptr);
        Engine::Get().Reset();
    }
};

float g_fDirection = -6;

void Scroll(Scene& s) {
    Vector3 before = s.scroll->GetNode()->localPosition;
    s.scroll->Drag({0, g_fDirection});
    if (s.scroll->GetNode()->localPosition.y == before.y) g_fDirection = -g_fDirection;  // bounce at the ends
}
}  // namespace

static void BM_Frame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        Scroll(scene);
        Engine::Get().Tick(1 / 60.f);
    }
    // $NM_BENCH_SCREENSHOT names a PNG of the last frame, to see what was measured.
    if (const char* shot = std::getenv("NM_BENCH_SCREENSHOT"); shot && *shot) scene.renderer.SaveScreenshot(shot);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The update half alone (no drawing), to tell the two apart.
static void BM_FrameUpdateOnly(benchmark::State& state) {
    Scene scene;
    Engine::Get().SetRenderer(nullptr);
    for (auto _ : state) {
        Scroll(scene);
        Engine::Get().Tick(1 / 60.f);
    }
}
BENCHMARK(BM_FrameUpdateOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with every label's text changed every frame (layout and text drawing each time).
static void BM_FrameWithChangingText(benchmark::State& state) {
    Scene scene;
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (size_t i = 0; i < scene.labels.size(); ++i)
            scene.labels[i]->SetText("[E9A23B]" + std::to_string(n) + "초[-] 지난 뒤, [B23A48]" + std::to_string(i) + "번[-] 방의 불이 꺼졌다.");
        Scroll(scene);
        Engine::Get().Tick(1 / 60.f);
    }
}
BENCHMARK(BM_FrameWithChangingText)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return RunBenchmarks("nightmark_frame_bench", argc, argv); }
