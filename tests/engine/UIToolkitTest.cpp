/*
 * Drives the UI toolkit, the audio source and the JSON readers through the Engine singleton and
 * checks their state after a known number of frames. Input is scripted: a test queues touches,
 * wheel turns or text, then ticks the engine so that the components take them in. Handlers are
 * called by name, and a recorder on the screen node turns those calls into entries in g_Calls, the
 * shared list the tests compare. The fixture resets the engine and clears that list first, so a
 * test starts with no calls recorded.
 */
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/ui/UIAtlas.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Animation.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITweener.h"

#include <gtest/gtest.h>

namespace {
// Handler names in the order they were called. Tests also clear it midway, to look at one gesture
// alone.
std::vector<std::string> g_Calls;

// Sits on the screen node, above the nodes the tests build, and answers for them. A handler name
// absent from this list leaves no trace in g_Calls, so a test with a new name must add it here.
class Recorder : public Component {
    NM_TYPE(Recorder)
public:
    void OnCreate() override {
        // The lambda copies the pointer, not the text. That holds after the loop because the names
        // are string literals, which live as long as the program.
        for (const char* h : {"OnBtnA", "OnBtnB", "OnBtnBlocked", "OnPressA", "OnReleaseA", "OnEnd", "OnMid", "OnDone", "OnSubmit"})
            AddHandler(h, [h] { g_Calls.push_back(h); });
    }
};

class UIToolkitTest : public ::testing::Test {
protected:
    // Reset comes first, so the sizes, the input source and the screen node are set on the engine
    // the test will use.
    void SetUp() override {
        Engine::Get().Reset();
        Engine::Get().SetScreenSize({720, 1280});
        Engine::Get().SetViewSize({720, 1280});
        Engine::Get().SetInputSource(&m_Input);
        g_Calls.clear();
        m_Screen = Node::Create("Screen");
        m_Screen->AddComponent<Recorder>();
    }
    // The engine outlives the fixture but m_Input does not, so the pointer to it is taken back
    // before the fixture is destroyed.
    void TearDown() override {
        Engine::Get().SetInputSource(nullptr);
        Engine::Get().Reset();
    }
    // A panel at `depth` under the screen, with a button of `size` at `pos`.
    Node* Button(const std::string& name, int panelDepth, int widgetDepth, Vector2 pos, Vector2 size, const std::string& onClick) {
        // The panel gets a node of its own, so panel depth and widget depth can be set apart. The
        // button is returned, and its panel is reached with GetParent().
        Node* panel = Node::Create(name + "Panel", m_Screen);
        panel->AddComponent<UIPanel>()->depth = panelDepth;
        Node* b = Node::Create(name, panel);
        b->localPosition = {pos.x, pos.y, 0};
        auto* w = b->AddComponent<UIWidget>();
        w->SetDimensions(size.x, size.y);
        w->depth = widgetDepth;
        // The same size as the widget, so the touch area and the widget's rectangle agree.
        b->AddComponent<BoxCollider>()->size = {size.x, size.y, 0};
        b->AddComponent<UIButton>()->onClick = onClick;
        return b;
    }
    // Takes UI coordinates. The tests allow one frame for each queued pointer step, here the press
    // and the release.
    void Tap(Vector2 ui) {
        m_Input.Tap(Engine::Get().WorldToScreen(ui));
        Frames(2);
    }
    // Ticks with a fixed step and no real waiting, so the time passed is n * dt: 10 frames of 0.05
    // make half a second.
    void Frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i) Engine::Get().Tick(dt);
    }
    ScriptedInput m_Input;
    Node* m_Screen = nullptr;
};
}  // namespace

