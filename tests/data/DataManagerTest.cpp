/*
 * Checks how DataManager turns JSON answers into its user and server records, merges partial
 * answers into them, and answers questions such as item counts, endings reached and offers
 * available. A full answer replaces the user record, while the ParseTo methods change one part in
 * place. Story facts come from FakeStory, which the fixture hands to a fresh DataManager for every
 * test. The last test adds a UI root and a popup, because a shortage of items can be shown on
 * screen.
 */
#include "data/DataManager.h"
#include "engine/meta/RecordJson.h"
#include "support/GameFixture.h"

namespace {
// Fixed story data: the endings 9002 and 9003 lead to the same scene, as do the bad endings 8001
// and 8002, so counts by scene differ from counts by index.
class FakeStory : public StoryQueries {
public:
    bool IsImageSelect(int i) const override { return i >= 500 && i < 600; }
    // The first number of a row separates the endings in the counts below, 92 for happy and 93 for
    // normal; the second is the scene, which is counted once.
    std::optional<EndingRow> FindEnding(int index) const override {
        switch (index) {
            case 9001: return EndingRow{92, 1};
            case 9002: return EndingRow{93, 2};
            case 9003: return EndingRow{93, 2};  // shares its scene number with 9002
            case 9004: return EndingRow{93, 3};
            default: return std::nullopt;
        }
    }
    std::optional<int> FindBadEndingScene(int badIndex) const override {
        if (badIndex == 8001 || badIndex == 8002) return 40;
        if (badIndex == 8003) return 41;
        return std::nullopt;
    }
    bool IsSideStory(int index) const override { return index == 201 || index == 202; }
};

class DataManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The singleton keeps its records between tests, so it is rebuilt before the queries are
        // set.
        DataManager::DestroyInstance();
        dm = DataManager::Instance();
        dm->SetStoryQueries(&story);
    }
    void TearDown() override {
        // Destroyed here because it was given a pointer to story, a member of this fixture that
        // goes away after TearDown.
        DataManager::DestroyInstance();
        GameFixture::TearDown();
    }
    Json J(const char* text) { return Json::parse(text); }
    FakeStory story;
    DataManager* dm = nullptr;
};

// Sample sign-in answer in its wire form: lists of codes arrive as objects whose keys are the
// codes in quotes, a count may be a string, and an unknown member is ignored. 501 is in both
// select lists, and 7 is a completed story that is no ending.
const char* kUser = R"({
  "DT": 1767225600000, "NICK": "탐정", "TUTORIAL": 1, "UNKNOWN_MEMBER": 5,
  "ITEM": {"1000": 10, "2000": "25"},
  "CONSUME_ITEM": {"1000": 3},
  "ROUND": {"MAIN_INDEX": 4, "PlayTime": 120.5, "SELECT": {"11": 1, "501": 1}, "CUT_SCENE": {"3": 1}, "COMPLETE_STORY": {}},
  "SYNTHESIS": {"COMPLETE_COUNT": 0, "SELECT": {"502": 1, "501": 1}, "COMPLETE_STORY": {"9002": 1, "9003": 1, "9001": 1, "8001": 1, "8002": 1, "8003": 1, "7": 1}},
  "FOLLOWING": {"INDEX": 0},
  "MAIL": {"100": {"MAIL_ID": 100, "TITLE": "환영", "TYPE": 0}, "200": {"MAIL_ID": 200, "TITLE": "보상"}},
  "SIDE_STORY": {"5001": 1},
  "PURCHASE": {"77": {"1767225600000": "", "1767225600001": ""}},
  "TWITTER_SHARED": {"90001": 1}
})";
}  // namespace

