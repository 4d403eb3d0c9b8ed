/*
 * Pushes the title screen on a bare UI root and checks how its sign-in buttons and the shared
 * message popup follow notifications, the back key and the guest button. Notifications go through
 * the game manager by screen type, while button and back-key handlers are called directly on the
 * title. The expected messages are read from the same text table that the fixture loads.
 */
#include "content/UIValidClient.h"
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "screens/UITitle.h"
#include "support/GameFixture.h"

namespace {
class UITitleTest : public GameFixture {
protected:
    // The order matters to the tests: the tagged root, the message popup and the texts are all in
    // place before the title is pushed, so the title can use them from its first moment.
    void SetUp() override {
        GameFixture::SetUp();
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        // Drops resources cached before Configure set the directories, so that later loads use the
        // new ones.
        Resources::ClearCache();
        Node::Create("UI Root")->SetTag("UIRoot");
        GameManager* gm = GameManager::Instance();
        gm->SetUIRootTag(kTAG::UIRoot);
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");
        gm->Push<UITitle>(Constants::kPREFAB_UI_TITLE);
        title = gm->GetObject<UITitle>();
    }
    // Reads the node's own flag, not that of its parents, so it tells whether the title itself
    // switched the buttons on.
    bool ButtonsShown() { return title->GetNode()->Find("Root/Buttons")->ActiveSelf(); }
    UIBasePopup* Popup() { return GameManager::Instance()->GetObject<UIBasePopup>(); }
    UITitle* title = nullptr;
};
}  // namespace

TEST_F(UITitleTest, AfterSignOutTheButtonsShowWithoutAnotherClientCheck) {
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_FALSE(title->GetNode()->Find("Root/Buttons/BtnGameCenter")->ActiveSelf());  // no Game Center here
    // Signing out must lead back to the buttons without pushing the client check again.
    GameManager::Instance()->Notify<UITitle>(UITitle::kNOTIFY::SignOut);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIValidClient>());
}

TEST_F(UITitleTest, FailureShowsTheButtonsAndTheMessage) {
    // Hides the buttons first. Without this step they would be visible from the start, and the
    // later check could not show that the failure brought them back.
    GameManager::Instance()->Notify<UITitle>(UITitle::kNOTIFY::CheckValidClient);
    EXPECT_FALSE(ButtonsShown());
    EXPECT_TRUE(GameManager::Instance()->HasKey<UIValidClient>());
    GameManager::Instance()->Notify<UITitle>(UITitle::kNOTIFY::SignInFailure);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_EQ(Popup()->MessageLabel()->GetText(), TextManager::Instance()->GetLocalText(40005));
}

TEST_F(UITitleTest, BackKeyAsksBeforeQuittingAndGuestAsksBeforeSigningIn) {
    title->OnEscapeEvent();
    EXPECT_EQ(Popup()->MessageLabel()->GetText(), TextManager::Instance()->GetLocalText(40021));
    Popup()->OnBtnNo();
    EXPECT_FALSE(Engine::Get().QuitRequested());
    title->OnBtnSignInGuest();
    EXPECT_EQ(Popup()->MessageLabel()->GetText(), TextManager::Instance()->GetLocalText(40044));
    EXPECT_TRUE(ButtonsShown());  // nothing happens until the player agrees
    // Asks the quit question while the guest question is still unanswered. The two share one
    // popup, so the yes below answers the latest question and requests the quit.
    title->OnEscapeEvent();
    Popup()->OnBtnYes();
    EXPECT_TRUE(Engine::Get().QuitRequested());
}
