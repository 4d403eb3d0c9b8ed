/*
 * Exercises the shared popups, toasts, overlay, fade, entry card and tween by stepping frames, so
 * that delays and animations can be checked at known times. Most objects are pushed through
 * GameManager or taken from PoolManager, then filled, and they leave by a button, a key or the end
 * of their animation. Input goes through simulated taps and the back key where hit testing
 * matters, and through direct calls where the button is hidden. Several tests pass local variables
 * by reference to callbacks, so these must outlive the last call that can reach them.
 */
#include "core/EndAnimation.h"
#include "core/UIBasePopup.h"
#include "core/UIEntryPopup.h"
#include "core/UIFade.h"
#include "core/UINetworkProgress.h"
#include "core/UIToast.h"
#include "core/UITweenAlpha.h"
#include "core/CoreSceneFixture.h"
#include "data/records/Constants.h"
#include "engine/ui/Animation.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

namespace {
class CommonPopupTest : public CoreSceneFixture {
protected:
    // Pushes the popup and returns it. Tests call this once and keep the pointer.
    UIBasePopup* Popup() {
        GameManager::Instance()->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        return GameManager::Instance()->GetObject<UIBasePopup>();
    }
    // Taps the screen point of the node, so the touch has to find its way through the colliders as
    // a player's would. A wrong path fails with the path in the message, but the calling test goes
    // on.
    void TapNode(const std::string& path) {
        Node* n = GameManager::Instance()->GetUIRoot()->Find(path);
        ASSERT_NE(n, nullptr) << path;
        Vector3 p = n->WorldPosition();
        m_Input.Tap(Engine::Get().WorldToScreen({p.x, p.y}));
        Frames(2);
    }
};
}  // namespace

TEST_F(CommonPopupTest, PushedPopupStartsHiddenAndShowsTheLocalText) {
    UIBasePopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->GetNode()->ActiveSelf());
    popup->UpdateUI(40005, false);
    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, nullptr);
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(popup->MessageLabel()->GetText(), TextManager::Instance()->GetLocalText(40005));
    EXPECT_FALSE(popup->MessageLabel()->GetText().empty());
    EXPECT_EQ(popup->GetNode()->Find("Root/BtnConfirm/Label")->GetComponent<UILabel>()->GetText(), "확인");
    EXPECT_TRUE(popup->IsConfirmShown());
    EXPECT_FALSE(popup->IsYesNoShown());
    // Filling the text and then the button counts as one showing, so the sound plays once.
    EXPECT_EQ(Played("Popup"), 1);
    // An absent code shows the empty text.
    popup->UpdateUI(99999, true);
    EXPECT_EQ(popup->MessageLabel()->GetText(), "");
}

TEST_F(CommonPopupTest, ButtonsHideThePopupThenRunTheirCallbackOnce) {
    UIBasePopup* popup = Popup();
    int yes = 0, no = 0;
    popup->UpdateUI("질문");
    popup->UpdateYesButton(40001, false, [&] { ++yes; });
    // The button text may be a literal, as here, or a code to look up, as for the yes button
    // above.
    popup->UpdateNoButton("아니요", [&] {
        ++no;
        EXPECT_FALSE(popup->GetNode()->ActiveSelf());  // already hidden when it runs
    });
    EXPECT_EQ(popup->GetNode()->Find("Root/YesNo/BtnNo/Label")->GetComponent<UILabel>()->GetText(), "아니요");
    TapNode("UIBasePopup/Root/YesNo/BtnNo");
    EXPECT_EQ(no, 1);
    EXPECT_EQ(Played("Cancel"), 1);
    EXPECT_FALSE(popup->GetNode()->ActiveSelf());
    EXPECT_FALSE(popup->IsYesNoShown());
    // Pressing no used up its own callback but left the one for yes. After Show, the first call
    // below therefore does nothing, while the second raises yes to 1.
    popup->Show();
    popup->OnBtnNo();  // the callback was used up
    popup->OnBtnYes();
    EXPECT_EQ(no, 1);
    EXPECT_EQ(yes, 1);
}

