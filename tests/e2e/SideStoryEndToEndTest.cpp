#ifdef NM_HAVE_SERVER
// A guest buys and plays a side story and takes an investigation step, all by touches on the
// screens' own buttons, against a real game server started in-process; the server's record is
// read back with its admin command.
#include "support/GameServerFixture.h"
#include "screens/SideStoryScreenFixture.h"

#include "support/AdminCommand.h"
#include "RewardCallbacks.h"
#include "SignedMessage.h"
#include "core/UIEntryPopup.h"
#include "core/UIFade.h"
#include "net/FirebaseManager.h"
#include "platform/PlatformServices.h"

#include <algorithm>
#include <sstream>

using namespace side_story_test;

namespace {
class SideStoryEndToEndTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        StartClient();
        ScriptManager::GetHooks() = {};
        ConnectClient();
        Engine::Get().SetInputSource(&input);
        gm = BuildScreenScene();
        gm->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        ResourceManager::Instance()->Initialization("Pre/", true);
        HoldAssets("scripts", SampleScripts());
        HoldAssets("atlas", SideStoryAtlas());
        SoundManager::SetBundleClipLoader([](kBUNDLE, const std::string& path) { return AudioClip::Silent(path, 0.2f); });
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        StartUp();
        SignIn();
        ScriptManager::Instance()->Initialization();
    }
    void TearDown() override {
        SoundManager::SetBundleClipLoader(nullptr);
        Engine::Get().SetInputSource(nullptr);
        ScriptManager::GetHooks() = {};
        StopClient();
        GameServerFixture::TearDown();
    }
    // The server record, then the whole user record; the value table as the content has it.
    void SignIn() {
        DataManager::DestroyInstance();
        DataManager::Instance()->SetAutoLogin(kLOGIN_TYPE::None);  // set again when the record has come
        ASSERT_NO_FATAL_FAILURE(SignInAsGuest());
        ASSERT_TRUE(Idle());
        DataManager::Instance()->Initialization();
        ASSERT_EQ(DataManager::Instance()->GetValue(Constants::kIVALUE_INVESTIGATION_DELAY), 1800);
    }
    int Admin(std::vector<std::string> args) { return RunAdmin(m_sDataDir + "/server", std::move(args)); }
    Json ServerRecord() { return ServerRecordOf(m_sDataDir + "/server", FirebaseManager::Instance()->GetUUID()); }
    // A touch on the widget at `path` under `root`, as a finger would land on it.
    void TapAt(Node* root, std::string_view path) {
        Node* n = root ? root->Find(path) : nullptr;
        ASSERT_NE(n, nullptr) << path;
        TapNode(n);
    }
    void TapNode(Node* n) {
        ASSERT_NE(n, nullptr);
        Vector3 at = n->WorldPosition();
        input.Tap(Engine::Get().WorldToScreen({at.x, at.y}));
        Frames(2);
    }
    Node* Layer(std::string_view typeName) const {
        ZpObject* o = gm->FindTypeName(typeName);
        return o ? o->GetNode() : nullptr;
    }
    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }

    ScriptedInput input;
    GameManager* gm = nullptr;
};
}  // namespace

