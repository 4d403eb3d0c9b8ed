/*
 * Checks the components that fit a layout to the screen, and the parent and layer helpers they
 * share. The stretch is applied while the template is instantiated, and its components are gone a
 * frame later. The collider instead keeps following its scroll view from frame to frame.
 */
#include "core/FixedBoxCollider.h"
#include "core/FixedPosition.h"
#include "core/FixedRatio.h"
#include "core/GameManager.h"
#include "engine/Layers.h"
#include "engine/Template.h"
#include "engine/ui/BoxCollider.h"
#include "support/GameFixture.h"

namespace {
class LayoutTest : public GameFixture {};
}  // namespace

TEST_F(LayoutTest, FixedRatioAndPositionStretchOnceThenLeave) {
    Engine::Get().SetScreenSize({1080, 2340});
    GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    Node* root = Template::Instantiate("Prefabs/UI/Test/UIFixed", nullptr);
    ASSERT_NE(root, nullptr);
    Node* s = root->Find("Stretch");
    EXPECT_FLOAT_EQ(s->localScale.x, 2);
    // On a 1080x2340 screen the ratio is 1 across and 1.21875 down, so x keeps its 2, y grows from
    // 3 to 3.65625 and the position from 20 to 24.375.
    EXPECT_FLOAT_EQ(s->localScale.y, 3 * 1.21875f);
    EXPECT_FLOAT_EQ(s->localPosition.y, 20 * 1.21875f);
    EXPECT_FLOAT_EQ(s->localPosition.z, 0);
    Frames(1);
    EXPECT_EQ(s->GetComponent<FixedRatio>(), nullptr);
    EXPECT_EQ(s->GetComponent<FixedPosition>(), nullptr);
}

TEST_F(LayoutTest, FixedBoxColliderHoldsTouchAreaWhileContentScrolls) {
    Node* root = Template::Instantiate("Prefabs/UI/Test/UIFixed", nullptr);
    Node* sv = root->Find("ScrollView");
    auto* box = root->Find("ScrollView/Cell")->GetComponent<BoxCollider>();
    Frames(1);
    EXPECT_EQ(box->center, Vector3{});  // unchanged until the view moves
    sv->localPosition = {0, 300, 0};
    Frames(1);
    EXPECT_EQ(box->center, (Vector3{0, -200, 0}));
    EXPECT_TRUE(box->Contains({0, 100}));  // the same screen spot as before the scroll
}

TEST_F(LayoutTest, ZpObjectParentTagAndLayer) {
    Node* target = Node::Create("Target");
    target->SetTag("UIRoot");
    Node* n = Node::Create("Obj");
    Node* child = Node::Create("Child", n);
    // Serves here as a ready component with the helpers under test; its collider work plays no
    // part.
    auto* obj = n->AddComponent<FixedBoxCollider>();
    n->localPosition = {1, 2, 3};
    obj->SetParent(std::string_view("UIRoot"), true);
    EXPECT_EQ(n->GetParent(), target);
    EXPECT_EQ(n->localPosition, Vector3{});
    // A tag that no node carries leaves the parent as it was.
    obj->SetParent(std::string_view("NoSuchTag"), true);
    obj->SetParent(std::string_view(""), true);
    EXPECT_EQ(n->GetParent(), target);
    obj->SetLayer("UI", false);
    EXPECT_EQ(n->GetLayer(), Layers::NameToLayer("UI"));
    EXPECT_EQ(child->GetLayer(), 0);
    // The flag decides whether children follow: with false above, the child stayed on layer 0.
    obj->SetLayer(1, true);
    EXPECT_EQ(child->GetLayer(), 1);
    EXPECT_EQ(obj->CacheGameObject(), n);
    EXPECT_EQ(obj->CacheTransform(), n);
}
