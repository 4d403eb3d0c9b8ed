#ifdef NM_HAVE_SERVER
// A later start that must download the content again asks first. The player switches away while
// the question is up: nothing is sent for an account that is not signed in yet, the question
// stays as it was, and answering it goes on into the game.
#include "e2e/ClientFixture.h"

#include <filesystem>

namespace {
using StartUpQuestionTest = ClientFixture;
}  // namespace

TEST_F(StartUpQuestionTest, LosingFocusDuringTheDownloadQuestionLeavesTheQuestionAnswerable) {
    NewAccountLeftAtTheStart();
    std::filesystem::remove_all(ClientDir() + "/PackageCache");
    StartClient();
    ASSERT_TRUE(Until([] { return TopName() == "UIBasePopup" && Visible("UIBasePopup/Root/YesNo/BtnYes"); }, 60)) << "top " << TopName();
    ASSERT_TRUE(Idle());
    const std::string question = Text("UIBasePopup/Root/LabelMessage");
    ASSERT_FALSE(question.empty());

    Engine::Get().SetApplicationFocus(false);
    Frames(2);
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u) << "no play time without a signed-in record";
    Engine::Get().SetApplicationFocus(true);
    ASSERT_TRUE(Idle());
    Frames(10);
    EXPECT_EQ(TopName(), "UIBasePopup");
    EXPECT_EQ(Text("UIBasePopup/Root/LabelMessage"), question);
    EXPECT_TRUE(Visible("UIBasePopup/Root/YesNo/BtnYes"));
    EXPECT_FALSE(Visible("UIBasePopup/Root/BtnConfirm"));

    // Yes downloads, and the remembered guest signs in by itself.
    TapPath("UIBasePopup/Root/YesNo/BtnYes");
    ASSERT_TRUE(Until([] { return GameManager::Instance()->HasKeyTypeName("UILobby"); }, 120)) << "top " << TopName();
}
#endif
