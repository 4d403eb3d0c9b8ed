/*
 * Runs NetworkManager's requests against a local game server and checks both the record the client
 * merges and the one the server stores. A request goes through the download queue, and its answer
 * updates DataManager before the tests look at it. A refused or failed request ends in a popup
 * instead of its callback, and the queue moves on. Answers that a real server would not give come
 * from a scoped transport, and time-outs from a clock the test moves. Packet building and the
 * client clock are tested without the server fixture.
 */
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "data/DataManager.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "net/DownloadManager.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"
#include "platform/PlatformServices.h"
#include "support/AdminCommand.h"
#include "support/GameServerFixture.h"

#include "engine/HttpRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {
class NetworkManagerTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        StartClient();
        ConnectClient();
        // The refusal tests read the popup and its text, so the scene needs a tagged root, a
        // pushed popup and the loaded string table before the client starts.
        Node::Create("UI Root")->SetTag("UIRoot");
        GameManager::Instance()->SetUIRootTag(kTAG::UIRoot);
        GameManager::Instance()->Push<UIBasePopup>(Constants::kPREFAB_UI_POPUP);
        TextManager::Instance()->LoadLocalTextFile("Scripts/Korean", "STRING_LOCAL");
        StartUp();
        // Achievements are recorded here instead of being reported to a platform.
        NetworkManager::GetHooks().reportAchievement = [this](kACHIEVEMENT a) { achievements.push_back(a); };
    }
    void TearDown() override {
        // The client goes first, so it is no longer running when the server fixture is taken down.
        StopClient();
        GameServerFixture::TearDown();
    }
    void SignInGuest() {
        // A fatal failure in a helper leaves just that helper. The wrapper makes this function
        // stop too, instead of going on without an account.
        ASSERT_NO_FATAL_FAILURE(SignInAsGuest());
        ASSERT_FALSE(FirebaseManager::Instance()->GetUUID().empty());
    }
    UIBasePopup* Popup() { return GameManager::Instance()->GetObject<UIBasePopup>(); }
    // Sends a request that gets no usable answer and one behind it: the first ends in the
    // network popup without its callback, the second still runs. The stall time-out runs on a
    // clock the test moves, a second per frame, so nothing waits in real time.
    void ExpectTheRequestEndsInThePopupAndTheNextRuns() {
        double now = 0;
        HttpRequest::ScopedClock clock([&] { return now; });
        bool called = false, next = false;
        // The request under test. Its callback stands for success, so it must stay silent.
        NetworkManager::Instance()->ReqReview([&] { called = true; });
        // This request may meet the same bad answer. Its second callback runs all the same, so it
        // shows that the queue got this far, not that data arrived.
        NetworkManager::Instance()->ReqGetServerData(nullptr, [&] { next = true; });
        ASSERT_TRUE(Until([&] {
            // The condition also drives the clock: each time it is evaluated, the request ages by
            // one second.
            now += 1;
            return next;
        }, 15));
        EXPECT_FALSE(called);
        EXPECT_EQ(Popup()->MessageLabel()->GetText(), TextManager::Instance()->GetLocalText(40005));
    }
    std::vector<kACHIEVEMENT> achievements;
};
}  // namespace

TEST(NetworkPacketTest, SpendingComputesTotalsAndRewardsSendOnlyItems) {
    DataManager::DestroyInstance();
    DataManager::Instance()->SetUserData(R"({"ITEM": {"1000": 10}, "CONSUME_ITEM": {"1000": 3}, "ROUND": {"ConsumeKey": 2}})");
    Json spend = Json::object();
    // The value passed is the new balance, not the price. Going from 10 to 6 spends 4, so the
    // consumed total rises from 3 to 7 and the round's ConsumeKey from 2 to 6.
    NetworkManager::ConvertToConsumeItem(spend, Json{{"1000", 6}});
    EXPECT_EQ(spend, (Json{{"ITEM", {{"1000", 6}}}, {"CONSUME_ITEM", {{"1000", 7}}}, {"ROUND", {{"ConsumeKey", 6}}}}));
    Json reward = Json::object();
    // The user holds none of item 2000, so 30 is a rise. No consumption is written, just the new
    // balance.
    NetworkManager::ConvertToConsumeItem(reward, Json{{"2000", 30}});
    EXPECT_EQ(reward, (Json{{"ITEM", {{"2000", 30}}}}));
    EXPECT_TRUE(NetworkManager::CreateJson(0, 1).empty());  // index 0 is never written
    Json j = Json::object();
    NetworkManager::AddJson(j, 0, 5);
    EXPECT_TRUE(j.empty());
    DataManager::DestroyInstance();
}