TEST_F(DataManagerTest, FreshRecordsAndSettingsDefaults) {
    const USER_DATA& u = dm->UserData();
    EXPECT_EQ(u.ROUND.MAIN_INDEX, 0);
    EXPECT_EQ(u.FOLLOWING.INDEX, 0);
    EXPECT_TRUE(u.ITEM.empty() && u.MAIL.empty() && u.SIDE_STORY.empty());
    Preferences::Open(m_sDataDir + "/prefs.json");
    CONFIG_DATA c = dm->ConfigData();
    EXPECT_TRUE(c.BGM_SOUND && c.EFFECT_SOUND && c.VIBRATE && c.PUSH && c.VOICE);
    EXPECT_EQ(c.LOGIN_TYPE, kLOGIN_TYPE::None);
    EXPECT_EQ(c.BUNDLE_VERSION, 0);
    EXPECT_EQ(c.VoiceDownload, kVOICE_DOWNLOAD::None);
    dm->SetAutoLogin(kLOGIN_TYPE::Google);
    Preferences::Open(m_sDataDir + "/prefs.json");
    EXPECT_EQ(dm->ConfigData().LOGIN_TYPE, kLOGIN_TYPE::Google);
    EXPECT_TRUE(dm->ConfigData().BGM_SOUND);
}

TEST_F(DataManagerTest, FullLoadTurnsWireMapsIntoRecords) {
    ASSERT_TRUE(dm->SetUserData(kUser));
    const USER_DATA& u = dm->UserData();
    EXPECT_EQ(u.NICK, "탐정");
    EXPECT_EQ(dm->GetItemCount(Constants::kITEM_KEY), 10);
    EXPECT_EQ(dm->GetItemCount(Constants::kITEM_CLOVER), 25);
    EXPECT_EQ(dm->GetItemCount(0), 0);
    EXPECT_EQ(dm->GetConsumeItemCount(1000), 3);
    EXPECT_EQ(u.ROUND.MAIN_INDEX, 4);
    // The fraction is cut off: 120.5 becomes 120.
    EXPECT_EQ(u.ROUND.PlayTime, 120);
    EXPECT_TRUE(dm->HasRoundSelect(11));
    // HasSelect finds 502 in the synthesis, while HasRoundSelect looks just at the round, which
    // does not have it.
    EXPECT_TRUE(dm->HasSelect(502));
    EXPECT_FALSE(dm->HasRoundSelect(502));
    EXPECT_TRUE(dm->HasRoundCutScene(3));
    EXPECT_FALSE(dm->HasCutScene(0));
    EXPECT_TRUE(dm->HasSideStory(5001));
    EXPECT_TRUE(dm->HasTwitterShared(90001));
    EXPECT_FALSE(dm->HasFacebookShared(90001));
    ASSERT_EQ(u.MAIL.size(), 2u);
    EXPECT_EQ(dm->GetPurchaseDeliveries().at("77").size(), 2u);
    EXPECT_EQ(dm->GetSelectedImageCount(), 2);  // 501 in both lists counts once

    // A second sign-in replaces everything; without ROUND the round reads as cleared.
    ASSERT_TRUE(dm->SetUserData(R"({"NICK": "x"})"));
    EXPECT_EQ(dm->UserData().ROUND.MAIN_INDEX, 0);
    EXPECT_TRUE(dm->UserData().MAIL.empty());
    EXPECT_FALSE(dm->SetUserData("[1,2]"));
    EXPECT_EQ(dm->UserData().NICK, "x");  // unchanged by a malformed answer
}

TEST_F(DataManagerTest, PartMerges) {
    dm->SetUserData(kUser);
    USER_DATA& u = dm->MutableUserData();
    Json round = J(R"({"MAIN_INDEX": 5, "SELECT": {"12": 1, "11": 1}})");
    dm->ParseToRound(&round);
    EXPECT_EQ(u.ROUND.MAIN_INDEX, 5);
    // New codes go behind those already there, and 11 is not added twice.
    EXPECT_EQ(u.ROUND.SELECT, (std::vector<int>{11, 501, 12}));
    EXPECT_EQ(u.ROUND.CUT_SCENE, std::vector<int>{3});  // not named: kept
    Json null = nullptr;
    dm->ParseToSynthesis(&null);
    EXPECT_EQ(u.SYNTHESIS.SELECT.size(), 2u);  // the synthesis is never cleared
    // A null part clears the round, unlike the synthesis above.
    dm->ParseToRound(&null);
    EXPECT_EQ(u.ROUND.MAIN_INDEX, 0);
    EXPECT_TRUE(u.ROUND.SELECT.empty());

    std::vector<int> list;
    // The keys decide: 3 is listed once although it comes twice in the object and the object is
    // parsed twice, x is no number, and -4 counts despite its value of 0.
    Json twice = J(R"({"3": 1, "3": 2, "x": 1, "-4": 0})");
    DataManager::ParseToIntValue(list, &twice);
    DataManager::ParseToIntValue(list, &twice);
    EXPECT_EQ(list, (std::vector<int>{3, -4}));

    Json items = J(R"({"1000": 7, "3103": 1, "bad": 2})");
    DataManager::ParseToItem(u.ITEM, &items);
    // Amounts are replaced and not added up: 1000 goes from 10 to 7, while 2000 is not named and
    // stays at 25.
    EXPECT_EQ(dm->GetItemCount(1000), 7);
    EXPECT_EQ(dm->GetItemCount(2000), 25);
    EXPECT_EQ(dm->GetItemCount(3103), 1);

    FOLLOWING_DATA f;
    Json follow = J(R"({"INDEX": 3, "SCRIPT_INDEX": 17, "SELECT": {"40": 1}})");
    DataManager::ParseToFollowing(f, &follow);
    EXPECT_EQ(f.INDEX, 3);
    EXPECT_EQ(f.SELECT, std::vector<int>{40});
    DataManager::ParseToFollowing(f, nullptr);
    EXPECT_EQ(f, FOLLOWING_DATA{});
}

