/*
 * Checks the popup that asks for a review, on top of a server-backed fixture: its wording comes
 * from a random table row, a yes is recorded before the store page opens, and a no or the back key
 * leaves no trace. Answers are checked in the local user data and again through ReloadUser(),
 * which shows what the server kept. The requests are asynchronous, so the tests pump before
 * judging the outcome, including when the expected outcome is nothing.
 */
#ifdef NM_HAVE_SERVER
#include "screens/ConfigScreenFixture.h"

#include "data/records/TableRecords.h"
#include "engine/Random.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "screens/UIReviewPopup.h"

#include <set>

namespace {
class UIReviewPopupTest : public ConfigScreenFixture {
protected:
    UIReviewPopup* OpenReview() { return Open<UIReviewPopup>("UIReviewPopup", Constants::kPREFAB_UI_REVIEW_POPUP); }
    // A wrong path gives "<missing>", which shows up in the failed comparison instead of crashing.
    // A node that is found must carry a UILabel.
    std::string LabelText(UIReviewPopup* p, const char* path) {
        Node* n = p->GetNode()->Find(path);
        return n ? n->GetComponent<UILabel>()->GetText() : "<missing>";
    }
    bool IsOpen() { return GameManager::Instance()->HasKey<UIReviewPopup>(); }
    const std::string kStore = "https://store.example/apps/nightmark";
};
}  // namespace

TEST_F(UIReviewPopupTest, AsksInTheWordsOfARandomRowOfTheTable) {
    auto rows = UtilManager::Instance()->ParseToBundleData<REVIEW_DATA>(kBUNDLE::Scripts, "Scripts/REVIEW", ".json");
    ASSERT_GE(rows.size(), 2u);
    std::set<int> asked;
    // With three rows drawn evenly and independently, the chance that thirty draws miss one is
    // about 3 * (2/3)^30, or 1 in 64,000.
    for (int i = 0; i < 30; ++i) {
        UIReviewPopup* popup = OpenReview();
        ASSERT_NE(popup, nullptr);
        // CHAR_CODE ties the popup back to its row, so all three texts can be compared with the
        // same row and a mix of rows would fail.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const REVIEW_DATA& r) { return r.CHAR_CODE == popup->GetCharCode(); });
        ASSERT_NE(row, rows.end()) << popup->GetCharCode();
        EXPECT_EQ(LabelText(popup, "Root/Label"), Bundle(row->STRING));
        EXPECT_FALSE(Bundle(row->STRING).empty());
        EXPECT_EQ(LabelText(popup, "Root/BtnYes/Label"), Bundle(row->ANS_YES));
        EXPECT_EQ(LabelText(popup, "Root/BtnNo/Label"), Bundle(row->ANS_NO));
        asked.insert(popup->GetCharCode());
        Close("UIReviewPopup");
    }
    EXPECT_EQ(asked.size(), rows.size());  // thirty draws over three rows reach each of them
}

TEST_F(UIReviewPopupTest, YesRecordsTheAnswerOnTheServerLogsItAndOpensTheStorePage) {
    Admin({"set-url", kStore});
    SignInGuest();
    ASSERT_EQ(DataManager::Instance()->UserData().Review, 0);
    UIReviewPopup* popup = OpenReview();
    ASSERT_NE(popup, nullptr);
    int character = popup->GetCharCode();
    popup->OnBtnReview();
    EXPECT_TRUE(m_Device->m_ListOfURL.empty());  // only once the server has answered
    // The popup stays open while the request is under way, so its closing marks the answer's
    // arrival. The checks below depend on that.
    ASSERT_TRUE(PumpUntil([&] { return !IsOpen(); }));
    EXPECT_EQ(DataManager::Instance()->UserData().Review, 1);
    EXPECT_EQ(m_Device->m_ListOfURL, std::vector<std::string>{kStore});
    ASSERT_FALSE(m_Analytics->events.empty());
    const auto& e = m_Analytics->events.back();
    EXPECT_EQ(e.name, "Review");
    ASSERT_EQ(e.params.size(), 1u);
    EXPECT_EQ(e.params[0].name, "CHAR");
    EXPECT_EQ(std::get<int64_t>(e.params[0].value), character);
    EXPECT_EQ(ReloadUser().Review, 1);  // so the lobby does not ask again
}

TEST_F(UIReviewPopupTest, NoAndTheBackKeyCloseWithoutRecordingAnything) {
    Admin({"set-url", kStore});
    SignInGuest();
    UIReviewPopup* popup = OpenReview();
    ASSERT_NE(popup, nullptr);
    // The no button is bound to the same close as the back key.
    Node* no = popup->GetNode()->Find("Root/BtnNo");
    ASSERT_NE(no, nullptr);
    EXPECT_TRUE(popup->HasHandler(no->GetComponent<UIButton>()->onClick));
    // Runs the button's own onClick instead of calling a popup method, so the binding itself is
    // tested.
    EXPECT_TRUE(popup->InvokeHandler(no->GetComponent<UIButton>()->onClick));
    EXPECT_FALSE(IsOpen());
    Frames(1);
    popup = OpenReview();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->EscapeEvent);
    popup->OnEscapeEvent();
    EXPECT_FALSE(IsOpen());
    // Gives a request sent by mistake time to finish; without the wait the checks below could pass
    // too early.
    PumpIdle();
    Frames(5);
    EXPECT_TRUE(m_Device->m_ListOfURL.empty());
    EXPECT_EQ(DataManager::Instance()->UserData().Review, 0);
    EXPECT_EQ(ReloadUser().Review, 0);  // the lobby may offer it again
}

TEST_F(UIReviewPopupTest, AnEmptyTableClosesThePopupAtOnce) {
    // Every text lookup now yields an empty JSON array, so there is no row to draw. The result of
    // OpenReview() is ignored because the popup may already be closing.
    UtilManager::SetBundleTextLoader([](kBUNDLE, const std::string&) { return std::optional<std::string>("[]"); });
    OpenReview();
    Frames(1);
    EXPECT_FALSE(IsOpen());
}
#endif
