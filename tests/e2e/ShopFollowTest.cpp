#ifdef NM_HAVE_SERVER
// The whole client headless against the game server in-process and the sample content: start,
// download, sign in as a guest, then the shop's follow entry, delivered as mail and claimed.
#include "core/GameManager.h"
#include "core/UIEntryPopup.h"
#include "core/UINetworkProgress.h"
#include "data/DataManager.h"
#include "engine/Device.h"
#include "engine/FileUtil.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Template.h"
#include "engine/ui/UIScrollView.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "platform/LocalStore.h"
#include "platform/PlatformServices.h"
#include "screens/UIShop.h"
#include "screens/UIStoreSheet.h"
#include "story/ScriptManager.h"
#include "support/GameServerFixture.h"

#include <chrono>
#include <thread>

namespace {
class ShopFollowTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        const std::string content = Application::GeneratedResourcePath() + "/../content";
        if (!FileUtil::Exists(content + "/AOS/1/BundleData.json")) GTEST_SKIP() << "the sample content is not built";
        Application::Configure(m_sDataDir + "/client", NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        Preferences::Open(m_sDataDir + "/client/prefs.json");
        ResetNetworkClient();
        GameServerOptions o;
        o.contentRoot = content;
        StartServer(o);
        // As the client's start-up wires this machine's stand-ins.
        ConnectClient();
        if (auto* store = dynamic_cast<LocalStore*>(PlatformServices::Store())) store->Sheet = &UIStoreSheet::Open;
        NetworkManager::Instance()->SetContentURL(baseUrl + "/content");
        device = new RecordingDevice();
        Application::SetDevice(std::unique_ptr<RecordingDevice>(device));
        Engine::Get().SetInputSource(&input);
        ASSERT_NE(Template::Instantiate("Scenes/Start", nullptr), nullptr);
    }
    void TearDown() override {
        Engine::Get().SetInputSource(nullptr);
        StopClient();
        GameServerFixture::TearDown();
    }
    // Runs an input script to its end, a frame at a time, with real time for the server.
    void Play(const std::string& text) {
        InputScript script(input, {[] {
                                       ZpLayer* top = GameManager::HasInstance() ? GameManager::Instance()->GetTopLayer() : nullptr;
                                       return top ? std::string(top->GetTypeName()) : std::string();
                                   },
                                   nullptr, {}});
        ASSERT_TRUE(script.LoadText(text)) << script.Error();
        for (int frame = 0; frame < 100000; ++frame) {
            InputScript::Status s = script.Step(1 / 60.f);
            ASSERT_NE(s, InputScript::Status::Failed) << script.Error();
            if (s != InputScript::Status::Running) return;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        FAIL() << "the script did not finish";
    }
    bool Until(const std::function<bool()>& done) { return GameFixture::Until(done, 20); }

    ScriptedInput input;
    RecordingDevice* device = nullptr;
};
}  // namespace

TEST_F(ShopFollowTest, AFollowEntryDeliversItsMailAndTheRewardIsClaimed) {
    // First start: download the sample content, back out of the Google screen, sign in as a guest.
    Play(R"(until-top UIBasePopup 120
tap UIBasePopup/Root/YesNo/BtnYes
)");
    ASSERT_TRUE(Until([] { return InputScript::FindPath("UITitle/Root/Buttons/BtnGuest") != nullptr; }));
    Play(R"(tap UITitle/Root/Buttons/BtnGuest
until-top UIBasePopup 10
tap UIBasePopup/Root/YesNo/BtnYes
)");
    ASSERT_TRUE(Until([] { return DataManager::Instance()->ConfigData().LOGIN_TYPE == kLOGIN_TYPE::Guest; }));
    ASSERT_TRUE(Until([] { return !GameManager::Instance()->HasKeyTypeName("UITitle"); }));
    const int clovers = DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER);

    // A new player meets the caution screen, which starts the prologue; the shop opens from the top bar over it.
    ASSERT_TRUE(Until([] {
        return ScriptManager::HasInstance() && ScriptManager::Instance()->IsPlay() && !GameManager::Instance()->IsActive<UIEntryPopup>();
    }));
    Play("tap UITopbar/Root/BtnShop\nuntil-top UIShop 10\nframes 2\n");
    // The story's place is saved on the way in; the busy overlay holds touches until the answer.
    ASSERT_TRUE(Until([] { return !GameManager::Instance()->IsActive<UINetworkProgress>(); }));
    Play("tap UIShop/Root/Tabs/BtnItem\nframes 2\n");
    UIShop* shop = GameManager::Instance()->GetObject<UIShop>();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->GetTab(), UIShop::kTAB::Item);
    // The follow entries sit at the end of the list: the player scrolls down to them.
    auto* scroll = shop->GetNode()->Find("Root/ScrollView")->GetComponent<UIScrollView>();
    scroll->MoveRelative({0, 5000});
    scroll->RestrictWithinBounds();
    Play("frames 2\ntap UIShop/Root/ScrollView/GridOfItem/A_05\nframes 2\n");  // follow on Twitter
    ASSERT_EQ(device->m_ListOfURL.size(), 1u);

    // Back from the page: the mail is delivered, the popup says so, the entry is sold out.
    Engine::Get().SetApplicationFocus(false);
    Frames(2);
    Engine::Get().SetApplicationFocus(true);
    Play(R"(until-top UIBasePopup 30
expect-text UIBasePopup/Root/LabelMessage 트위터 팔로우 보상이 우편함에 도착했어요.
tap UIBasePopup/Root/BtnConfirm
frames 2
)");
    EXPECT_NE(shop->GetNode()->Find("Root/ScrollView/GridOfItem/B_05"), nullptr);
    Play("tap UIShop/Header/BtnClose\nframes 2\n");
    EXPECT_FALSE(GameManager::Instance()->HasKeyTypeName("UIShop"));

    // The lobby's mail button: the mail is there; opened and claimed, the clovers rise.
    GameManager::Instance()->PushTypeName("UIMail", Constants::kPREFAB_UI_MAIL);
    Play(R"(until-top UIMail 10
frames 30
tap UIMail/Root/ScrollView/Grid/001
until-top UIMailPopup 30
expect-text UIMailPopup/Root/LabelTitle [000000]팔로우해 주셔서 고마워요! 보상을 받아 주세요.[-]
tap UIMailPopup/Root/BtnConfirm
frames 30
)");
    ASSERT_TRUE(Until([&] { return DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER) == clovers + 10; }));
    ASSERT_EQ(DataManager::Instance()->UserData().MAIL.size(), 1u);
    EXPECT_NE(DataManager::Instance()->UserData().MAIL[0].OBTAIN_DT, 0);
}
#endif