TEST_F(SideStoryEndToEndTest, BuyAndPlayASideStoryThenTakeAnInvestigationStep) {
    // Ten keys by mail, claimed as the mailbox claims them.
    Admin({"send-mail", "--to", FirebaseManager::Instance()->GetUUID(), "--title", "열쇠 선물", "--reward", "1000:10"});
    SignIn();
    DataManager::Instance()->SetStoryQueries(ScriptManager::Instance());  // the new record's director, as after a sign-in
    ASSERT_EQ(User().MAIL.size(), 1u);
    bool claimed = false;
    NetworkManager::Instance()->ReqObtainMail(User().MAIL, {{Constants::kITEM_KEY, 10}}, [&] { claimed = true; });
    ASSERT_TRUE(PumpUntil([&] { return claimed; }));
    ASSERT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 10);
    // The round's second episode (direction 102) is finished, which opens side story 201.
    User().FOLLOWING.COMPLETE_STORY = {102};
    bool finished = false;
    NetworkManager::Instance()->ReqFinishStory(3, [&] { finished = true; });
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    ASSERT_TRUE(DataManager::Instance()->HasCompleteStory(102));

    // The lobby opens the list by its type name.
    gm->PushTypeName("UISideStory", Constants::kPREFAB_UI_SIDE_STORY);
    Frames(2);
    auto* list = dynamic_cast<UISideStory*>(gm->FindTypeName("UISideStory"));
    ASSERT_NE(list, nullptr);
    UISideStorySlot* slot = nullptr;
    for (UISideStorySlot* s : list->Slots())
        if (s->GetData().INDEX == 201) slot = s;
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->IsUnlockShown());
    TapNode(slot->ThumbnailSprite()->GetNode());
    Node* popupNode = Layer("UISideStoryPopup");
    ASSERT_NE(popupNode, nullptr) << "the buy popup";
    TapAt(popupNode, "Root/BtnBuy");
    TapAt(Layer("UIBasePopup"), "Root/YesNo/BtnYes");
    auto* buy = dynamic_cast<UISideStoryPopup*>(gm->FindTypeName("UISideStoryPopup"));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return buy->IsPlayShown() && Idle(); }));
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 7);
    EXPECT_FALSE(slot->IsUnlockShown()) << "the list shows it bought";

    Json rec = ServerRecord();
    ASSERT_TRUE(rec.is_object());
    EXPECT_TRUE(rec["SIDE_STORY"].contains("201")) << rec["SIDE_STORY"].dump();
    EXPECT_EQ(rec["ITEM"]["1000"], 7);
    EXPECT_EQ(rec["CONSUME_ITEM"]["1000"], 3);

    // Playing hands the story to the director and closes both side-story screens.
    Frames(30);  // past the busy overlay
    TapAt(popupNode, "Root/BtnPlay");
    Frames(1);
    ScriptManager* sm = ScriptManager::Instance();
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 201);
    EXPECT_EQ(sm->CurrentType(), ScriptManager::kTYPE::SideStory);
    EXPECT_EQ(gm->FindTypeName("UISideStory"), nullptr);
    EXPECT_EQ(gm->FindTypeName("UISideStoryPopup"), nullptr);
    auto* entry = gm->GetObject<UIEntryPopup>();
    ASSERT_NE(entry, nullptr);
    entry->EndCallback();
    Frames(1);
    ASSERT_TRUE(sm->IsPlay());
    std::vector<kACHIEVEMENT> achievements;
    NetworkManager::GetHooks().reportAchievement = [&](kACHIEVEMENT a) { achievements.push_back(a); };
    // Read to the end: the finish reaches the server's round.
    for (int i = 0; i < 200 && sm->IsPlay() && sm->GetCurrentIndex() < 11; ++i) {
        input.Tap(Engine::Get().WorldToScreen({0, 200}));
        Frames(2);
    }
    // The last line closes the story once the server has taken the finish.
    ASSERT_TRUE(PumpUntil([&] {
        if (sm->IsPlay()) input.Tap(Engine::Get().WorldToScreen({0, 200}));
        return !sm->IsPlay();
    })) << "line " << sm->GetCurrentIndex() << " state " << EnumName(sm->GetState());
    ASSERT_TRUE(PumpUntil([&] { return DataManager::Instance()->HasRoundCompleteStory(201) && Idle(); }));
    // The first side story read: the first of the side-story achievements, and only it.
    EXPECT_EQ(DataManager::Instance()->GetCompleteEndingCount(DataManager::kTYPE_SIDE_STORY), 1);
    EXPECT_EQ(std::count(achievements.begin(), achievements.end(), kACHIEVEMENT::HiddenStory_1), 1);
    EXPECT_EQ(std::count(achievements.begin(), achievements.end(), kACHIEVEMENT::HiddenStory_2), 0);
    NetworkManager::GetHooks().reportAchievement = nullptr;
    rec = ServerRecord();
    EXPECT_TRUE(rec["ROUND"]["COMPLETE_STORY"].contains("201")) << rec["ROUND"].dump();
    EXPECT_TRUE(!rec.contains("SIDE_FOLLOWING") || rec["SIDE_FOLLOWING"].is_null() || rec["SIDE_FOLLOWING"].value("INDEX", 0) == 0);

    // The fade back to the lobby ends by itself.
    ASSERT_TRUE(PumpUntil([&] { return !gm->HasKey<UIFade>(); }));
    Frames(1);

    // One investigation step: a watched video, its reward and the cool-down from the value table.
    int videos = 0;
    ScriptManager::GetHooks().showRewardedVideo = [&](kAD, std::function<void(ScriptManager::kVIDEO_RESULT)> done) {
        ++videos;
        // The network reports the view to the game server before the game hears of it.
        const std::string uid = FirebaseManager::Instance()->GetUUID(), tx = "e2e-video";
        Json body = {{"network", "offerwall"}, {"uid", uid}, {"transaction", tx}, {"placement", "Investigation"}};
        body["signature"] = SignedMessage::Sign(kCALLBACK_KEY, RewardCallbacks::SignedVideoText("offerwall", uid, tx, "Investigation"));
        httplib::Client network("127.0.0.1", server->Port());
        auto r = network.Post("/callback/video", body.dump(), "application/json");
        EXPECT_TRUE(r && r->status == 200);
        done(ScriptManager::kVIDEO_RESULT::Rewarded);
    };
    gm->PushTypeName("UIInvestigationReport", Constants::kPREFAB_UI_INVESTIGATION);
    Frames(2);
    auto* report = dynamic_cast<UIInvestigationReport*>(gm->FindTypeName("UIInvestigationReport"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->ButtonLabel()->GetText(), TextManager::Instance()->GetBundleText(51011));
    int64_t before = NetworkManager::Instance()->GetCurrentUTCTime();
    TapAt(report->GetNode(), "Root/BtnInvestigate");
    ASSERT_TRUE(PumpUntil([&] { return User().INVESTIGATION_QTY == 1 && Idle(); }))
        << videos << " " << ::testing::PrintToString(gm->Keys()) << " top " << (gm->GetTopLayer() ? gm->GetTopLayer()->GetTypeName() : "none");
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 5);
    EXPECT_TRUE(report->Steps()[0]->IsRewarded());
    EXPECT_GT(report->GetRemainTime(), 1790.0f);
    rec = ServerRecord();
    EXPECT_EQ(rec["INVESTIGATION_QTY"], 1);
    EXPECT_EQ(rec["ITEM"]["2000"], 5);
    EXPECT_EQ(rec["ITEM"]["1000"], 7);
    ASSERT_TRUE(rec.contains("INVESTIGATION_DT"));
    int64_t dt = rec["INVESTIGATION_DT"].is_string() ? std::stoll(rec["INVESTIGATION_DT"].get<std::string>())
                                                      : rec["INVESTIGATION_DT"].get<int64_t>();
    EXPECT_GE(dt, before);
    EXPECT_LE(dt, NetworkManager::Instance()->GetCurrentUTCTime());

    // A second touch during the cool-down asks for no video.
    TapAt(report->GetNode(), "Root/BtnInvestigate");
    EXPECT_EQ(videos, 1);
}
#endif