TEST_F(DataManagerTest, MailMergeAddsUpdatesAndRemoves) {
    dm->SetUserData(kUser);
    Json change = J(R"({"100": {"OPEN_DT": 5}, "200": null, "300": {"MAIL_ID": 300, "TITLE": "새 편지"}})");
    dm->ParseToMail(&change);
    const auto& mails = dm->UserData().MAIL;
    // There were two mails before; 200 is removed by its null and 300 is added behind 100, so two
    // are left.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].MAIL_ID, 100);
    EXPECT_EQ(mails[0].OPEN_DT, 5);
    EXPECT_EQ(mails[0].TITLE, "환영");  // only the members present are overwritten
    EXPECT_EQ(mails[1].TITLE, "새 편지");
}

TEST_F(DataManagerTest, EndingCountsSkipSharedScenesAndCurrentRound) {
    dm->SetUserData(kUser);
    EXPECT_EQ(dm->GetCompleteEndingCount(DataManager::kTYPE_NORMAL_ENDING), 1);  // 9002 and 9003 share scene 2
    EXPECT_EQ(dm->GetCompleteEndingCount(DataManager::kTYPE_HAPPY_ENDING), 1);
    EXPECT_EQ(dm->GetCompleteEndingCount(DataManager::kTYPE_BAD_ENDING), 2);     // scenes 40 and 41
    // One normal, one happy and two bad scenes; story 7 belongs to none of them.
    EXPECT_EQ(dm->GetCompleteEndingCount(DataManager::kTYPE_ANY), 4);
    dm->MutableUserData().ROUND.COMPLETE_STORY = {9004};  // this round: not counted
    EXPECT_EQ(dm->GetCompleteEndingCount(DataManager::kTYPE_NORMAL_ENDING), 1);
}

TEST_F(DataManagerTest, SpecialPackageWindow) {
    // In the lobby the offer is there at index 4, in the shop from 4 to 6; either needs a
    // following index and a complete count of 0, which the last two rows break one at a time.
    struct Case {
        int mainIndex, following, completeCount;
        bool lobby, shop;
    } cases[] = {
        {3, 0, 0, false, false}, {4, 0, 0, true, true}, {5, 0, 0, false, true}, {6, 0, 0, false, true},
        {7, 0, 0, false, false}, {4, 12, 0, false, false}, {4, 0, 1, false, false},
    };
    for (const auto& c : cases) {
        USER_DATA& u = dm->MutableUserData();
        u.ROUND.MAIN_INDEX = c.mainIndex;
        u.FOLLOWING.INDEX = c.following;
        u.SYNTHESIS.COMPLETE_COUNT = c.completeCount;
        EXPECT_EQ(dm->IsSpecialPackageBuyable(false), c.lobby) << c.mainIndex << " " << c.following << " " << c.completeCount;
        EXPECT_EQ(dm->IsSpecialPackageBuyable(true), c.shop) << c.mainIndex << " " << c.following << " " << c.completeCount;
    }
}

