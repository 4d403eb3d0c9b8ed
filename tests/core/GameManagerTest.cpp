/*
 * Drives the layer registry through pushes, hides, pops and clears, and checks the clocks, the
 * screen ratio and the touch feedback kept by the same manager. Small test layers write what
 * reaches them to one shared log, and the tests compare that log and the recorded top-layer
 * changes with exact sequences, so order counts as much as content. The fixture gives each test a
 * tagged root node and an empty log. Node destruction, scripted input and time move on when a test
 * runs frames or advances the engine, so checks that depend on them follow such a step.
 */
#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIPanel.h"
#include "support/GameFixture.h"

namespace {
// Global because the layers are built from templates and have no link to the fixture. It outlives
// a single test, so SetUp empties it.
std::vector<std::string> g_Log;

// Its notification names overlap with those of TestLayerB in Close alone, which lets the tests
// tell matching by name from matching by type or number: Close is the second member here and the
// first one there.
class TestLayerA : public ZpLayer {
    NM_TYPE(TestLayerA)
public:
    NM_NESTED_ENUM(kNOTIFY, Refresh, Close)
    int m_nInit = 0;
    void Initialization() override {
        ZpLayer::Initialization();
        EscapeEvent = true;
        ++m_nInit;
    }
    void Notify(const EnumValue& v) override {
        // The result is empty when the value's name is no member of this class's enumeration. That
        // case is logged too, so a test can see that the call arrived and was not understood.
        auto n = ExtensionManager::Parse<kNOTIFY>(v);
        g_Log.push_back(n ? "A:" + EnumName(*n) : "A:ignored " + v.name);
    }
    void OnEscapeEvent() override { g_Log.push_back("A:back"); }
};
NM_REGISTER_COMPONENT(TestLayerA);

class TestLayerB : public ZpLayer {
    NM_TYPE(TestLayerB)
public:
    NM_NESTED_ENUM(kNOTIFY, Close)
    void Initialization() override {
        ZpLayer::Initialization();
        EscapeEvent = true;
    }
    void Notify(const EnumValue& v) override {
        // Unlike TestLayerA, a name that does not parse leaves no trace in the log.
        if (ExtensionManager::Parse<kNOTIFY>(v)) g_Log.push_back("B:" + v.name);
    }
    void OnEscapeEvent() override { g_Log.push_back("B:back"); }
};
NM_REGISTER_COMPONENT(TestLayerB);

// A busy overlay: on top of everything but never wants the back key.
class TestOverlay : public ZpLayer {
    NM_TYPE(TestOverlay)
public:
    // EscapeEvent is left unset in this class, so an entry from here would mean that the back key
    // went to a layer that had not asked for it.
    void OnEscapeEvent() override { g_Log.push_back("overlay:back"); }
};
NM_REGISTER_COMPONENT(TestOverlay);

class TestPooledItem : public ZpObject {
    NM_TYPE(TestPooledItem)
public:
    // Counts the calls instead of keeping a flag, so that showing one item twice for a single tap
    // would be noticed.
    int m_nShown = 0;
    void Show() override {
        ZpObject::Show();
        ++m_nShown;
    }
};
NM_REGISTER_COMPONENT(TestPooledItem);

const std::string kA = "Prefabs/UI/Test/UILayerA";
const std::string kB = "Prefabs/UI/Test/UILayerB";
const std::string kOverlay = "Prefabs/UI/Test/UIOverlay";

class GameManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        g_Log.clear();
        Node* root = Node::Create("UI Root");
        root->SetTag("UIRoot");
        gm = GameManager::Instance();
        gm->SetUIRootTag(kTAG::UIRoot);
    }
    // Records each top-layer change by type name, with "null" for no layer left. Call it before
    // the pushes whose changes matter: without a subscriber the manager does not track the top
    // layer.
    void TrackTop() {
        gm->OnChangeTopLayer.Add([this](ZpLayer* top) { tops.push_back(top ? std::string(top->GetTypeName()) : "null"); });
    }
    GameManager* gm = nullptr;
    std::vector<std::string> tops;
};
}  // namespace