TEST_F(UIToolkitTest, HitTestPicksPanelDepthThenWidgetDepth) {
    // Colliders are centred on their nodes: Low covers -100 to 100 on both axes, High only -50 to
    // 50. The point (80, 80) is therefore inside Low alone.
    Node* low = Button("Low", 10, 50, {0, 0}, {200, 200}, "OnBtnA");
    Node* high = Button("High", 20, 0, {0, 0}, {100, 100}, "OnBtnB");
    EXPECT_EQ(BoxCollider::Raycast({0, 0})->GetNode(), high);   // greater panel depth wins over widget depth
    EXPECT_EQ(BoxCollider::Raycast({80, 80})->GetNode(), low);  // outside the front one
    // Covers 60 to 100, so it overlaps Low at (80, 80) but not at (0, 0). Both panels have depth
    // 10, and 60 beats Low's widget depth of 50.
    Node* sameFront = Button("SameFront", 10, 60, {80, 80}, {40, 40}, "OnBtnA");
    EXPECT_EQ(BoxCollider::Raycast({80, 80})->GetNode(), sameFront);  // same panel depth: widget depth
    high->SetActive(false);
    EXPECT_EQ(BoxCollider::Raycast({0, 0})->GetNode(), low);  // inactive colliders are not hit
    EXPECT_EQ(BoxCollider::Raycast({500, 500}), nullptr);
}

TEST_F(UIToolkitTest, ClickGoesToTheHandlerNamedInTheTemplateAndAnOverlayBlocksIt) {
    Node* a = Button("A", 10, 0, {0, 0}, {200, 100}, "OnBtnA");
    a->GetComponent<UIButton>()->onPress = "OnPressA";
    a->GetComponent<UIButton>()->onRelease = "OnReleaseA";
    Tap({10, 10});
    // The whole list is compared, so the order counts too: press, release, then click.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"OnPressA", "OnReleaseA", "OnBtnA"}));

    // A full-screen collider on a deeper panel takes every touch.
    Node* overlay = Button("Overlay", 1000, 0, {0, 0}, {2000, 3000}, "OnBtnBlocked");
    // With its own click name cleared the overlay records nothing. An empty list then shows that A
    // got not even the press, which would have left OnPressA.
    overlay->GetComponent<UIButton>()->onClick.clear();
    g_Calls.clear();
    Tap({10, 10});
    EXPECT_TRUE(g_Calls.empty());
    // Switching off the overlay's panel node takes the button below it out of hit testing as well.
    overlay->GetParent()->SetActive(false);
    Tap({10, 10});
    EXPECT_EQ(g_Calls.back(), "OnBtnA");

    // Released elsewhere, or disabled: no click.
    g_Calls.clear();
    // The press is inside A, which spans -100 to 100 by -50 to 50, and the release is outside.
    // Only clicks are counted below, since the press itself may still be recorded.
    m_Input.Press(Engine::Get().WorldToScreen({10, 10}));
    m_Input.Release(Engine::Get().WorldToScreen({300, 300}));
    Frames(2);
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "OnBtnA"), 0);
    a->GetComponent<UIButton>()->SetIsEnabled(false);
    g_Calls.clear();
    Tap({10, 10});
    // Nothing at all is expected: a disabled button keeps its press and release handlers quiet
    // too.
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(UIToolkitTest, ClippingPanelHidesCollidersOutsideItsWindow) {
    Node* list = Node::Create("List", m_Screen);
    auto* panel = list->AddComponent<UIPanel>();
    panel->depth = 30;
    panel->clipping = true;
    // The window is centred on the panel, so it spans -100 to 100 in y. The item at 150 has a
    // collider from 100 to 200: the ray at 150 meets the collider but lies outside the window, so
    // it must miss.
    panel->clipSize = {400, 200};
    Node* item = Node::Create("Item", list);
    item->localPosition = {0, 150, 0};  // above the window
    item->AddComponent<BoxCollider>()->size = {100, 100, 0};
    EXPECT_EQ(BoxCollider::Raycast({0, 150}), nullptr);
    item->localPosition = {0, 50, 0};
    EXPECT_EQ(BoxCollider::Raycast({0, 50})->GetNode(), item);
}

