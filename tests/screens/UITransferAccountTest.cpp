/*
 * Links a signed-in guest to a provider account from the transfer screen, against the test game
 * server, and checks both outcomes. An environment variable plays the part of the provider's
 * sign-in screen: a name means the player signed in, an empty value means they backed out. Success
 * pays the reward, stores the login type and closes the screen, while failure shows a toast and
 * changes nothing.
 */
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/Node.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "platform/PlatformServices.h"
#include "screens/UITransferAccount.h"
#include "support/GameServerFixture.h"

#include <cstdlib>

namespace {
class UITransferAccountTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        StartClient();
        ConnectClient();
        Node::Create("UI Root")->SetTag("UIRoot");
        GameManager* gm = GameManager::Instance();
        gm->SetUIRootTag(kTAG::UIRoot);
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        PoolManager::Instance()->Initialization(kTAG::UIRoot);
        // The pool holds exactly one toast, so an idle count of 0 later means that it is on
        // screen.
        PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
        TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");
        StartUp();
        // A fatal failure inside a helper returns only from that helper. This wrapper also ends
        // the set-up, so no screen is pushed without a signed-in guest.
        ASSERT_NO_FATAL_FAILURE(SignInAsGuest());
        // Sets the link reward to 30, the amount the success test expects.
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_CONNECT_ACCOUNT_REWARD, 30}});
        gm->Push<UITransferAccount>(Constants::kPREFAB_UI_CONFIG_TRANSFER_ACCOUNT);
        ASSERT_TRUE(gm->HasKey<UITransferAccount>());
    }
    void TearDown() override {
        // The environment belongs to the whole process, so the value would otherwise leak into
        // later tests.
        unsetenv("NIGHTMARK_FACEBOOK_USER");
        Engine::Get().Reset();
        PlatformServices::Reset();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        // The base class comes last, after the engine, the platform services and the managers set
        // up on top of it are gone.
        GameServerFixture::TearDown();
    }
};
}  // namespace

TEST_F(UITransferAccountTest, LinkingRewardsCloversStoresTheProviderAndCloses) {
    setenv("NIGHTMARK_FACEBOOK_USER", "yeonhwa.fb", 1);
    // Read before linking, to show that the guest account is kept and not replaced by another.
    std::string uuid = FirebaseManager::Instance()->GetUUID();
    GameManager::Instance()->GetObject<UITransferAccount>()->OnTouchFacebook();
    // Linking takes several frames, and the screen closing marks success, so the results are read
    // only after that.
    ASSERT_TRUE(PumpUntil([] { return !GameManager::Instance()->HasKey<UITransferAccount>(); }));
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 30);
    EXPECT_EQ(DataManager::Instance()->ConfigData().LOGIN_TYPE, kLOGIN_TYPE::Facebook);
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uuid);  // the same account, now linked
}

TEST_F(UITransferAccountTest, AFailedLinkShowsTheToastAndStays) {
    setenv("NIGHTMARK_FACEBOOK_USER", "", 1);  // the player backs out of the provider's screen
    GameManager::Instance()->GetObject<UITransferAccount>()->OnTouchFacebook();
    Frames(10);
    EXPECT_TRUE(GameManager::Instance()->HasKey<UITransferAccount>());
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UIToast"), 0);  // the toast is out
    // The login type must still be Guest, since nothing was linked.
    EXPECT_EQ(DataManager::Instance()->ConfigData().LOGIN_TYPE, kLOGIN_TYPE::Guest);
    GameManager::Instance()->GetObject<UITransferAccount>()->OnEscapeEvent();  // the back key leaves
    EXPECT_FALSE(GameManager::Instance()->HasKey<UITransferAccount>());
}
