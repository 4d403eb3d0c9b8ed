/*
 * Checks how the top bar reacts when clover and key counts change: the label is refilled, a
 * floating figure shows the difference, and sounds and achievements follow for gains. A test sets
 * the item count first and then notifies the bar, which works out the difference from the count it
 * showed before. The fixture starts with 150 clovers and 3 keys, and the expected differences are
 * measured from those.
 */
#include "screens/LobbyFixture.h"

#include "core/UIEntryPopup.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

using namespace lobby_test;

namespace {
class UITopbarTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        Returning(1);
        // The counts are set before the lobby is pushed, so the bar's first fill already shows
        // them and later changes have a known starting point.
        SetItem(Constants::kITEM_CLOVER, 150);
        SetItem(Constants::kITEM_KEY, 3);
        PushLobby();
        ASSERT_NE(Topbar(), nullptr);
        // Forgets the sounds played while the lobby opened, so the tests count only their own.
        AudioDevice::ClearPlayLog();
    }
    // The path must lead to a node with a UILabel, since neither lookup is checked for null.
    std::string Label(const char* path) const { return Topbar()->GetNode()->Find(path)->GetComponent<UILabel>()->GetText(); }
    // The floating figures showing now.
    std::vector<UIAssetDirection*> Figures() const {
        std::vector<UIAssetDirection*> shown;
        // Searches below the UI root and keeps only figures whose node and parents are all active,
        // which leaves out figures switched off after use.
        for (UIAssetDirection* d : gm->GetUIRoot()->GetComponentsInChildren<UIAssetDirection>())
            if (d->GetNode()->ActiveInHierarchy()) shown.push_back(d);
        return shown;
    }
    // Setting the count alone does not redraw the bar in these tests; the notification after it
    // makes the bar read the new value.
    void Clover(int qty) {
        SetItem(Constants::kITEM_CLOVER, qty);
        gm->NotifyTypeName("UITopbar", EnumValue("kNOTIFY", "UpdateClover", 0));
    }
};
}  // namespace

// Going from an empty label to 150 is not a gain, so the first fill shows no figure. The lobby
// stays the top layer although the bar is open too.
TEST_F(UITopbarTest, TheFirstFillIsSilentAndTheTopBarIsNeverTheTopLayerNorTakesTheBackKey) {
    EXPECT_EQ(Label("Root/Clover/Label"), "150");
    EXPECT_EQ(Label("Root/Key/Label"), "3");
    EXPECT_TRUE(Figures().empty());
    EXPECT_FALSE(Topbar()->TopCheckable);
    EXPECT_FALSE(Topbar()->EscapeEvent);
    EXPECT_EQ(gm->GetTopLayer(), gm->GetObject<UILobby>());
}

TEST_F(UITopbarTest, ACloverRiseFloatsTheGainAtTheLabelWithTheRewardSoundAndTheAchievement) {
    Clover(250);
    EXPECT_EQ(Label("Root/Clover/Label"), "250");
    auto figures = Figures();
    ASSERT_EQ(figures.size(), 1u);
    // 250 now less 150 before gives the gain of 100.
    EXPECT_EQ(figures[0]->m_LabelQTY->GetText(), "+100");
    EXPECT_EQ(figures[0]->m_SpriteIcon->spriteName, "ITEM_2000");
    Node* label = Topbar()->GetNode()->Find("Root/Clover/Label");
    EXPECT_FLOAT_EQ(figures[0]->GetNode()->WorldPosition().x, label->WorldPosition().x);
    // Under the bar, clear of the count: over it the two figures read as one number.
    EXPECT_LT(figures[0]->GetNode()->WorldPosition().y, label->WorldPosition().y - 60);
    EXPECT_EQ(Played("Sound/Effect/Reward"), 1);
    // 250 passes the first threshold of 200 but not the second, so one achievement is reported and
    // the next is not.
    EXPECT_EQ(Reports(kACHIEVEMENT::LuckyFourLeafClover_1), 1);
    EXPECT_EQ(Reports(kACHIEVEMENT::LuckyFourLeafClover_2), 0);
    Frames(90);  // the figure floats away and goes back to its pool
    EXPECT_TRUE(Figures().empty());
}