TEST_F(NetworkManagerTest, GuestSignInLoadsTheRecordAndUpdatesMergeTheAnswer) {
    SignInGuest();
    DataManager* dm = DataManager::Instance();
    ASSERT_NO_FATAL_FAILURE(GrantByMail({{Constants::kITEM_KEY, 10}}));
    EXPECT_EQ(dm->GetItemCount(1000), 10);

    // The sample side story 202 costs 5 keys.
    bool done = false;
    NetworkManager::Instance()->ReqBuySideStory(202, 5, [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));
    // Of 10 keys 5 are left, and the same 5 appear in the consumed total and in the round's
    // counter. The answer to one request updates all three.
    EXPECT_EQ(dm->GetItemCount(1000), 5);
    EXPECT_EQ(dm->GetConsumeItemCount(1000), 5);
    EXPECT_EQ(dm->UserData().ROUND.ConsumeKey, 5);
    EXPECT_TRUE(dm->HasSideStory(202));

    // The server holds the same: a fresh load gives the merged values.
    std::string uuid = FirebaseManager::Instance()->GetUUID();
    // The local record is thrown away, so the 5 keys found after the next sign-in can have come
    // only from the server.
    DataManager::DestroyInstance();
    NetworkManager::Instance()->SignIn(kLOGIN_TYPE::Guest);  // the remembered account, no new guest
    ASSERT_TRUE(Until([] { return DataManager::Instance()->GetItemCount(1000) == 5; }));
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uuid);
}

