/*
 * Drives the engine singleton by hand, one Tick per frame, and checks what its nodes, components
 * and routines have done by then. Tracer components write their callbacks into one shared trace,
 * so a test makes its nodes, clears the trace, ticks and compares what is left. Routines are
 * followed the same way, through counters and logs that the test owns and the routine writes to.
 * The fixture resets the engine around each of its tests, because nodes, routines and focus calls
 * all go through that one instance. Events and the seeded random numbers are checked at the end
 * without the engine.
 */
#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Node.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
// Entries read as the callback and then the label, in the order the engine made the calls. Tests
// that compare the whole vector clear it after Make, or the create entries would come first.
std::vector<std::string> g_Trace;

class Tracer : public Component {
    NM_TYPE(Tracer)
public:
    std::string label;
    void OnCreate() override { g_Trace.push_back("create " + label); }
    void Update(float) override { g_Trace.push_back("update " + label); }
    void OnDestroy() override { g_Trace.push_back("destroy " + label); }
    void OnApplicationFocus(bool f) override { g_Trace.push_back(std::string("focus ") + (f ? "on " : "off ") + label); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the clear, so whatever leftover tracers might write while it runs
        // is dropped too.
        Engine::Get().Reset();
        g_Trace.clear();
    }
    void TearDown() override { Engine::Get().Reset(); }
    Tracer* Make(const std::string& label, Node* parent = nullptr) {
        Node* n = Node::Create(label, parent);
        auto* t = n->AddComponent<Tracer>();
        // The label arrives after AddComponent, and OnCreate has run by then, so a create entry
        // has an empty label. Only later callbacks can be told apart by name.
        t->label = label;
        return t;
    }
};
}  // namespace

TEST_F(EngineTest, UpdatesRunInCreationOrderOnlyWhileEnabledAndActive) {
    Tracer* a = Make("a");
    Tracer* b = Make("b");
    Tracer* c = Make("c", b->GetNode());
    g_Trace.clear();
    Engine::Get().Tick(1 / 60.f);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"update a", "update b", "update c"}));
    g_Trace.clear();
    // Two ways to fall silent: a is switched off as a component while its node stays active,
    // whereas b and c stay enabled under an inactive node.
    a->SetEnabled(false);
    b->GetNode()->SetActive(false);  // takes its child along
    Engine::Get().Tick(1 / 60.f);
    EXPECT_TRUE(g_Trace.empty());
    (void)c;
}

TEST_F(EngineTest, RefReadsNullAfterDeferredDestroyAtEndOfFrame) {
    Tracer* a = Make("a");
    Make("child", a->GetNode());
    Ref<Tracer> ref(a);
    Ref<Node> node(a->GetNode());
    // Destroy on a node only marks it; the node, its child and their components go at the end of
    // the next Tick, and each Ref then reads null by itself.
    Engine::Get().Destroy(a->GetNode());
    EXPECT_TRUE(ref);  // still there during the frame
    Engine::Get().Tick(1 / 60.f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(node);
    EXPECT_NE(std::find(g_Trace.begin(), g_Trace.end(), "destroy child"), g_Trace.end());
    EXPECT_TRUE(Engine::Get().Roots().empty());
}

TEST_F(EngineTest, DestroyImmediateOfComponentLeavesNode) {
    Tracer* a = Make("a");
    Node* n = a->GetNode();
    Ref<Tracer> ref(a);
    // Unlike Destroy, this takes effect before the call returns, so no Tick is needed, and the
    // node stays on as a root without its component.
    Engine::Get().DestroyImmediate(a);
    EXPECT_FALSE(ref);
    EXPECT_EQ(n->GetComponent<Tracer>(), nullptr);
    EXPECT_EQ(Engine::Get().Roots().size(), 1u);
}

TEST_F(EngineTest, ParentingFindAndWorldTransform) {
    Node* root = Node::Create("root");
    Node* a = Node::Create("a", root);
    Node* b = Node::Create("b", a);
    root->localPosition = {10, 20, 0};
    root->localScale = {2, 2, 1};
    b->localPosition = {1, 1, 0};
    EXPECT_EQ(root->Find("a/b"), b);
    EXPECT_EQ(root->Find("a/x"), nullptr);
    // The parent's scale applies to the child's offset before its position is added: x is 10 + 2 *
    // 1 = 12 and y is 20 + 2 * 1 = 22. Node a lies between them at its defaults and changes
    // nothing.
    EXPECT_FLOAT_EQ(b->WorldPosition().x, 12);
    EXPECT_FLOAT_EQ(b->WorldPosition().y, 22);
    // With true the node keeps its place in the world, so without a parent its local x becomes the
    // old world x, 12. It now counts as a second root.
    b->SetParent(nullptr, true);
    EXPECT_FLOAT_EQ(b->localPosition.x, 12);
    EXPECT_EQ(Engine::Get().Roots().size(), 2u);
    root->SetParent(a);  // cannot move under its own child
    EXPECT_EQ(root->GetParent(), nullptr);
    b->SetTag("Tagged");
    EXPECT_EQ(Engine::Get().FindWithTag("Tagged"), b);
}

TEST_F(EngineTest, FocusReachesEveryComponent) {
    Make("a");
    Make("b");
    g_Trace.clear();
    Engine::Get().SetApplicationFocus(false);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"focus off a", "focus off b"}));
}

