/*
 * Checks what the game reports to analytics by calling each event method and reading back what a
 * recording service received. Parameters are flattened into one line of text, so names, order,
 * values and types are compared together. The round in those events comes from the player's data,
 * so the fixture sets it to a known value before each test, and one test changes it between two
 * events. The last check removes the service altogether.
 */
#include "data/DataManager.h"
#include "services/AnalyticsManager.h"
#include "services/AndroidManager.h"
#include "support/PlatformFixture.h"

namespace {
class AnalyticsManagerTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Starts from a new DataManager, so no player data from another test can change the round.
        DataManager::DestroyInstance();
        // This count is the source of ROUND=3 in the expected texts; a different number here would
        // change each of them.
        DataManager::Instance()->MutableUserData().SYNTHESIS.COMPLETE_COUNT = 3;
        AndroidManager::Instance()->Initialization();
    }
    void TearDown() override {
        // Gone before the platform services are taken down, the reverse of the order in SetUp().
        DataManager::DestroyInstance();
        PlatformFixture::TearDown();
    }
    // "NAME=1,ROUND=3" with texts quoted.
    static std::string Params(const std::vector<AnalyticsParameter>& params) {
        std::string out;
        for (const auto& p : params) {
            if (!out.empty()) out += ",";
            out += p.name + "=";
            // Only integers and texts are expected. The quotes keep the two apart: REWARD=5 is a
            // number, while a text 5 would appear as '5'. Any other type would make std::get throw
            // and fail the test.
            if (auto* i = std::get_if<int64_t>(&p.value)) out += std::to_string(*i);
            else out += "'" + std::get<std::string>(p.value) + "'";
        }
        return out;
    }
};
}  // namespace

TEST_F(AnalyticsManagerTest, EveryEventHasItsNameAndParametersInOrder) {
    struct Case {
        std::function<void(AnalyticsManager*)> log;
        std::string name;
        std::string params;
    };
    // The one app that counts as installed, which is why PromotionShop reports DOWNLOAD='Y' for it
    // and 'N' for the absent one.
    host->installed = {"com.example.installed"};
    std::vector<Case> cases = {
        {[](auto* a) { a->StoryStart(1101); }, "StoryStart", "NAME=1101,ROUND=3"},
        {[](auto* a) { a->StoryEscape(1101, 42); }, "StoryEscape", "NAME=1101,INDEX=42,ROUND=3"},
        {[](auto* a) { a->StoryEnd(1102); }, "StoryEnd", "NAME=1102,ROUND=3"},
        {[](auto* a) { a->SelectImgPurchase(1, 2, 3); }, "SelectImgPurchase", "NAME=1,INDEX=2,SELECT=3,ROUND=3"},
        {[](auto* a) { a->SelectImgChoice(1, 2, 3); }, "SelectImgChoice", "NAME=1,INDEX=2,SELECT=3,ROUND=3"},
        {[](auto* a) { a->SelectNormalPurchase(1, 2, 3); }, "SelectNormalPurchase", "NAME=1,INDEX=2,SELECT=3,ROUND=3"},
        {[](auto* a) { a->SelectNormalChoice(1, 2, 3); }, "SelectNormalChoice", "NAME=1,INDEX=2,SELECT=3,ROUND=3"},
        {[](auto* a) { a->BannerShopConditionY(); }, "BannerShopConditionY", ""},
        {[](auto* a) { a->BannerShopConditionN(); }, "BannerShopConditionN", ""},
        {[](auto* a) { a->AdBadEnding(1103, 9); }, "AdBadEnding", "NAME=1103,INDEX=9,ESCAPE='N',ROUND=3"},
        {[](auto* a) { a->AdInvestigateJournal(); }, "AdInvestigateJournal", "ESCAPE='N',ROUND=3"},
        {[](auto* a) { a->PromotionShop("com.example.installed"); }, "PromotionShop", "NAME='com.example.installed',DOWNLOAD='Y'"},
        {[](auto* a) { a->PromotionShop("com.example.absent"); }, "PromotionShop", "NAME='com.example.absent',DOWNLOAD='N'"},
        {[](auto* a) { a->PromotionEnd("com.example.absent"); }, "PromotionEnd", "NAME='com.example.absent'"},
        {[](auto* a) { a->AdFreeCharge("Tapjoy", 5); }, "AdFreeCharge", "NAME='Tapjoy',REWARD=5,ROUND=3"},
        {[](auto* a) { a->InfoPlay(3600, 12, 7); }, "InfoPlay", "TIME=3600,CLOVER=12,KEY=7,ROUND=3"},
        {[](auto* a) { a->ShareTwitter(90001, true); }, "ShareTwitter", "NAME=90001,REWARD='Y'"},
        {[](auto* a) { a->ShareFacebook(90002, false); }, "ShareFacebook", "NAME=90002,REWARD='N'"},
        {[](auto* a) { a->Review(4); }, "Review", "CHAR=4"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the event at index 0 is the one just logged and a method that
        // logs twice is caught by the size check.
        analytics->events.clear();
        c.log(AnalyticsManager::Instance());
        ASSERT_EQ(analytics->events.size(), 1u) << c.name;
        EXPECT_EQ(analytics->events[0].name, c.name);
        EXPECT_EQ(Params(analytics->events[0].params), c.params) << c.name;
    }
}

TEST_F(AnalyticsManagerTest, RoundIsReadWhenTheEventIsBuiltAndTheUserIdIsSet) {
    AnalyticsManager::Instance()->Initialization("uid-9");
    EXPECT_EQ(analytics->uid, "uid-9");
    AnalyticsManager::Instance()->StoryStart(1);
    // Changed between two identical calls. The first event must keep 3 and the second must carry
    // 4, so the round is neither remembered from start-up nor looked up again later.
    DataManager::Instance()->MutableUserData().SYNTHESIS.COMPLETE_COUNT = 4;
    AnalyticsManager::Instance()->StoryStart(1);
    EXPECT_EQ(Params(analytics->events[0].params), "NAME=1,ROUND=3");
    EXPECT_EQ(Params(analytics->events[1].params), "NAME=1,ROUND=4");
    // Without a service events are dropped quietly.
    PlatformServices::SetAnalytics(nullptr);
    // There is nothing left to record the event, so the check is simply that the call returns.
    AnalyticsManager::Instance()->StoryEnd(1);
}