TEST_F(GameManagerTest, PushInstantiatesTemplateUnderUIRootAndFindsWidgetsByPath) {
    int created = 0;
    // A callback given before the path runs on creation and receives the layer. One given after
    // the path, as in the Pop test, runs on disposal.
    gm->Push<TestLayerA>([&](TestLayerA* a) {
        ASSERT_NE(a, nullptr);
        ++created;
        EXPECT_EQ(a->m_nInit, 1);  // initialised before the creation callback
        EXPECT_NE(a->GetNode()->Find("Root/Label"), nullptr);
    }, kA);
    EXPECT_EQ(created, 1);
    TestLayerA* a = gm->GetObject<TestLayerA>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNode()->GetParent(), gm->GetUIRoot());
    EXPECT_EQ(a->Depth, 10);  // from the panel
    EXPECT_TRUE(a->TopCheckable);

    // The second push of the class neither instantiates nor calls back.
    gm->Push<TestLayerA>([&](TestLayerA*) { ++created; }, kA);
    gm->Push<TestLayerA>(kA);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(gm->GetUIRoot()->ChildCount(), 1u);
    EXPECT_EQ(gm->GetObject<TestLayerA>(), a);
}

// A failed push must leave neither a key nor a node. The template without a screen is the subtle
// case, as its node has to be removed again.
TEST_F(GameManagerTest, PushOfMissingBrokenOrScreenlessTemplateLeavesRegistryUnchanged) {
    gm->Push<TestLayerA>("Prefabs/UI/Test/Missing");
    gm->Push<TestLayerA>("Prefabs/UI/Test/UIBroken");
    gm->Push<TestLayerA>("Prefabs/UI/Test/UINoScreen");
    EXPECT_FALSE(gm->HasKey<TestLayerA>());
    EXPECT_EQ(gm->GetUIRoot()->ChildCount(), 0u);  // the screenless node is not left behind
}

TEST_F(GameManagerTest, PopRunsDisposeCallbackOnceAndDestroysNodeAtEndOfFrame) {
    int disposed = 0;
    gm->Push<TestLayerA>(kA, [&] { ++disposed; });
    // The Ref turns false once the node is destroyed, so it can be tested after the pop, when a
    // plain pointer would dangle.
    Ref<Node> node(gm->GetObject<TestLayerA>()->GetNode());
    gm->Pop<TestLayerA>();
    gm->Pop<TestLayerA>();  // absent now: ignored
    EXPECT_EQ(disposed, 1);
    EXPECT_FALSE(gm->HasKey<TestLayerA>());
    EXPECT_TRUE(node);
    Frames(1);
    EXPECT_FALSE(node);
}

// Push A gives A, and push B at equal depth gives no event. Hiding A gives B, showing it gives A
// again, popping A gives B and popping B gives null: five entries for six calls.
TEST_F(GameManagerTest, TopLayerRules) {
    TrackTop();
    gm->Push<TestLayerA>(kA);
    gm->Push<TestLayerB>(kB);  // same depth: the earlier one stays top
    EXPECT_TRUE(gm->IsTop<TestLayerA>());
    EXPECT_EQ(tops, std::vector<std::string>{"TestLayerA"});

    gm->Hide<TestLayerA>();
    EXPECT_TRUE(gm->IsTop<TestLayerB>());
    EXPECT_FALSE(gm->IsActive<TestLayerA>());
    gm->Show<TestLayerA>();
    EXPECT_TRUE(gm->IsTop<TestLayerA>());
    gm->Pop<TestLayerA>();
    gm->Pop<TestLayerB>();
    EXPECT_EQ(gm->GetTopLayer(), nullptr);
    EXPECT_EQ(tops, (std::vector<std::string>{"TestLayerA", "TestLayerB", "TestLayerA", "TestLayerB", "null"}));
}

TEST_F(GameManagerTest, WithoutSubscriberTopLayerIsNotTracked) {
    gm->Push<TestLayerA>(kA);
    TrackTop();
    gm->CheckTopLayer();  // the earlier push never stored a top layer
    // The first check finds A as a change from nothing and reports it. The second finds the same
    // layer and stays silent.
    EXPECT_EQ(tops, std::vector<std::string>{"TestLayerA"});
    gm->CheckTopLayer();
    EXPECT_EQ(tops.size(), 1u);
}