namespace {
// Counts once at the start, once a frame later and once after the timer, so the count tells which
// wait it is in. It writes through the pointers on each resume, so they must stay valid while
// frames are ticked.
Routine Counter(int* frames, float wait, bool* done) {
    ++*frames;
    co_await NextFrame{};
    ++*frames;
    co_await WaitForSeconds{wait};
    ++*frames;
    *done = true;
}
Routine Outer(std::vector<int>* log, bool* flag) {
    log->push_back(1);
    co_await WaitUntil{[flag] { return *flag; }};
    log->push_back(2);
    bool d = false;
    int n = 0;
    co_await Counter(&n, 0, &d);
    // A -3 in the log would mean the outer routine went on before the nested one had finished.
    log->push_back(d ? 3 : -3);
}
}  // namespace

TEST_F(EngineTest, RoutinesStepOncePerFrame) {
    Tracer* t = Make("t");
    int frames = 0;
    bool done = false;
    t->StartRoutine(Counter(&frames, 0.05f, &done));
    EXPECT_EQ(frames, 1);  // runs to its first wait at once
    Engine::Get().Tick(1 / 60.f);
    EXPECT_EQ(frames, 2);
    // The first tick ended the frame wait and began the 0.05 s timer. These two bring it to 2/60 =
    // 0.033 s, and the next one reaches 3/60 = 0.05 s.
    Engine::Get().Tick(1 / 60.f);
    Engine::Get().Tick(1 / 60.f);
    EXPECT_FALSE(done);  // 2/60 s < 0.05 s since the wait began
    Engine::Get().Tick(1 / 60.f);
    EXPECT_TRUE(done);
    Engine::Get().Tick(1 / 60.f);
    EXPECT_EQ(Engine::Get().RoutineCount(), 0u);
}