TEST_F(CommonPopupTest, ConfirmCallbackThatRefillsThePopupLeavesTheNewOneVisibleAndWorking) {
    UIBasePopup* popup = Popup();
    int retries = 0;
    // The lambda refers to itself through this variable, so the variable has to be declared first
    // and must stay alive for as long as the button can be pressed.
    std::function<void()> retry;
    retry = [&] {
        ++retries;
        popup->UpdateUI(40005, false);
        popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, retry);
    };
    popup->UpdateUI(40005, false);
    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, retry);
    // The popup must hide and drop its old callback before running it. Doing either afterwards
    // would hide the new message or throw away the callback that retry has just set.
    TapNode("UIBasePopup/Root/BtnConfirm");
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_TRUE(popup->IsConfirmShown());
    TapNode("UIBasePopup/Root/BtnConfirm");  // the refilled popup's own callback runs too
    EXPECT_EQ(retries, 2);
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
}

TEST_F(CommonPopupTest, AMessageWrittenOverAShowingPopupDropsTheEarlierButtonsAndCallbacks) {
    UIBasePopup* popup = Popup();
    std::vector<std::string> calls;
    popup->UpdateUI("내려받을까요?");
    popup->UpdateNoButton(40002, false, [&] { calls.push_back("question no"); });
    popup->UpdateYesButton(40001, false, [&] { calls.push_back("question yes"); });
    // This setting must go with the question too. If it survived the next UpdateUI, the back key
    // further down would be ignored and the confirm would not run.
    popup->SetIgnoreBackgroundTouch(true);
    // Another caller writes over it while it shows.
    popup->UpdateUI("오류");
    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, [&] { calls.push_back("error confirm"); });
    EXPECT_TRUE(popup->IsConfirmShown());
    EXPECT_FALSE(popup->IsYesNoShown());
    m_Input.Back();  // the new fill's back key: its confirm
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"error confirm"}));
    // The popup is shown again so the two direct calls meet a visible popup; the count staying at
    // 1 shows that the question's callbacks are gone.
    popup->Show();
    popup->OnBtnYes();
    popup->OnBtnNo();
    EXPECT_EQ(calls.size(), 1u) << "the question's callbacks went with it";
}

TEST_F(CommonPopupTest, BackKeyActsAsNoOnYesNoAndAsConfirmOnConfirmUnlessIgnored) {
    UIBasePopup* popup = Popup();
    std::vector<std::string> calls;
    // The buttons are set while the popup is hidden, and the UpdateUI that shows it keeps them.
    // Over a popup that is already showing, UpdateUI drops earlier buttons, so the order matters
    // there.
    popup->UpdateYesButton(40001, false, [&] { calls.push_back("yes"); });
    popup->UpdateNoButton(40002, false, [&] { calls.push_back("no"); });
    popup->UpdateUI("종료?");
    m_Input.Back();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"no"}));
    EXPECT_FALSE(popup->GetNode()->ActiveSelf());

    popup->UpdateConfirmButton(40001, false, [&] { calls.push_back("confirm"); });
    popup->UpdateUI("알림");
    // Set after the text because filling a popup can reset it. While it is on, the back key
    // neither hides the popup nor runs the confirm.
    popup->SetIgnoreBackgroundTouch(true);
    m_Input.Back();
    Frames(1);
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());  // the player must choose a button
    popup->SetIgnoreBackgroundTouch(false);
    m_Input.Back();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"no", "confirm"}));
    m_Input.Back();  // hidden popups take no key
    Frames(1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(CommonPopupTest, ToastsAreSeparatePooledInstancesThatShowOneAtATimeInOrder) {
    PoolManager* pools = PoolManager::Instance();
    // The pool starts with one toast and is asked for three, so it has to create more. That is
    // also why three are idle at the end.
    pools->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
    UIToast* a = pools->Pop<UIToast>();
    UIToast* b = pools->Pop<UIToast>();
    UIToast* c = pools->Pop<UIToast>();
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    a->Show("첫 번째 알림", 0);
    // Due half a second from now, while the toast shown next is due at once. The order of becoming
    // due decides, not the order of the calls.
    b->Show(40058, 0.5f, true);
    c->Show("세 번째 알림", 0);  // due while the first shows: waits, behind nothing else yet
    EXPECT_TRUE(a->m_Root->ActiveSelf());
    EXPECT_FALSE(b->m_Root->ActiveSelf());
    EXPECT_FALSE(c->m_Root->ActiveSelf());
    EXPECT_EQ(UIToast::Showing(), a);
    EXPECT_EQ(b->m_LabelText->GetText(), TextManager::Instance()->GetLocalText(40058));
    EXPECT_GT(a->m_SpriteBG->width, a->m_LabelText->width);  // the background fits the text
    // The sound belongs to the moment a toast appears, so it has played once although three toasts
    // were asked for.
    EXPECT_EQ(Played("ToastString"), 1);
    // 31 frames are about 0.52 s, just past the 0.5 s delay.
    Frames(31);  // b's delay is over, but the first still shows: b queues behind c
    EXPECT_FALSE(b->m_Root->ActiveSelf());
    EXPECT_EQ(UIToast::WaitingCount(), 2u);
    // Each toast shows alone for its whole animation (2.2 s), then the next in the order due.
    std::vector<UIToast*> order;
    // Three toasts of 2.2 s need 6.6 s, so 8 s leaves room for the last one to end and return to
    // the pool.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        Frames(1);
        int shown = 0;
        for (UIToast* t : {a, b, c})
            if (t->GetNode()->ActiveSelf() && t->m_Root->ActiveSelf()) ++shown;
        ASSERT_LE(shown, 1) << "two toasts on top of each other";
        // A toast stays current for many frames; it is added to the list when it differs from the
        // last entry, which leaves one entry per showing.
        UIToast* now = UIToast::Showing();
        if (now && (order.empty() || order.back() != now)) order.push_back(now);
    }
    EXPECT_EQ(order, (std::vector<UIToast*>{a, c, b}));
    EXPECT_EQ(Played("ToastString"), 3);
    EXPECT_EQ(pools->IdleCount("UIToast"), 3);
    EXPECT_EQ(UIToast::Showing(), nullptr);
}