TEST_F(GameManagerTest, BackKeyGoesOnlyToDeepestLayerThatWantsIt) {
    ScriptedInput input;
    Engine::Get().SetInputSource(&input);
    gm->Push<TestLayerA>(kA);
    gm->Push<TestLayerB>(kB);
    gm->Push<TestOverlay>(kOverlay);
    EXPECT_TRUE(gm->IsTop<TestOverlay>());
    // Lifts B above A, whose panel gives it depth 10. The overlay is still the top layer, so being
    // on top and receiving the back key are separate questions.
    gm->GetObject<TestLayerB>()->Depth = 20;
    input.Back();
    Frames(1);
    EXPECT_EQ(g_Log, std::vector<std::string>{"B:back"});
    g_Log.clear();
    gm->Hide<TestLayerB>();
    input.Back();
    Frames(1);
    EXPECT_EQ(g_Log, std::vector<std::string>{"A:back"});
    // The engine holds the address of a local object, so it has to let go before the test returns.
    Engine::Get().SetInputSource(nullptr);
}

TEST_F(GameManagerTest, NotificationsMatchByMemberName) {
    gm->Push<TestLayerA>(kA);
    gm->Push<TestLayerB>(kB);
    gm->Notify<TestLayerA>(TestLayerB::kNOTIFY::Close);  // another class's enumeration
    gm->Notify<TestLayerA>(GameManager::kNOTIFY::PauseSoundEventOnTouch);
    gm->Notify<TestOverlay>(TestLayerA::kNOTIFY::Refresh);  // not registered: nothing
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A:Close", "A:ignored PauseSoundEventOnTouch"}));
    g_Log.clear();
    // Both classes have a Close of their own, so the one value reaches both layers, in the order
    // they were pushed.
    gm->NotifyAll(TestLayerA::kNOTIFY::Close);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A:Close", "B:Close"}));
}