TEST_F(EngineTest, NestedRoutinesAndWaitUntil) {
    Tracer* t = Make("t");
    std::vector<int> log;
    bool flag = false;
    t->StartRoutine(Outer(&log, &flag));
    Engine::Get().Tick(1 / 60.f);
    EXPECT_EQ(log, std::vector<int>{1});
    flag = true;
    // Enough frames for the condition to be seen, then the nested routine's frame wait and its
    // zero-second timer, and the return to the outer one.
    for (int i = 0; i < 4; ++i) Engine::Get().Tick(1 / 60.f);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

// The window loop sleeps until the next routine timer: a routine asked every frame (next
// frame, a condition, a nested routine's frame wait) allows no sleep.
TEST_F(EngineTest, SecondsToNextRoutineFollowTheirWaits) {
    EXPECT_EQ(Engine::Get().SecondsToNextRoutine(), std::numeric_limits<double>::infinity());
    Tracer* t = Make("t");
    int frames = 0;
    bool done = false;
    t->StartRoutine(Counter(&frames, 2, &done));
    EXPECT_EQ(Engine::Get().SecondsToNextRoutine(), 0) << "waiting for the next frame";
    // This tick ends the frame wait and starts the timer, so the full 2 s remain; the tick's own
    // 0.5 s is not taken off. The next tick leaves 1.5 s.
    Engine::Get().Tick(0.5f);
    EXPECT_NEAR(Engine::Get().SecondsToNextRoutine(), 2, 1e-6);
    Engine::Get().Tick(0.5f);
    EXPECT_NEAR(Engine::Get().SecondsToNextRoutine(), 1.5, 1e-6);
    int later = 0;
    bool laterDone = false;
    t->StartRoutine(Counter(&later, 0.25f, &laterDone));
    // The second counter now starts its 0.25 s timer while the first still has 1.4 s to go, and
    // the smaller value is the one reported.
    Engine::Get().Tick(0.1f);
    EXPECT_NEAR(Engine::Get().SecondsToNextRoutine(), 0.25, 1e-6) << "the earliest timer";
    std::vector<int> log;
    bool flag = false;
    t->StartRoutine(Outer(&log, &flag));
    EXPECT_EQ(Engine::Get().SecondsToNextRoutine(), 0) << "a condition is asked every frame";
    flag = true;
    Engine::Get().Tick(0.1f);
    EXPECT_EQ(Engine::Get().SecondsToNextRoutine(), 0) << "the nested routine waits for the next frame";
}

TEST_F(EngineTest, RoutinesStopWithTheirComponent) {
    Tracer* t = Make("t");
    int frames = 0;
    bool done = false;
    t->StartRoutine(Counter(&frames, 10, &done));
    // The routine belongs to the component, so it goes with the node. The count stays at 1, as the
    // tick no longer resumes it.
    Engine::Get().DestroyImmediate(t->GetNode());
    Engine::Get().Tick(1 / 60.f);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(Engine::Get().RoutineCount(), 0u);
}

TEST_F(EngineTest, ManualClockAdvancesWithFramesAndBackgroundTime) {
    double start = Engine::Get().RealTime();
    Engine::Get().Tick(0.5f);
    // Adds time without running a frame; together with the tick's own step that makes 0.5 + 10 =
    // 10.5 s, however long the test really takes.
    Engine::Get().AdvanceRealTime(10);
    EXPECT_NEAR(Engine::Get().RealTime() - start, 10.5, 1e-6);
}

TEST(EventTest, UnsubscribeAndRaiseOrder) {
    Event<int> e;
    std::vector<int> got;
    auto a = e.Add([&](int v) { got.push_back(v); });
    e.Add([&](int v) { got.push_back(v * 10); });
    e.Invoke(1);
    // Add returns the token that Remove needs. The first call reaches both handlers in the order
    // they were added, giving 1 and 10; the second reaches only the one left, giving 20.
    e.Remove(a);
    e.Invoke(2);
    EXPECT_EQ(got, (std::vector<int>{1, 10, 20}));
    EXPECT_TRUE(e.HasSubscribers());
}

TEST(RandomTest, SeededSequenceRepeats) {
    Random::Seed(42);
    std::vector<int> a, b;
    for (int i = 0; i < 20; ++i) a.push_back(Random::Range(1, 101));
    Random::Seed(42);
    for (int i = 0; i < 20; ++i) b.push_back(Random::Range(1, 101));
    EXPECT_EQ(a, b);
    for (int v : a) EXPECT_TRUE(v >= 1 && v <= 100);
    // The upper bound is left out, which is why 1 to 101 yields 1 to 100, yet equal bounds return
    // that value.
    EXPECT_EQ(Random::Range(5, 5), 5);
}