TEST_F(CommonPopupTest, BusyOverlayBlocksAtOnceButShowsItsSpinnerOnlyAfterTheDelay) {
    Event<bool> busy;
    // The sources are static, so leftovers are cleared first. The new source is added before the
    // push, so that the overlay listens to this test's event.
    UINetworkProgress::ClearBusySources();
    UINetworkProgress::AddBusySource(UINetworkProgress::kDOWNLOAD_SOURCE, [&] { return &busy; });
    GameManager::Instance()->Push<UINetworkProgress>(Constants::kPREFAB_UI_NETWORK_PROGRESS);
    auto* overlay = GameManager::Instance()->GetObject<UINetworkProgress>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->GetNode()->ActiveSelf());
    EXPECT_FALSE(overlay->TopCheckable);

    busy.Invoke(true);
    EXPECT_TRUE(overlay->GetNode()->ActiveSelf());
    // The ray at the centre must hit the overlay's collider while the spinner is still hidden.
    EXPECT_NE(BoxCollider::Raycast({0, 0}), nullptr);  // touches below are blocked at once
    Frames(6);                                         // 0.1 s
    EXPECT_FALSE(overlay->IsSpinnerShown());
    busy.Invoke(false);  // a short wait never shows the spinner
    EXPECT_FALSE(overlay->GetNode()->ActiveSelf());

    busy.Invoke(true);
    // Ten frames are about 0.17 s and pass the spinner's delay; the six frames above, 0.1 s, did
    // not.
    Frames(10);
    EXPECT_TRUE(overlay->IsSpinnerShown());
    busy.Invoke(true);  // already shown: the delay does not restart
    EXPECT_TRUE(overlay->IsSpinnerShown());
    busy.Invoke(false);

    // After this the overlay no longer hears the event, so the busy signal that follows leaves it
    // hidden until it is connected again.
    GameManager::Instance()->Notify<UINetworkProgress>(UINetworkProgress::kNOTIFY::DisconnectDownloadProgress);
    busy.Invoke(true);
    EXPECT_FALSE(overlay->GetNode()->ActiveSelf());
    GameManager::Instance()->Notify<UINetworkProgress>(UINetworkProgress::kNOTIFY::ConnectDownloadProgress);
    busy.Invoke(true);
    EXPECT_TRUE(overlay->GetNode()->ActiveSelf());
    GameManager::Instance()->Pop<UINetworkProgress>();
    // A popped overlay must take its handler off the event; otherwise a later signal would call
    // into an object that is gone.
    EXPECT_EQ(busy.Count(), 0u);
    // The static source captures the local event by reference, so it has to go before this test
    // returns.
    UINetworkProgress::ClearBusySources();
}