TEST_F(GameManagerTest, ClearDisposesEverythingAndIgnoresPushPopMeanwhile) {
    TrackTop();
    gm->Push<TestLayerA>(kA, [&] {
        // Had this pop worked, "B:disposed" would stand before "A:disposed" in the log compared
        // below.
        gm->Pop<TestLayerB>();   // during Clear: no effect
        gm->Push<TestOverlay>(kOverlay);
        g_Log.push_back("A:disposed");
    });
    gm->Push<TestLayerB>(kB, [] { g_Log.push_back("B:disposed"); });
    // Drops the entry made by the pushes, so that what is left in the list could come from Clear
    // alone.
    tops.clear();
    bool called = false;
    gm->Clear([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A:disposed", "B:disposed"}));
    EXPECT_TRUE(gm->Keys().empty());
    EXPECT_TRUE(tops.empty());  // no top-layer event from Clear
    Frames(1);
    EXPECT_EQ(gm->GetUIRoot()->ChildCount(), 0u);
    gm->Push<TestLayerA>(kA);  // works again afterwards
    EXPECT_TRUE(gm->HasKey<TestLayerA>());
}

TEST_F(GameManagerTest, DestroyedSceneSingletonIsMadeAfresh) {
    PoolManager* first = PoolManager::Instance();
    first->CreateType("TestPooledItem", "Prefabs/UI/Test/TestItem", 1);
    gm->DestroyZpObject(first);
    PoolManager* second = PoolManager::Instance();
    // -1 means there is no such pool, while a pool that has run empty would give 0. Comparing the
    // two pointers would prove little, since a new object may get the old address.
    EXPECT_EQ(second->IdleCount("TestPooledItem"), -1);
}

TEST_F(GameManagerTest, ScreenRatio) {
    struct Case {
        Vector2 screen;
        Vector2 ratio;
    } cases[] = {
        {{1080, 2340}, {1, 1.21875f}},
        {{720, 1280}, {1, 1}},
        {{1536, 2048}, {1.33333f, 1}},      // a tablet: wider than the design
        {{1920, 1080}, {2.66667f, 0.84375f}},  // landscape: both factors as they are
    };
    for (const auto& c : cases) {
        Engine::Get().SetScreenSize(c.screen);
        gm->SetDefaultScreenSize(720, 1280);
        EXPECT_NEAR(gm->Ratio.x, c.ratio.x, 1e-4) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(gm->Ratio.y, c.ratio.y, 1e-4) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(gm->DeviceScreenSize, c.screen);
    }
}

TEST_F(GameManagerTest, TickCountsBackgroundTimePlayTimeDoesNot) {
    std::vector<bool> focus;
    auto id = gm->AddApplicationFocusEvent([&](bool f) { focus.push_back(f); });
    Frames(60);
    Engine::Get().SetApplicationFocus(false);
    Engine::Get().AdvanceRealTime(10);
    Engine::Get().SetApplicationFocus(true);
    Frames(60);
    // One second of frames, ten seconds in the background and one more second of frames make 12.
    // Play time leaves out the ten.
    EXPECT_NEAR(gm->GetTick(), 12.0, 1e-3);
    EXPECT_NEAR(gm->GetPlayTime(), 2.0, 1e-3);
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    gm->RemoveApplicationFocusEvent(id);
    Engine::Get().SetApplicationFocus(false);
    EXPECT_EQ(focus.size(), 2u);
    gm->ClearTick();
    EXPECT_EQ(gm->GetTick(), 0);
}

// The clock behind the current time: a loop that keeps running out of focus (a desktop
// window) counts the gap once, and a second still reads as a second after days of uptime.
TEST_F(GameManagerTest, TickCountsEachSecondOnceAtAnyUptime) {
    struct Case {
        const char* name;
        double uptime;       // seconds out of focus before the measured second
        int unfocusedFrames;  // frames the loop runs out of focus (at 60 per second)
        double expected;
    };
    // Ten seconds of unfocused frames plus the focused second make 11; adding the gap again on
    // return would give 21. The long uptimes test precision: near 604800 a float moves in steps of
    // 1/16, so adding 1/60 to it would change nothing.
    for (Case c : {Case{"a desktop window left for 10 s", 0, 600, 11}, Case{"after 4.5 hours", 16384, 0, 1},
                   Case{"after a week", 604800, 0, 1}}) {
        gm->ClearTick();
        Engine::Get().SetApplicationFocus(false);
        // Passes the whole uptime as one background gap, which spares running millions of frames.
        Engine::Get().AdvanceRealTime(c.uptime);
        Engine::Get().SetApplicationFocus(true);
        const double start = gm->GetTick() - c.uptime;
        EXPECT_NEAR(start, 0, 1e-3) << c.name;
        Engine::Get().SetApplicationFocus(false);
        Frames(c.unfocusedFrames);
        Engine::Get().SetApplicationFocus(true);
        Frames(60);
        EXPECT_NEAR(gm->GetTick() - c.uptime - start, c.expected, 1e-3) << c.name;
    }
}

TEST_F(GameManagerTest, TouchReleaseShowsPooledParticleAtUIPositionAndPlaysSound) {
    Engine::Get().SetScreenSize({1080, 1920});
    gm->SetDefaultScreenSize(720, 1280);
    PoolManager::Instance()->Initialization(kTAG::UIRoot);
    PoolManager::Instance()->Create<TestPooledItem>("Prefabs/UI/Test/TestItem", 1);
    gm->OnParticleEventOnTouch<TestPooledItem>();
    gm->OnSoundEventOnTouch(0.7f, "btn003MenuSelect", std::nullopt);
    std::vector<std::string> played;
    // Records the file name in place of playing it. The hook is static and captures a local by
    // reference, so it has to be reset before the test ends.
    GameManager::s_PlayTouchSound = [&](const SOUND_EVENT_ON_TOUCH& s) { played.push_back(s.FILENAME); };
    ScriptedInput input;
    Engine::Get().SetInputSource(&input);
    input.Tap({1080, 1920});  // top-right corner
    Frames(2);
    ASSERT_EQ(played, std::vector<std::string>{"btn003MenuSelect"});
    auto items = gm->GetUIRoot()->GetComponentsInChildren<TestPooledItem>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->m_nShown, 1);
    // UI positions count from the screen centre in design units. The corner lies 540 and 960
    // pixels from it, and at a scale of 1.5 that makes 360 and 640.
    EXPECT_FLOAT_EQ(items[0]->GetNode()->localPosition.x, 360);
    EXPECT_FLOAT_EQ(items[0]->GetNode()->localPosition.y, 640);

    gm->Notify(GameManager::kNOTIFY::PauseSoundEventOnTouch);
    input.Tap({0, 0});
    Frames(2);
    EXPECT_EQ(played.size(), 1u);
    GameManager::s_PlayTouchSound = nullptr;
    Engine::Get().SetInputSource(nullptr);
}