TEST_F(UIToolkitTest, GridOrdersChildrenByNameAndScrollViewResetsToTheTop) {
    Node* sv = Node::Create("Scroll", m_Screen);
    auto* panel = sv->AddComponent<UIPanel>();
    panel->clipping = true;
    panel->clipSize = {400, 300};
    auto* scroll = sv->AddComponent<UIScrollView>();
    Node* gridNode = Node::Create("Grid", sv);
    auto* grid = gridNode->AddComponent<UIGrid>();
    grid->cellHeight = 100;
    // Created out of order, so creation order cannot pass for name order.
    for (const char* name : {"002", "000", "003", "001"}) {
        Node* slot = Node::Create(name, gridNode);
        slot->AddComponent<UIWidget>()->SetDimensions(380, 90);
    }
    // Sorts between "000" and "001". If the grid gave inactive children a cell, "001" would land
    // at -200 instead of -100.
    Node* hidden = Node::Create("0000", gridNode);
    hidden->SetActive(false);
    grid->Reposition();
    EXPECT_EQ(gridNode->Find("000")->localPosition.y, 0);
    EXPECT_EQ(gridNode->Find("001")->localPosition.y, -100);
    EXPECT_EQ(gridNode->Find("003")->localPosition.y, -300);
    scroll->OnCreate();  // remember the start now that the content exists
    scroll->ResetPosition();
    // Four slots 90 high at a pitch of 100 make content 390 high in a window of 300, which leaves
    // 90 to scroll. y is the lower edge, so y + h is the top.
    Rect content = scroll->ContentBounds(), window = scroll->ClipRect();
    EXPECT_NEAR(content.y + content.h, window.y + window.h, 0.01);  // top of the list at the top
    scroll->Drag({0, 1000});                                          // far past the end
    content = scroll->ContentBounds(), window = scroll->ClipRect();
    EXPECT_NEAR(content.y, window.y, 0.01);  // stops at the bottom of the list
    scroll->ResetPosition();
    content = scroll->ContentBounds(), window = scroll->ClipRect();
    EXPECT_NEAR(content.y + content.h, window.y + window.h, 0.01);
}

TEST_F(UIToolkitTest, TweensPlayOnceLoopAndPingPong) {
    // What a one-second tween of alpha from 0 to 1 should show after running for `seconds`.
    struct Case {
        UITweener::Style style;
        float seconds;
        float alpha;
        bool enabled;
    };
    // Loop starts over, so 1.25 s reads as 0.25. PingPong turns back at 1 s: at 1.5 s it is
    // halfway down and at 2 s it is at 0 again, still enabled.
    const Case cases[] = {
        {UITweener::Style::Once, 0.5f, 0.5f, true},
        {UITweener::Style::Once, 1.2f, 1.0f, false},
        {UITweener::Style::Loop, 1.25f, 0.25f, true},
        {UITweener::Style::PingPong, 1.5f, 0.5f, true},
        {UITweener::Style::PingPong, 2.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        Node* n = Node::Create("T", m_Screen);
        auto* w = n->AddComponent<UIWidget>();
        auto* t = n->AddComponent<TweenAlpha>();
        t->from = 0;
        t->to = 1;
        t->duration = 1;
        t->style = c.style;
        t->onFinished = "OnDone";
        // Rounded, not truncated: a float quotient can fall just under the whole number, and 1.2 s
        // would then run 23 frames instead of 24.
        int frames = static_cast<int>(std::lround(c.seconds / 0.05f));
        Frames(frames, 0.05f);
        // One frame moves alpha by 0.05, so this tolerance still catches a tween that is a frame
        // off.
        EXPECT_NEAR(w->alpha, c.alpha, 0.02) << static_cast<int>(c.style) << " at " << c.seconds;
        EXPECT_EQ(t->IsEnabled(), c.enabled);
        // Must go before the next case. The first tween stops halfway, and if it stayed alive it
        // would finish during a later case and add a second OnDone.
        Engine::Get().DestroyImmediate(n);
    }
    // Only the Once tween that ran its full second reports. Loop and PingPong pass their ends
    // without calling onFinished.
    EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "OnDone"), 1);

    Node* n = Node::Create("P", m_Screen);
    auto* tp = n->AddComponent<TweenPosition>();
    tp->from = {0, 0, 0};
    tp->to = {100, -50, 0};
    tp->delay = 0.5f;
    Frames(10, 0.05f);
    EXPECT_NEAR(n->localPosition.x, 0, 0.01);  // still in the delay
    // One more second after the delay. The duration is not set here, so this relies on the default
    // being no longer than that.
    Frames(20, 0.05f);
    EXPECT_NEAR(n->localPosition.x, 100, 0.01);
    EXPECT_NEAR(n->localPosition.y, -50, 0.01);
}

