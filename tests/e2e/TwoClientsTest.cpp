#ifdef NM_HAVE_SERVER
// Two clients on one account: a second device (a copy of this install, run as its own
// `nightmark` process) signs in; the first one's next update is refused with error 1000, and
// it is signed out to the title screen.
#include "e2e/ClientFixture.h"

#include "core/UIBasePopup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
using TwoClientsTest = ClientFixture;
}  // namespace

TEST_F(TwoClientsTest, TheOlderClientIsRefusedWithError1000AndReturnsToTheTitle) {
    const std::string binary = Application::GeneratedResourcePath() + "/../nightmark";
    if (!FileUtil::Exists(binary)) GTEST_SKIP() << "the client is not built";
    FirstStartAsGuest();
    ASSERT_TRUE(Until([] { return ScriptManager::Instance()->IsPlay(); }, 30));
    ASSERT_TRUE(Idle());

    // The other device: the same remembered account and cached content, signed in by itself and
    // on into the story.
    const std::string other = m_sDataDir + "/other";
    std::filesystem::copy(ClientDir(), other, std::filesystem::copy_options::recursive);
    std::ofstream(m_sDataDir + "/other.txt") << "until-top UIValidClient 30\nuntil-top UIScriptOption 60\nquit\n";
    const std::string command = "'" + binary + "' --headless --server " + base + " --data-dir '" + other + "' --input-script '" +
                                m_sDataDir + "/other.txt' > '" + m_sDataDir + "/other.log' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << FileUtil::ReadText(m_sDataDir + "/other.log").value_or("");

    // Leaving the game saves the play time: the server has seen a newer sign-in.
    Engine::Get().SetApplicationFocus(false);
    Frames(2);
    Engine::Get().SetApplicationFocus(true);
    const std::string message = TextManager::Instance()->GetLocalText(40057);
    ASSERT_TRUE(Until([&] { return TopName() == "UIBasePopup" && Text("UIBasePopup/Root/LabelMessage") == message; }, 30))
        << "top " << TopName() << ": " << Text("UIBasePopup/Root/LabelMessage");
    Shot("e2e-duplicate-access");
    // Each refused request says so; confirmed, the player is signed out to the title screen.
    ASSERT_TRUE(Until([&] {
        if (TopName() == "UIBasePopup" && Visible("UIBasePopup/Root/BtnConfirm")) TapPath("UIBasePopup/Root/BtnConfirm");
        return TopName() == "UITitle" && Visible("UITitle/Root/Buttons/BtnGuest");
    }, 30)) << "top " << TopName() << ": " << Text("UIBasePopup/Root/LabelMessage");
    EXPECT_FALSE(GameManager::Instance()->HasKeyTypeName("UILobby"));
    EXPECT_FALSE(ScriptManager::HasInstance() && ScriptManager::Instance()->IsPlay());
}
#endif