TEST_F(NetworkManagerTest, RoundAndMailMergesFromRealAnswers) {
    SignInGuest();
    DataManager* dm = DataManager::Instance();
    bool done = false;
    FOLLOWING_DATA f;
    f.INDEX = 101;
    f.TYPE = 2;
    f.SCRIPT_INDEX = 12;
    // This choice is followed through the whole test: from the episode being read to the round,
    // and from there to the synthesis record.
    f.SELECT = {10201};
    NetworkManager::Instance()->ReqSaveStoryData(f, [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_EQ(dm->UserData().FOLLOWING.SCRIPT_INDEX, 12);
    EXPECT_EQ(dm->UserData().FOLLOWING.SELECT, std::vector<int>{10201});

    // Cleared before each request; left true, the wait below would return before the answer came.
    done = false;
    NetworkManager::Instance()->ReqFinishStory(2, [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));
    // Finishing closes the open episode, moves the main index on and hands the choice over to the
    // round.
    EXPECT_EQ(dm->UserData().FOLLOWING.INDEX, 0);
    EXPECT_EQ(dm->UserData().ROUND.MAIN_INDEX, 2);
    EXPECT_TRUE(dm->HasRoundSelect(10201));

    done = false;
    NetworkManager::Instance()->ReqResetMainStory(93, [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));
    EXPECT_EQ(dm->UserData().ROUND.MAIN_INDEX, 0);  // the round was reset
    EXPECT_TRUE(dm->UserData().ROUND.SELECT.empty());
    // The reset empties the round but not the player's history: the choice and the completed run
    // now count in SYNTHESIS.
    EXPECT_EQ(dm->UserData().SYNTHESIS.COMPLETE_COUNT, 1);
    EXPECT_TRUE(dm->HasSynthesisSelect(10201));
    EXPECT_EQ(dm->UserData().COMPLETE_NORMAL_ENDING_COUNT, 1);
}

TEST_F(NetworkManagerTest, BadEndingAchievementsFollowTheCount) {
    SignInGuest();
    bool done = false;
    for (int i = 0; i < 3; ++i) {
        done = false;
        // Each pass uses another ending, 8000 to 8002, so the count of three comes from three
        // different endings.
        NetworkManager::Instance()->ReqBadEnding(8000 + i, [&] { done = true; });
        ASSERT_TRUE(Until([&] { return done; }));
    }
    EXPECT_EQ(DataManager::Instance()->UserData().COMPLETE_BAD_ENDING_COUNT, 3);
    // Three endings must reach the first step and not the fourth. The steps between are left
    // unchecked.
    EXPECT_NE(std::find(achievements.begin(), achievements.end(), kACHIEVEMENT::WrongChoice_1), achievements.end());
    EXPECT_EQ(std::find(achievements.begin(), achievements.end(), kACHIEVEMENT::WrongChoice_4), achievements.end());
}

TEST_F(NetworkManagerTest, RefusalsShowPopupsAndNeverCallBack) {
    SignInGuest();
    DataManager* dm = DataManager::Instance();
    USER_DATA before = dm->UserData();
    // Another device signed in since: the stored DT no longer matches.
    dm->MutableUserData().DT = 1;
    bool called = false;
    NetworkManager::Instance()->ReqReview([&] { called = true; });
    // Waits for the queue to empty, because a refused request has no callback to wait for.
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(called);
    EXPECT_EQ(dm->UserData().ErrorCode, Constants::kERROR_DUPLICATE_ACCESS);
    ASSERT_TRUE(Popup()->GetNode()->ActiveSelf());
    EXPECT_EQ(Popup()->MessageLabel()->GetText(), TextManager::Instance()->GetLocalText(40057));
    // The refused update must not have been applied locally either.
    EXPECT_EQ(dm->UserData().Review, before.Review);
    // Confirming signs out and returns to the title.
    Popup()->OnBtnConfirm();
    EXPECT_TRUE(FirebaseManager::Instance()->GetUUID().empty());
    EXPECT_EQ(dm->ConfigData().LOGIN_TYPE, kLOGIN_TYPE::None);
    EXPECT_TRUE(GameManager::Instance()->HasKeyTypeName("UIBasePopup"));
}

// A count the server does not account for is refused; the client shows its popup and goes
// back to the server's record, so what it shows and sends next starts from there.
TEST_F(NetworkManagerTest, AnEconomyRefusalReloadsTheServersRecordAndPlayGoesOn) {
    SignInGuest();
    DataManager* dm = DataManager::Instance();
    // DT identifies the session. The reload brings a new one, which the requests after it have to
    // carry.
    const int64_t session = dm->UserData().DT;
    // The local copy claims clovers the server never gave.
    Json forged = Json::object();
    forged[std::to_string(Constants::kITEM_CLOVER)] = 5000;
    // Written straight into the client's record, so the server knows nothing of these 5000.
    DataManager::ParseToItem(dm->MutableUserData().ITEM, &forged);
    // An episode being read, not saved yet.
    dm->MutableUserData().FOLLOWING.INDEX = 101;
    // Unsaved progress exists only in this client, so a reload that replaced the whole record
    // would lose the reader's place.
    dm->MutableUserData().FOLLOWING.SELECT = {10011};
    bool called = false;
    NetworkManager::Instance()->ReqLinkReward(Constants::kITEM_CLOVER, 30, [&] { called = true; });
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(called);
    ASSERT_TRUE(Popup()->GetNode()->ActiveSelf());
    EXPECT_EQ(Popup()->MessageLabel()->GetText(), TextManager::Instance()->GetLocalText(40005));
    // Zero shows that neither the claimed 5000 nor the reward of 30 survived the refusal.
    EXPECT_EQ(dm->GetItemCount(Constants::kITEM_CLOVER), 0) << "the record was reloaded from the server";
    EXPECT_NE(dm->UserData().DT, session);
    EXPECT_EQ(dm->UserData().FOLLOWING.INDEX, 101) << "the reader's place stays";
    EXPECT_EQ(dm->UserData().FOLLOWING.SELECT, std::vector<int>{10011});
    Popup()->OnBtnConfirm();
    // Later updates go out with the reloaded session and are taken.
    bool reviewed = false;
    NetworkManager::Instance()->ReqReview([&] { reviewed = true; });
    ASSERT_TRUE(Idle());
    // A client still using the old session would be refused here like a second device.
    EXPECT_TRUE(reviewed);
    EXPECT_EQ(dm->UserData().Review, 1);
    EXPECT_FALSE(FirebaseManager::Instance()->GetUUID().empty());
}

TEST_F(NetworkManagerTest, TransportFailureShowsThePopupAndTheQueueMovesOn) {
    SignInGuest();
    NetworkManager::Instance()->SetBaseURL("http://127.0.0.1:1/game");  // nothing listens
    bool called = false;
    NetworkManager::Instance()->ReqReview([&] { called = true; });
    bool next = false;
    NetworkManager::Instance()->ReqGetServerData(nullptr, [&] { next = true; });
    // Both requests go to an address where nothing listens, so this also shows that one failure
    // does not block the next.
    ASSERT_TRUE(Until([&] { return next; }, 25));
    EXPECT_FALSE(called);
    EXPECT_EQ(Popup()->MessageLabel()->GetText(), TextManager::Instance()->GetLocalText(40005));
    // ErrorCode is for refusals by the server. A connection that failed leaves it at zero, so the
    // two can be told apart.
    EXPECT_EQ(DataManager::Instance()->UserData().ErrorCode, 0);
}

TEST_F(NetworkManagerTest, AServerThatNeverAnswersEndsInThePopupAndTheQueueMovesOn) {
    SignInGuest();
    // A listener that takes the connection and then says nothing.
    int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The zeroed port lets the system pick a free one, which is read back here because the address
    // below needs it.
    socklen_t len = sizeof addr;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(silent, 4);
    // The system completes connections for a listening socket without an accept call, so the
    // client connects and then waits for an answer that does not come.
    NetworkManager::Instance()->SetBaseURL("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/game");
    ExpectTheRequestEndsInThePopupAndTheNextRuns();
    ::close(silent);
}

// The same without a server, and the answers a portal or a broken proxy gives.
TEST_F(NetworkManagerTest, SilentOrGarbageAnswersEndInThePopupAndTheQueueMovesOn) {
    SignInGuest();
    struct Case {
        const char* what;
        HttpRequest::Answer answer;
    };
    // A status of 200 is not enough, since the body must also be a complete answer. The two silent
    // rows set the last field and end through the time-out; the others fail by their content or
    // status.
    const Case cases[] = {
        {"silent", {200, "", "", true}},
        {"silent after a part", {200, "{\"ERROR\":", "", true}},
        {"a page with 200", {200, "<html><body>sign in to the hotel network</body></html>", "", false}},
        {"cut short", {200, "{\"ERROR\":0,\"DT\":", "", false}},
        {"a server error", {500, "<html>Internal Server Error</html>", "", false}},
        {"an empty answer", {200, "", "", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the network for one row and is undone at the end of the loop body. Both
        // requests of the helper get the same answer.
        HttpRequest::ScopedTransport transport([&](const HttpRequest::Options& o) {
            EXPECT_NE(o.url.find("/game/"), std::string::npos) << o.url;
            return c.answer;
        });
        // Emptied first, because the text left by the row before would satisfy the check without a
        // new popup.
        Popup()->MessageLabel()->SetText("");
        ExpectTheRequestEndsInThePopupAndTheNextRuns();
        // A fatal failure inside the helper does not stop this loop by itself.
        if (HasFatalFailure()) return;
    }
}

TEST_F(NetworkManagerTest, MailClearingOpeningAndExpiry) {
    SignInGuest();
    DataManager* dm = DataManager::Instance();
    dm->SetValueTable({{Constants::kIVALUE_MAIL_EXPIRE_DAYS, 7}});
    int64_t now = NetworkManager::Instance()->GetCurrentUTCTime();
    MAIL_DATA fresh;
    // The id doubles as the creation time in milliseconds. One second old with 7 days to live
    // leaves just under 7 days, which is above the 6 days checked.
    fresh.MAIL_ID = now - 1000;
    fresh.TYPE = kMAIL_TYPE::Default;
    EXPECT_GT(NetworkManager::Instance()->GetMailRemainTime(fresh), 6 * 86400.0);
    MAIL_DATA old = fresh;
    // Eight days old with a limit of seven gives about minus one day, so an expired mail shows as
    // a negative remaining time.
    old.MAIL_ID = now - 8 * 86400000LL;
    EXPECT_LT(NetworkManager::Instance()->GetMailRemainTime(old), 0);
    bool called = false;
    NetworkManager::Instance()->ReqClearMail([&] { called = true; });  // empty mailbox: no request
    EXPECT_TRUE(called);
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    MAIL_DATA opened = fresh;
    // An opening time marks the mail as already opened, so the request is skipped and the callback
    // runs at once.
    opened.OPEN_DT = now;
    called = false;
    NetworkManager::Instance()->ReqOpenMail(opened, [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
}

TEST_F(NetworkManagerTest, SavePlayTimeNeedsASignIn) {
    // Without an account there is no record to add the time to, so nothing is queued.
    NetworkManager::Instance()->SavePlayTime();
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    SignInGuest();
    NetworkManager::Instance()->Initialization();
    Engine::Get().SetApplicationFocus(false);
    // After Initialization, losing the focus saves the play time by itself, as exactly one packet.
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 1u);
    Engine::Get().SetApplicationFocus(true);
    // Lets the queued save finish before the client is taken down.
    Idle();
}

// Spends queued together each count from the answer before: built when queued, the second
// would resend the balance before the first and undo it (the server refuses that as a rise).
TEST_F(NetworkManagerTest, RequestsQueuedTogetherEachCountFromTheAnswerBefore) {
    SignInGuest();
    DataManager* dm = DataManager::Instance();
    ASSERT_NO_FATAL_FAILURE(GrantByMail({{Constants::kITEM_CLOVER, 20}, {Constants::kITEM_KEY, 4}}));
    int answered = 0;
    // The sample's paid answers 10221 (3 clovers) and 10623 (2 clovers), side story 201 (3 keys).
    NetworkManager::Instance()->ReqBuySelect(10221, Constants::kITEM_CLOVER, 3, [&] { ++answered; });
    NetworkManager::Instance()->ReqBuySelect(10623, Constants::kITEM_CLOVER, 2, [&] { ++answered; });
    NetworkManager::Instance()->ReqBuySideStory(201, 3, [&] { ++answered; });
    ASSERT_TRUE(Until([&] { return answered == 3; }));
    ASSERT_TRUE(Idle());
    // Three and two clovers come off one after the other, 20 to 17 to 15. Had both started from
    // 20, the second would have sent 18.
    EXPECT_EQ(dm->GetItemCount(Constants::kITEM_CLOVER), 20 - 3 - 2);
    EXPECT_EQ(dm->GetConsumeItemCount(Constants::kITEM_CLOVER), 5);
    EXPECT_EQ(dm->GetItemCount(Constants::kITEM_KEY), 1);
    // A bought answer is stored as an item of its own with a count of one.
    EXPECT_EQ(dm->GetItemCount(10221), 1);
    EXPECT_EQ(dm->GetItemCount(10623), 1);
    // The server's stored record is read as well, because a client that merged wrongly could still
    // agree with itself.
    Json record = ServerRecordOf(m_sDataDir + "/server", FirebaseManager::Instance()->GetUUID());
    EXPECT_EQ(record["ITEM"]["2000"], 15) << record.dump();
    EXPECT_EQ(record["CONSUME_ITEM"]["2000"], 5);
    EXPECT_EQ(record["ROUND"]["ConsumeClover"], 5);
    EXPECT_EQ(record["ITEM"]["1000"], 1);
    EXPECT_EQ(record["ITEM"]["10623"], 1);
}

// Each save adds only the time played since the one before, whatever answers carried the
// round in between, and the time of a round that closes never reaches the next one.
TEST_F(NetworkManagerTest, PlayTimeIsSavedOnceAndStaysWithItsRound) {
    SignInGuest();
    const double signedIn = Engine::Get().Time();
    NetworkManager::Instance()->Initialization();
    auto serverPlayTime = [this] {
        Json r = ServerRecordOf(m_sDataDir + "/server", FirebaseManager::Instance()->GetUUID());
        // A record without a round gives -1, so it cannot pass for a saved time of zero.
        return r["ROUND"].is_object() ? r["ROUND"]["PlayTime"].get<double>() : -1.0;
    };
    auto save = [this] {
        // Taken before the focus is lost. Waiting for the queue runs more frames, and their time
        // belongs to the next save.
        const double at = Engine::Get().Time();
        Engine::Get().SetApplicationFocus(false);
        Engine::Get().SetApplicationFocus(true);
        EXPECT_TRUE(Idle());
        return at;
    };
    Frames(600);
    double at = save();
    EXPECT_NEAR(serverPlayTime(), at - signedIn, 0.5);
    // An answer that carries the whole round, play time included.
    bool done = false;
    NetworkManager::Instance()->ReqFinishStory(1, [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));
    Frames(600);
    at = save();
    // Still measured from the sign-in. Counting the first ten seconds twice, or losing them when
    // the round came back, would miss by far more than half a second.
    EXPECT_NEAR(serverPlayTime(), at - signedIn, 0.5);
    // These 5 s are played but not saved when the round closes, so they are what could leak into
    // the next one.
    Frames(300);
    done = false;
    const double closed = Engine::Get().Time();
    NetworkManager::Instance()->ReqResetMainStory(93, [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));
    Frames(120);
    at = save();
    // About 2 s plus the time of the request. With the old round's 5 s added, the result would be
    // far outside the tolerance.
    EXPECT_NEAR(serverPlayTime(), at - closed, 0.5) << "only the new round's time";
}

// The client clock starts over from the server's clock with each record it is given.
TEST_F(NetworkManagerTest, SignInSetsTheClockToTheServersTime) {
    SignInGuest();
    Engine::Get().SetApplicationFocus(false);
    // Pushes the client's clock days ahead of the server's, so the correction made by the sign-in
    // is plain to see.
    Engine::Get().AdvanceRealTime(3 * 86400);  // days in the background
    Engine::Get().SetApplicationFocus(true);
    auto now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    EXPECT_GT(NetworkManager::Instance()->GetCurrentUTCTime() - now(), 86400000);
    NetworkManager::Instance()->SignIn(kLOGIN_TYPE::Guest);
    // Read right after the call. The answer arrives in later frames, so this is still the old
    // session, and a changed DT means that the new record is in.
    const int64_t before = DataManager::Instance()->UserData().DT;
    ASSERT_TRUE(Until([&] { return DataManager::Instance()->UserData().DT != before; }));
    // The difference is in milliseconds, so this allows 5 s for the sign-in itself.
    EXPECT_NEAR(static_cast<double>(NetworkManager::Instance()->GetCurrentUTCTime() - now()), 0.0, 5000.0);
}

TEST(NetworkClockTest, CurrentTimeIsTheServerClockInEveryTimeZone) {
    // One zone at UTC, one ahead and one behind, so a local-time conversion would show as an error
    // of hours in either direction.
    for (const char* tz : {"UTC", "Asia/Seoul", "America/New_York"}) {
        setenv("TZ", tz, 1);
        tzset();
        DataManager::DestroyInstance();
        // Clears the elapsed time that would be added to the server's time, so the comparison
        // below can be exact.
        GameManager::Instance()->ClearTick();
        ASSERT_TRUE(DataManager::Instance()->SetServerData(R"({"DT": 1767225600000, "PLATFORM_DATA": {"AOS": {"VERSION": []}}})"));
        EXPECT_EQ(NetworkManager::Instance()->GetCurrentUTCTime(), 1767225600000) << tz;
        // A window the server wrote in UTC around that instant holds it.
        EXPECT_TRUE(UtilManager::Instance()->IsValidTime(1767225600000 - 60000, NetworkManager::Instance()->GetCurrentUTCTime(),
                                                         1767225600000 + 60000)) << tz;
    }
    // The zone is set for the whole process and would otherwise stay at the last one for the tests
    // that follow.
    setenv("TZ", "UTC", 1);
    tzset();
    DataManager::DestroyInstance();
    Engine::Get().Reset();
}