TEST_F(UIToolkitTest, AnimationTracksEventsJumpAndEnd) {
    Node* root = Node::Create("Anim", m_Screen);
    Node* child = Node::Create("Child", root);
    auto* w = child->AddComponent<UIWidget>();
    auto* anim = root->AddComponent<Animation>();
    // A key is a time followed by its values: one for alpha, x and y for position. The path names
    // a child of the node that holds the Animation.
    anim->ReadTemplate(Json::parse(R"({"clips": [{"name": "Show", "length": 1, "onEnd": "OnEnd",
        "events": [{"time": 0.5, "handler": "OnMid"}],
        "tracks": [{"path": "Child", "property": "alpha", "keys": [[0, 0], [1, 1]]},
                   {"path": "Child", "property": "position", "keys": [[0, 0, 0], [1, 100, 200]]}]}]})"));
    EXPECT_TRUE(anim->Play("Show"));
    // A failed Play returns false and leaves the running clip alone.
    EXPECT_FALSE(anim->Play("Missing"));
    EXPECT_TRUE(anim->IsPlaying("Show"));
    Frames(5, 0.05f);
    EXPECT_NEAR(w->alpha, 0.25f, 0.01);
    EXPECT_TRUE(g_Calls.empty());
    // Brings the clip to 0.55 s, clearly past the event at 0.5, so float rounding cannot decide
    // whether it has fired.
    Frames(6, 0.05f);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"OnMid"}));
    // No frame runs before the check. At 0.9 s the y track gives 200 * 0.9 = 180.
    anim->SetTime("Show", 0.9f);  // jump: applied at once
    EXPECT_NEAR(child->localPosition.y, 180, 0.01);
    // 0.9 + 0.15 passes the length of 1, so the clip ends, calls onEnd once and leaves the last
    // key's values in place.
    Frames(3, 0.05f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"OnMid", "OnEnd"}));
    EXPECT_NEAR(w->alpha, 1, 1e-4);
}

TEST_F(UIToolkitTest, TextInputTakesKoreanTextBackspaceAndLimit) {
    Node* field = Button("Field", 10, 0, {0, 0}, {400, 88}, "");
    Node* labelNode = Node::Create("Label", field);
    auto* label = labelNode->AddComponent<UILabel>();
    auto* input = field->AddComponent<UIInput>();
    input->ReadTemplate(Json::parse(R"({"label": "Label", "defaultText": "이름을 입력하세요", "characterLimit": 4, "onSubmit": "OnSubmit"})"));
    input->OnCreate();
    EXPECT_EQ(label->GetText(), "이름을 입력하세요");
    // This text is dropped, not kept for later: the value after the tap holds only what is typed
    // from then on.
    m_Input.Type("홍길동");
    Frames(1);
    EXPECT_EQ(input->GetValue(), "");  // not selected yet
    Tap({0, 0});
    EXPECT_TRUE(input->IsSelected());
    m_Input.Type("홍길동\x01");
    Frames(1);
    EXPECT_EQ(input->GetValue(), "홍길동");  // control characters never enter
    // Five code points would result, so the last is cut. Each Hangul syllable takes three bytes in
    // UTF-8, so a limit counted in bytes would stop after the first.
    m_Input.Type("님들");
    Frames(1);
    EXPECT_EQ(input->GetValue(), "홍길동님");  // four code points at most
    // Sets the flag on the engine's input directly and calls Update without a tick. Backspace must
    // remove a whole code point, not one byte.
    Engine::Get().MutableInput().backspace = true;
    input->Update(0);
    EXPECT_EQ(input->GetValue(), "홍길동");
    Tap({300, 300});  // elsewhere: deselects
    EXPECT_FALSE(input->IsSelected());
    EXPECT_EQ(label->GetText(), "홍길동");
}

TEST_F(UIToolkitTest, ProgressBarFillsItsForegroundSprite) {
    Node* bar = Node::Create("Bar", m_Screen);
    Node* fg = Node::Create("Fg", bar);
    auto* sprite = fg->AddComponent<UISprite>();
    auto* pb = bar->AddComponent<UIProgressBar>();
    pb->ReadTemplate(Json::parse(R"({"foreground": "Fg"})"));
    pb->SetValue(0.4f);
    // The test never sets the type: the progress bar itself switches its sprite to Filled.
    EXPECT_EQ(sprite->type, UISprite::Type::Filled);
    EXPECT_FLOAT_EQ(sprite->fillAmount, 0.4f);
    // Values above 1 are held at 1.
    pb->SetValue(3);
    EXPECT_FLOAT_EQ(pb->GetValue(), 1);
}

