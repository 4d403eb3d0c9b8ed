#pragma once
#ifdef NM_HAVE_SERVER
#include "support/AdminCommand.h"
#include "GameServer.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/FileUtil.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "net/DownloadManager.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "platform/PlatformServices.h"
#include "support/GameServerFixture.h"
#include "support/ShownToasts.h"

#include <sstream>

// A signed-in guest on a real game server started in-process, with the game's own resources,
// the toast pool and both text tables (the bundle table from the sample content).
class MailScreenFixture : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        StartClient();
        ConnectClient();
        Node::Create("UI Root")->SetTag("UIRoot");
        GameManager::Instance()->SetUIRootTag(kTAG::UIRoot);
        PoolManager::Instance()->Initialization(kTAG::UIRoot);
        PoolManager::Instance()->Create<UIToast>(Constants::kPREFAB_UI_TOAST, 1);
        GameManager::Instance()->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");
        UtilManager::SetBundleTextLoader([](kBUNDLE, const std::string&) {
            return FileUtil::ReadText(NM_RESOURCE_DIR "/../gamedata/Scripts/Korean/STRING_SERVER.json");
        });
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        UtilManager::SetBundleTextLoader(nullptr);
        StartUp();
    }
    void TearDown() override {
        StopClient();
        GameServerFixture::TearDown();
    }
    void SetValues() {
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_MAIL_EXPIRE_DAYS, 7}, {Constants::kIVALUE_MAIL_MAX_COUNT, 100}});
    }
    void SignInGuest() {
        ASSERT_NO_FATAL_FAILURE(SignInAsGuest());
        ASSERT_FALSE(FirebaseManager::Instance()->GetUUID().empty());
        SetValues();
    }
    // Puts a mail in the signed-in player's mailbox with the server's admin command
    // ("send-mail --to UID" plus `args`).
    void SendMail(std::vector<std::string> args) {
        args.insert(args.begin(), {"send-mail", "--to", FirebaseManager::Instance()->GetUUID()});
        ASSERT_EQ(RunAdmin(m_sDataDir + "/server", std::move(args)), 0);
    }
    // Loads the record again, as the next start would, until the mailbox holds `count` mails.
    void Reload(size_t count) {
        DataManager::DestroyInstance();
        bool gotServer = false;
        NetworkManager::Instance()->ReqGetServerData([&] { gotServer = true; }, nullptr);
        ASSERT_TRUE(Until([&] { return gotServer; }));
        NetworkManager::Instance()->SignIn(kLOGIN_TYPE::Guest);
        ASSERT_TRUE(Until([&] { return DataManager::Instance()->UserData().MAIL.size() == count; }));
        SetValues();
    }
    // Toasts showing now, with whether their message is visible yet.
    std::vector<UIToast*> Toasts() const { return ShownToasts(); }
    static std::string Bundle(int code) { return TextManager::Instance()->GetBundleText(code); }
};
#endif