TEST_F(CommonPopupTest, FadeReachesOpaqueAndPopsItselfAfterItsDuration) {
    int disposed = 0;
    GameManager::Instance()->Push<UIFade>(Constants::kPREFAB_UI_FADE, [&] { ++disposed; });
    auto* fade = GameManager::Instance()->GetObject<UIFade>();
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->EscapeEvent);
    EXPECT_FLOAT_EQ(fade->m_SpriteBG->alpha, 0);
    // The fade lasts 1.5 s, or 90 frames, so 45 frames bring it to half. The next 44 stop at frame
    // 89, just before the end, and two more take it to 91, by which time it has popped itself and
    // run its callback once.
    Frames(45);
    EXPECT_NEAR(fade->m_SpriteBG->alpha, 0.5f, 0.02);
    Frames(44);
    EXPECT_EQ(disposed, 0);
    Frames(2);
    EXPECT_EQ(disposed, 1);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIFade>());
}

TEST_F(CommonPopupTest, EntryCardTextsFollowTheStoryType) {
    std::map<int, std::string> bundle = {{670000, "사건 파일"}, {670001, "프롤로그"}, {670002, "외전"}, {623100, "특별편"}, {700001, "어둠 속의 초대장"}};
    std::string json = "[";
    // The comma is added once the text is longer than the opening bracket, which is after the
    // first entry.
    for (auto& [code, text] : bundle) json += (json.size() > 1 ? "," : "") + std::string("{\"INDEX\":") + std::to_string(code) + ",\"STRING\":\"" + text + "\"}";
    json += "]";
    // The loader hands the prepared JSON to whoever asks, whatever the kind or path. It captures a
    // local by reference, so it is removed again straight after the load.
    UtilManager::SetBundleTextLoader([&](kBUNDLE, const std::string&) { return std::optional<std::string>(json); });
    TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
    UtilManager::SetBundleTextLoader(nullptr);

    // UpdateUI accepts this local struct, so a card can be filled without a full game record, as
    // long as the fields have these names.
    struct Row {
        int TYPE, SCEN_NUMBER, STRING_INDEX;
    };
    struct Case {
        int type;
        const char* number;
        const char* title;
    };
    // With scenario number 3, type 1 shows the text of 670001 in place of a number, while types 2
    // and 5 show "3". Type 5 also takes its title from 670002 instead of 670000. Types 0 and 92
    // show the text of 623100 with the usual title.
    const Case cases[] = {{1, "프롤로그", "사건 파일"}, {2, "3", "사건 파일"}, {5, "3", "외전"}, {0, "특별편", "사건 파일"}, {92, "특별편", "사건 파일"}};
    for (const auto& c : cases) {
        GameManager::Instance()->Push<UIEntryPopup>(Constants::kPREFAB_UI_ENTRY_POPUP);
        auto* card = GameManager::Instance()->GetObject<UIEntryPopup>();
        ASSERT_NE(card, nullptr);
        card->UpdateUI(Row{c.type, 3, 700001});
        EXPECT_EQ(card->m_LabelOfNo->GetText(), c.number) << c.type;
        EXPECT_EQ(card->m_LabelOfTitle->GetText(), c.title) << c.type;
        EXPECT_EQ(card->m_LabelOfDesc->GetText(), "어둠 속의 초대장");
        // The card is popped and given a frame to leave, so the next case fills a new card and not
        // this one.
        GameManager::Instance()->Pop<UIEntryPopup>();
        Frames(1);
    }
    // The card's animation pops it at its end.
    int continued = 0;
    GameManager::Instance()->Push<UIEntryPopup>(Constants::kPREFAB_UI_ENTRY_POPUP, [&] { ++continued; });
    GameManager::Instance()->GetObject<UIEntryPopup>()->UpdateUI(Row{2, 1, 700001});
    // 182 frames are just over 3 s, enough for the card's animation to end, pop the card and run
    // the callback a single time.
    Frames(60 * 3 + 2);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIEntryPopup>());
}