TEST_F(UIToolkitTest, AudioSourceCountsOneShotLengthOnTheSilentDevice) {
    auto* src = Node::Create("Voice", m_Screen)->AddComponent<AudioSource>();
    src->clip = AudioClip::Silent("line", 0.5f);
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    src->Pause();
    // A full second, twice the clip's length. If paused time counted, the source would already be
    // finished after UnPause.
    Frames(60);
    EXPECT_FALSE(src->IsPlaying());  // paused time does not count
    src->UnPause();
    // 20 frames are 0.33 s of the 0.5 s clip; the 20 after them bring it to 0.67 s, past the end.
    Frames(20);
    EXPECT_TRUE(src->IsPlaying());
    Frames(20);
    EXPECT_FALSE(src->IsPlaying());
}

TEST(AudioClipTest, LengthFromWavAndOggHeaders) {
    // 22050 Hz mono 16-bit, 11025 samples: half a second.
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0x22, 0x56, 0, 0};
    // 11025 samples of two bytes each, so the data is as long as the header says.
    wav.resize(wav.size() + 22050, 0);
    EXPECT_NEAR(AudioClip::ReadLength(wav), 0.5f, 1e-4);
    // Bytes that are cut short or not a known format give a negative length, and FromBytes turns
    // such data into null.
    EXPECT_LT(AudioClip::ReadLength({'R', 'I', 'F', 'F'}), 0);
    EXPECT_LT(AudioClip::ReadLength(std::vector<uint8_t>(100, 7)), 0);
    EXPECT_EQ(AudioClip::FromBytes(std::vector<uint8_t>(100, 7), "noise"), nullptr);
    // Ogg: identification header at 44100 Hz, last page granule 88200: two seconds.
    std::vector<uint8_t> ogg(200, 0);
    const uint8_t head[] = {'O', 'g', 'g', 'S'};
    std::copy(head, head + 4, ogg.begin());
    const uint8_t id[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2, 0x44, 0xAC, 0, 0};
    // An Ogg page header with one segment takes 27 bytes plus one for the segment table, so the
    // packet starts at 28.
    std::copy(id, id + 16, ogg.begin() + 28);
    std::copy(head, head + 4, ogg.begin() + 100);
    // The granule position sits 6 bytes into the page that starts at 100, low byte first. 88200 /
    // 44100 gives the two seconds.
    ogg[106] = 0x88, ogg[107] = 0x58, ogg[108] = 0x01;  // 88200
    EXPECT_NEAR(AudioClip::ReadLength(ogg), 2.0f, 1e-4);
}

TEST_F(UIToolkitTest, FieldsOfTheWrongKindAreLoggedAndNeverStopATemplate) {
    Json desc = Json::parse(R"({"name": 7, "components": [
        {"type": "UILabel", "fontSize": "big", "text": 3},
        {"type": "UIButton", "onClick": ["x"]}],
      "children": [{"name": "Ok", "components": [{"type": "UISprite", "sprite": "panel", "width": 40}]}]})");
    // Each bad field falls back to its default and reading goes on: the name becomes "Node", the
    // font size stays 28, and the child after the bad components is still built.
    Node* n = Template::InstantiateJson(desc, nullptr, "bad-template");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetName(), "Node");
    EXPECT_EQ(n->GetComponent<UILabel>()->fontSize, 28);
    EXPECT_NE(n->GetComponent<UIButton>(), nullptr);
    EXPECT_FLOAT_EQ(n->Find("Ok")->GetComponent<UISprite>()->width, 40);

    auto atlas = AtlasData::FromJson(Json::parse(R"({"sprites": [{"name": "a", "x": "1", "w": -5, "border": [1, "b", 2, 3]}, 4,
        {"name": 9, "x": 3}]})"), nullptr, "bad");
    // The bare 4 is no sprite and is skipped, while the entry with a numeric name is kept. ASSERT,
    // because the lines below index into the list.
    ASSERT_EQ(atlas->sprites.size(), 2u);
    // The text "1" is not converted to a number and the negative width becomes 0. In the border
    // only the wrong element is replaced: "b" gives 0 while the 3 after it is still read.
    EXPECT_EQ(atlas->sprites[0].x, 0);
    EXPECT_EQ(atlas->sprites[0].width, 0);
    EXPECT_EQ(atlas->sprites[0].borderBottom, 0);
    EXPECT_EQ(atlas->sprites[0].borderTop, 3);
    EXPECT_EQ(atlas->GetSprite("missing"), nullptr);

    // A number an integer field cannot hold is refused like a wrong kind, and a type that is
    // not a text is an unknown type (both found by fuzzing: an out-of-range conversion and an
    // exception out of the reader).
    Node* huge = Template::InstantiateJson(Json::parse(R"({"components": [{"type": "UITexture", "width": 9, "depth": 2.7e118},
        {"type": "UILabel", "fontSize": -1e300}, {"type": ["UISprite"]}]})"), nullptr, "huge-numbers");
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->GetComponent<UITexture>()->depth, 0);
    EXPECT_EQ(huge->GetComponent<UILabel>()->fontSize, 28);
}

