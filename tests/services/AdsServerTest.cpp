// Offerwall credits and promotion rewards as the game server records them.
#ifdef NM_HAVE_SERVER
#include "e2e/SignedInGameFixture.h"
#include "services/AdsFixture.h"

namespace {
// Signs in against a real game server, then compares the client's own item count with the record
// the server keeps for the same account.
class AdsServerTest : public SignedInGameFixture {
protected:
    // The outer key is the bundle and the inner map goes from table path to JSON text. Only the
    // promotion table has rows; the story tables are empty arrays, since neither test plays an
    // episode.
    std::map<std::string, std::map<std::string, std::string>> Content() const override {
        return {{"scripts",
                 {{"Pre/Scripts/DIRECTION_SEQ.json", "[]"},
                  {"Pre/Scripts/ENDING_SEQ.json", "[]"},
                  {"Pre/Scripts/BAD_ENDING.json", "[]"},
                  {"Pre/Scripts/SELECT.json", "[]"},
                  {"Pre/Scripts/ADS.json", ads_test::kPromotions},
                  {"Pre/Scripts/Korean/STRING_SERVER.json", "[]"}}}};
    }
    // Reads the client's copy of the data, so waiting on it shows that the credit has come back to
    // the client. ServerRecord() is the separate look at the server's side.
    int Clovers() const { return DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER); }
};
}  // namespace

TEST_F(AdsServerTest, BothOfferwallsCreditTheirAmountAsCloversOnTheServer) {
    IronSourceManager::Instance()->ShowOfferwall(OfferwallCloverReward("IronSource"));
    Frames(3);
    ads->CompleteOffer();
    ads->CloseAd();
    // The first offerwall adds 10 to an empty count. The credit arrives through a server request,
    // so the test pumps until the number is there instead of counting frames.
    ASSERT_TRUE(PumpUntil([&] { return Clovers() == 10; }));
    offerwall->Settings().SECOND_OFFERWALL_CREDITS = 40;
    TapjoyManager::Instance()->Show(OfferwallCloverReward("Tapjoy"));
    Frames(3);
    ASSERT_TRUE(offerwall->IsContentShowing());
    offerwall->CompleteOffer();
    offerwall->Dismiss();
    // 10 from the first offerwall plus the 40 set above make 50, so the second credit is added to
    // the first and does not replace it.
    ASSERT_TRUE(PumpUntil([&] { return Clovers() == 50; }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(offerwall->Balance(), 0);
    Json record = ServerRecord();
    // A missing entry reads as -1, which cannot pass for a real count.
    EXPECT_EQ(record["ITEM"].value("2000", -1), 50);
    EXPECT_FALSE(record.contains("CONSUME_ITEM") && record["CONSUME_ITEM"].contains("2000")) << "credits are not spending";
}

TEST_F(AdsServerTest, APromotionIsRewardedOnceAndKnownAfterTheNextLogin) {
    CrossPromotionManager* cross = CrossPromotionManager::Instance();
    const BASE_AD_DATA moon = cross->GetList().at(0);
    int answered = 0;
    EXPECT_TRUE(cross->ReqReward(moon, [&] { ++answered; }));
    // Refused because the first request is still open. Its callback must never run either, which
    // is why answered stays at 1 below.
    EXPECT_FALSE(cross->ReqReward(moon, [&] { ++answered; })) << "a second touch before the answer";
    ASSERT_TRUE(PumpUntil([&] { return answered == 1; }));
    EXPECT_EQ(Clovers(), 20);
    EXPECT_TRUE(cross->HasReward(moon.AOS_SCHEME));
    EXPECT_FALSE(cross->ReqReward(moon, [&] { ++answered; }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(answered, 1);
    std::vector<std::string> left;
    for (const auto& d : cross->GetAvailableList()) left.push_back(d.AOS_SCHEME);
    EXPECT_EQ(left, std::vector<std::string>{"com.example.harborcafe"});

    Json record = ServerRecord();
    EXPECT_EQ(Keys(record["CROSS_PROMOTION"]), std::vector<std::string>{"com%2Eexample%2Emoonpuzzle"});
    EXPECT_EQ(record["ITEM"].value("2000", -1), 20);
    // The next run knows it from the record alone.
    cross->DisposeRewarded();
    // The rewarded list was just emptied, so the name can only come back from the server's record,
    // where it is stored in escaped form.
    ASSERT_TRUE(DataManager::Instance()->SetUserData(record.dump()));
    EXPECT_TRUE(cross->HasReward(moon.AOS_SCHEME));
    EXPECT_FALSE(cross->HasReward("com.example.harborcafe"));
}
#endif