TEST_F(DataManagerTest, ValueTableAndItems) {
    dm->SetValueTable({{51002, 30}, {100, 8}, {100, 9}});
    // The first of two rows with the same index wins, and an index that is not in the table gives
    // 0.
    EXPECT_EQ(dm->GetValue(100), 8);
    EXPECT_EQ(dm->GetValue(51001), 0);
    dm->SetUserData(R"({"ITEM": {"1000": 3}})");
    // Passing false asks without showing the popup; 3 of item 1000 cover a need of 3 but not of 5,
    // and an item that is not held counts as 0.
    EXPECT_FALSE(dm->HasItem(1000, 5, false));
    EXPECT_TRUE(dm->HasItem(1000, 3, false));
    EXPECT_FALSE(dm->HasItem(2000, 1, false));
}

TEST_F(DataManagerTest, ServerRecordTakesTheAndroidPlatform) {
    const char* server = R"({
      "DT": 1767225600000,
      "PLATFORM_DATA": {"AOS": {"ESSENTIAL_VERSION": 12, "REVIEW_VERSION": 14, "URL": "market://x",
                                "VERSION": {"a": {"VERSION_CODE": 14, "BUNDLE_VERSION": 3}, "b": {"VERSION_CODE": 13, "BUNDLE_VERSION": 2}},
                                "CHECK_SERVER": {"TYPE": 0}},
                        "IOS": {"ESSENTIAL_VERSION": 99}},
      "NOTICE": {"1": {"IMAGE_PATH": "http://x/n1.png", "STDT": 0}, "2": null},
      "MAIL": {"5": {"MAIL_ID": 5, "TITLE": "공지 보상"}}
    })";
    ASSERT_TRUE(dm->SetServerData(server));
    const SERVER_DATA& s = dm->ServerData();
    EXPECT_EQ(s.DT, 1767225600000);
    // Taken from the AOS part; the IOS part with its 99 is left aside.
    EXPECT_EQ(s.PLATFORM_DATA.ESSENTIAL_VERSION, 12);
    ASSERT_EQ(s.PLATFORM_DATA.VERSION.size(), 2u);
    EXPECT_EQ(s.PLATFORM_DATA.VERSION[0].BUNDLE_VERSION, 3);
    // The null entry is dropped, so one of the two notices is left.
    EXPECT_EQ(s.NOTICE.size(), 1u);
    EXPECT_EQ(s.MAIL.size(), 1u);
    EXPECT_TRUE(dm->IsReviewVersion());
    EXPECT_FALSE(dm->SetServerData(R"({"DT": 5})"));  // no platform data: the record stays
    EXPECT_EQ(dm->ServerData().DT, 1767225600000);
}

#include "core/GameManager.h"
#include "core/TextManager.h"
#include "engine/Node.h"
#include "core/UIBasePopup.h"
#include "engine/ui/UILabel.h"

TEST_F(DataManagerTest, ShortageShowsThePopupForTheMissingCurrency) {
    Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
    Resources::ClearCache();
    Node::Create("UI Root")->SetTag("UIRoot");
    // The tagged node is created first so that it can be found by its tag, and the popup is pushed
    // afterwards.
    GameManager::Instance()->SetUIRootTag(kTAG::UIRoot);
    GameManager::Instance()->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    ASSERT_NE(popup, nullptr);
    UtilManager::SetBundleTextLoader([](kBUNDLE, const std::string&) -> std::optional<std::string> {
        return R"([{"INDEX":51016,"STRING":"열쇠가 부족합니다."},{"INDEX":51019,"STRING":"클로버가 부족합니다."}])";
    });
    TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
    UtilManager::SetBundleTextLoader(nullptr);
    dm->SetUserData(R"({"ITEM": {"1000": 3}})");
    EXPECT_TRUE(dm->HasItem(1000, 3, true));
    EXPECT_FALSE(popup->GetNode()->ActiveSelf());  // enough: nothing shown
    EXPECT_FALSE(dm->HasItem(1000, 5, true));
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_TRUE(popup->IsYesNoShown());
    EXPECT_EQ(popup->MessageLabel()->GetText(), "열쇠가 부족합니다.");
    // Answers the first popup before the next shortage, of item 2000, which has to fill it with
    // its own text.
    popup->OnBtnNo();
    EXPECT_FALSE(dm->HasItem(2000, 1, true));
    EXPECT_EQ(popup->MessageLabel()->GetText(), "클로버가 부족합니다.");
}