TEST_F(UITopbarTest, AFallFloatsTheLossSilentlyAndAnUnchangedCountShowsNothing) {
    Clover(100);
    auto figures = Figures();
    ASSERT_EQ(figures.size(), 1u);
    // 100 now less 150 before gives -50, and a loss brings neither the reward sound nor a report.
    EXPECT_EQ(figures[0]->m_LabelQTY->GetText(), "-50");
    EXPECT_EQ(Played("Reward"), 0);
    EXPECT_TRUE(google->reports.empty());
    // Lets the first figure float away, so that any figure found after the next call would come
    // from the unchanged count.
    Frames(90);
    Clover(100);
    EXPECT_TRUE(Figures().empty());
}

// The values lie around the thresholds: 199 is one short of the first, 200 just reaches it, 1999
// reaches three and 5000 reaches all five. The cases run in rising order from the starting 150, so
// each one is a gain for the bar.
TEST_F(UITopbarTest, CloverAchievementsAreReportedUpToTheFirstThresholdNotReached) {
    struct Case {
        int clovers;
        std::vector<kACHIEVEMENT> reported;
    };
    using A = kACHIEVEMENT;
    const std::vector<A> all{A::LuckyFourLeafClover_1, A::LuckyFourLeafClover_2, A::LuckyFourLeafClover_3, A::LuckyFourLeafClover_4,
                             A::LuckyFourLeafClover_5};
    for (const Case& c : {Case{199, {}}, Case{200, {A::LuckyFourLeafClover_1}},
                          Case{1999, {A::LuckyFourLeafClover_1, A::LuckyFourLeafClover_2, A::LuckyFourLeafClover_3}}, Case{5000, all}}) {
        SCOPED_TRACE(c.clovers);
        google->reports.clear();
        // A new manager for each case keeps earlier reports from affecting this one.
        AchievementManager::DestroyInstance();
        std::vector<std::string> keys, ids;
        // Keys and ids are paired by position, so both lists are filled in the same pass.
        for (const auto& m : EnumInfoOf<kACHIEVEMENT>().members) keys.push_back(m.name), ids.push_back("aos-" + m.name);
        AchievementManager::Instance()->SetLogin(true);
        AchievementManager::Instance()->Initialization(keys, ids);
        Clover(c.clovers);
        // Goes through all five, so a report too many fails as surely as a missing one.
        for (A a : all) {
            bool expected = std::find(c.reported.begin(), c.reported.end(), a) != c.reported.end();
            EXPECT_EQ(Reports(a), expected ? 1 : 0) << EnumName(a);
        }
    }
}

TEST_F(UITopbarTest, AKeyRiseFloatsWithTheRewardSoundAndNoAchievement) {
    SetItem(Constants::kITEM_KEY, 5);
    gm->NotifyTypeName("UITopbar", EnumValue("kNOTIFY", "UpdateKey", 1));
    EXPECT_EQ(Label("Root/Key/Label"), "5");
    auto figures = Figures();
    ASSERT_EQ(figures.size(), 1u);
    // 5 keys now less 3 before gives +2.
    EXPECT_EQ(figures[0]->m_LabelQTY->GetText(), "+2");
    EXPECT_EQ(Played("Sound/Effect/Reward"), 1);
    EXPECT_TRUE(google->reports.empty());
}

TEST_F(UITopbarTest, TheShopDuringAStorySavesThePlaceFirst) {
    linked.insert("UIShop");
    gm->PopTypeName("UITopbar");
    gm->PopTypeName("UILobby");
    Frames(1);
    UILobby* lobby = PushLobby();
    lobby->OnBtnPlay();
    ASSERT_TRUE(gm->HasKey<UIEntryPopup>());
    // Called by hand to end the entry popup, after which the story is playing.
    gm->GetObject<UIEntryPopup>()->EndCallback();
    Frames(1);
    ASSERT_TRUE(ScriptManager::Instance()->IsPlay());
    // Taken once the story is running, so that only what the shop button queues is counted.
    const size_t before = DownloadManager::Instance()->QueueCount();
    Topbar()->OnBtnShop();
    EXPECT_TRUE(Has("UIShop"));
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), before + 1) << "the story position is sent";
}
