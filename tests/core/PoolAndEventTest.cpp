/*
 * Checks the object pool together with three small time helpers: the event queue, the countdown
 * and the cache of waits. Pooled objects move between the pool's own node, where they lie idle,
 * and the UI root or a given parent while in use. The time checks count frames from a start value
 * taken in the test, so they do not depend on how many frames ran before.
 */
#include "core/EventManager.h"
#include "core/PoolManager.h"
#include "core/TickEvent.h"
#include "core/YieldManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "support/GameFixture.h"

namespace {
class TestSlot : public ZpObject {
    NM_TYPE(TestSlot)
public:
    void DisposeObject() override {
        ZpObject::DisposeObject();
        // Disposing returns the object to its pool and does not destroy it, which is why the tests
        // may go on using the pointer afterwards.
        PoolManager::Instance()->Push<TestSlot>(this);
    }
};
NM_REGISTER_COMPONENT(TestSlot);

class PoolTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Node::Create("UI Root")->SetTag("UIRoot");
        pm = PoolManager::Instance();
        pm->Initialization(kTAG::UIRoot);
    }
    PoolManager* pm = nullptr;
};
}  // namespace

TEST_F(PoolTest, PopFromEmptyPoolGrowsByOneAndPushKeepsIt) {
    pm->Create<TestSlot>("Prefabs/UI/Test/TestSlot", 0);
    EXPECT_TRUE(pm->HasType<TestSlot>());
    TestSlot* s = pm->Pop<TestSlot>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->GetNode()->ActiveSelf());  // the caller shows it
    EXPECT_EQ(s->GetNode()->GetParent(), Engine::Get().FindWithTag("UIRoot"));
    s->DisposeObject();
    EXPECT_EQ(pm->IdleCount("TestSlot"), 1);
    EXPECT_EQ(s->GetNode()->GetParent(), pm->GetNode());
}

TEST_F(PoolTest, IdleInstancesGoOutFirstInFirstOut) {
    pm->Create<TestSlot>("Prefabs/UI/Test/TestSlot", 1);
    TestSlot* idle = pm->Pop<TestSlot>();
    // The pool held one instance, so this second pop has to build another.
    TestSlot* made = pm->Pop<TestSlot>();
    ASSERT_TRUE(idle && made);
    EXPECT_NE(idle, made);
    Node* parent = Node::Create("List");
    // An offset that is not zero, so that the reset on the next pop can be seen.
    made->GetNode()->localPosition = {5, 5, 5};
    pm->Push<TestSlot>(made, idle);
    EXPECT_EQ(pm->Pop<TestSlot>(parent), made);
    EXPECT_EQ(made->GetNode()->GetParent(), parent);
    EXPECT_EQ(made->GetNode()->localPosition, Vector3{});
    EXPECT_EQ(pm->Pop<TestSlot>(), idle);
}

TEST_F(PoolTest, CreateKeepsAnExistingPoolAndClearDropsIt) {
    pm->Create<TestSlot>("Prefabs/UI/Test/TestSlot", 2);
    pm->Create<TestSlot>("Prefabs/UI/Test/TestSlot", 5);
    // The second Create neither adds to the existing pool nor replaces it.
    EXPECT_EQ(pm->IdleCount("TestSlot"), 2);
    TestSlot* out = pm->Pop<TestSlot>();
    pm->Clear<TestSlot>();
    EXPECT_FALSE(pm->HasType<TestSlot>());
    EXPECT_EQ(pm->Pop<TestSlot>(), nullptr);
    // The pointer stays valid because Clear drops the pool but not an instance that is out at the
    // time.
    pm->Push<TestSlot>(out);  // no pool: the object stays where it is
    Frames(1);
    EXPECT_FALSE(out->IsDestroyed());
    EXPECT_EQ(out->GetNode()->GetParent(), Engine::Get().FindWithTag("UIRoot"));
}

TEST_F(PoolTest, PoolWithoutTemplateCannotGrow) {
    pm->Create<TestSlot>("", 3);
    EXPECT_EQ(pm->Pop<TestSlot>(), nullptr);
}

TEST_F(PoolTest, EventManagerRunsOneCallbackEverySecondFrame) {
    std::vector<uint64_t> ranAt;
    uint64_t start = Engine::Get().FrameCount();
    for (int i = 0; i < 3; ++i) EventManager::Instance()->AddEvent([&] { ranAt.push_back(Engine::Get().FrameCount() - start); });
    Frames(8);
    // Three callbacks queued in the same frame are spread out, one every second frame, in the
    // order they were added.
    EXPECT_EQ(ranAt, (std::vector<uint64_t>{2, 4, 6}));
    EventManager::Instance()->AddEvent([&] { ranAt.push_back(99); });
    // Drops the waiting callback. The four frames that follow would be enough for it to run, so a
    // size of 3 shows it is gone.
    EventManager::Instance()->DisposeObject();
    Frames(4);
    EXPECT_EQ(ranAt.size(), 3u);
}

TEST_F(PoolTest, TickEventCountsDownWholeSeconds) {
    auto* tick = Node::Create("tick")->AddComponent<TickEvent>();
    EXPECT_FALSE(tick->IsEnabled());  // no callback yet
    std::vector<std::pair<int, uint64_t>> calls;
    uint64_t start = Engine::Get().FrameCount();
    tick->Play(3, [&](int left) { calls.emplace_back(left, Engine::Get().FrameCount() - start); });
    Frames(200);
    // Play(3) reports 3 at once, in the same frame, and then 2, 1 and 0: four calls for three
    // seconds. The last falls near frame 180, and the component then disables itself.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], std::make_pair(3, uint64_t{0}));
    EXPECT_EQ(calls[1].first, 2);
    EXPECT_EQ(calls[3].first, 0);
    EXPECT_NEAR(static_cast<double>(calls[3].second), 180, 1);
    EXPECT_FALSE(tick->IsEnabled());
    // A long frame still counts at most one second.
    calls.clear();
    tick->Play(2, [&](int left) { calls.emplace_back(left, 0); });
    // A single frame of five seconds takes the count from 2 to 1, not straight to 0.
    Frames(1, 5.0f);
    EXPECT_EQ(calls.back().first, 1);
}

TEST_F(PoolTest, YieldCacheReusesWaitsPerDuration) {
    auto* y = YieldManager::Instance();
    // Keeps the address, since equal addresses show that the wait was reused and not built again.
    const WaitForSeconds* a = &y->GetYield(0.5f);
    EXPECT_EQ(&y->GetYield(0.5f), a);
    y->GetYield(1.0f);
    EXPECT_EQ(y->Count(), 2u);
    y->Clear();
    EXPECT_EQ(y->Count(), 0u);
}