TEST_F(CommonPopupTest, AlphaTweenPassesOnceLoopAndPingPong) {
    struct Case {
        UITweenAlpha::kTYPE type;
        float delay;
        float seconds;
        float alpha;
        bool running;
    };
    // At 0.1 s a frame, the 2 s tween moves alpha by 0.05 a step, so the tolerance below allows
    // one step.
    const float frame = 0.1f;
    // One frame goes to the delay, so 1.1 s leaves 1.0 s of a 2 s tween and gives 0.5. Loop at 2.6
    // s has run 2.5 s, which is 0.5 s into its second pass and gives 0.25. PingPong at 3.1 s has
    // run 3.0 s, which is halfway back and gives 0.5 again.
    const Case cases[] = {
        {UITweenAlpha::kTYPE::Once, 0, 1.1f, 0.5f, true},      // the first frame ends the (zero) delay
        {UITweenAlpha::kTYPE::Once, 0, 2.2f, 1.0f, false},
        {UITweenAlpha::kTYPE::Once, 1.0f, 1.0f, 0.0f, true},  // still waiting
        {UITweenAlpha::kTYPE::Loop, 0, 2.6f, 0.25f, true},
        {UITweenAlpha::kTYPE::PingPong, 0, 2.1f, 1.0f, true},
        {UITweenAlpha::kTYPE::PingPong, 0, 4.1f, 0.0f, true},
        {UITweenAlpha::kTYPE::PingPong, 0, 3.1f, 0.5f, true},
    };
    for (const auto& c : cases) {
        Node* n = Node::Create("Blink");
        auto* w = n->AddComponent<UIWidget>();
        w->alpha = 0;
        auto* t = n->AddComponent<UITweenAlpha>();
        t->From(0);
        t->To(1);
        t->During(2);
        t->StartDelay(c.delay);
        t->m_Type = c.type;
        // Range, duration, delay and type are set first; this call then starts the tween from
        // them.
        t->ResetToPlay();
        // Rounding is needed because a quotient such as 1.1f / 0.1f may fall just below 11, and
        // cutting it off would lose a frame.
        Frames(static_cast<int>(std::lround(c.seconds / frame)), frame);
        EXPECT_NEAR(w->alpha, c.alpha, 0.051) << EnumName(c.type) << " after " << c.seconds;
        EXPECT_EQ(t->IsEnabled(), c.running) << EnumName(c.type);
        // Removed at once so that the tween of this case does not keep running during the frames
        // of the next.
        Engine::Get().DestroyImmediate(n);
    }
}

TEST_F(CommonPopupTest, EndAnimationRaisesItsHandlersOrHidesItsNode) {
    Node* parent = Node::Create("Parent");
    int called = 0;
    // The handler is registered on the parent while EndAnimation sits on the child, so the
    // callback name has to be found further up the tree.
    struct Target : Component {
        NM_TYPE(Target)
    };
    auto* target = parent->AddComponent<Target>();
    target->AddHandler("OnFinishIntro", [&] { ++called; });
    Node* child = Node::Create("Child", parent);
    auto* end = child->AddComponent<EndAnimation>();
    end->ReadTemplate(Json::parse(R"({"callbacks": ["OnFinishIntro"]})"));
    int coded = 0;
    // A callback set in code runs beside the named ones from the template; the end of one clip
    // raises both counters.
    end->m_Callback = [&] { ++coded; };
    auto* anim = child->AddComponent<Animation>();
    // A clip's onEnd names the method to run when it finishes. Clip A raises the handlers and clip
    // B hides the node. Both last 0.1 s, or 6 frames, so the 8 frames stepped after each leave two
    // to spare.
    anim->ReadTemplate(Json::parse(R"({"clips": [{"name": "A", "length": 0.1, "onEnd": "__END_ANIMATION__"},
                                                 {"name": "B", "length": 0.1, "onEnd": "__END_ANIMATION_INACTIVE_"}]})"));
    anim->Play("A");
    Frames(8);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(coded, 1);
    anim->Play("B");
    Frames(8);
    EXPECT_FALSE(child->ActiveSelf());
    // Disposing drops the found handlers, so calling the method directly afterwards does nothing.
    // The count still being 1 also shows that clip B raised no handler.
    end->DisposeObject();
    end->__END_ANIMATION__();
    EXPECT_EQ(called, 1);
}