TEST_F(UIToolkitTest, DraggingAListScrollsItAndCancelsTheClick) {
    Node* sv = Node::Create("Scroll", m_Screen);
    auto* panel = sv->AddComponent<UIPanel>();
    panel->depth = 10;
    panel->clipping = true;
    panel->clipSize = {400, 300};
    auto* scroll = sv->AddComponent<UIScrollView>();
    // Six slots from 145 down to -445 are 590 high against a window of 300, which leaves 290 to
    // scroll. They share one handler name, so it does not matter which slot lies under the
    // pointer.
    for (int i = 0; i < 6; ++i) {
        Node* slot = Node::Create("00" + std::to_string(i), sv);
        slot->localPosition = {0, 100.0f - 100.0f * static_cast<float>(i), 0};
        slot->AddComponent<UIWidget>()->SetDimensions(380, 90);
        slot->AddComponent<BoxCollider>()->size = {380, 90, 0};
        slot->AddComponent<UIButton>()->onClick = "OnBtnA";
    }
    scroll->OnCreate();
    scroll->ResetPosition();
    // Read after ResetPosition, which may itself move the node.
    float start = sv->localPosition.y;
    Engine& e = Engine::Get();
    m_Input.Press(e.WorldToScreen({0, 0}));
    for (int step = 1; step <= 5; ++step) m_Input.Move(e.WorldToScreen({0, 20.0f * static_cast<float>(step)}));
    m_Input.Release(e.WorldToScreen({0, 100}));
    // One press, five moves and one release: seven steps, seven frames.
    Frames(7);
    EXPECT_NEAR(sv->localPosition.y, start + 100, 0.01);  // the content followed the pointer up
    EXPECT_TRUE(g_Calls.empty());                        // a drag is not a click
    m_Input.Press(e.WorldToScreen({0, 0}));
    m_Input.Move(e.WorldToScreen({0, 5}));  // under the drag threshold: still a click
    m_Input.Release(e.WorldToScreen({0, 5}));
    Frames(3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"OnBtnA"}));
    // The mouse wheel over the list scrolls it: towards the reader moves on down the list
    // (the content up), away goes back; clicks nothing.
    m_Input.Wheel(e.WorldToScreen({0, 0}), -1);
    Frames(2);
    EXPECT_NEAR(sv->localPosition.y, start + 100 + UIEventSystem::kWheelStep, 0.01);
    m_Input.Wheel(e.WorldToScreen({0, 0}), 1);
    Frames(2);
    EXPECT_NEAR(sv->localPosition.y, start + 100, 0.01);
    // The window is 400 by 300 around the panel, so this point is well outside it.
    m_Input.Wheel(e.WorldToScreen({500, 500}), -1);  // not over the list
    Frames(2);
    EXPECT_NEAR(sv->localPosition.y, start + 100, 0.01);
    // Still the single click from the short tap; the wheel turns added none.
    EXPECT_EQ(g_Calls.size(), 1u);
}
