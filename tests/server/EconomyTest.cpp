// The server's economy against a cheating client holding a valid ID token: every packet below
// is refused with its code, and the record and the ledger stay as they were.
#include "Admin.h"
#include "RewardCallbacks.h"
#include "ServerError.h"
#include "ServerFixture.h"
#include "SignedMessage.h"
#include "Storage.h"
#include "StoreReceipt.h"

#include <atomic>
#include <sstream>
#include <thread>

namespace {
constexpr const char* kTS = "1700000000000";

// A store product's delivery as the client's shop sends it.
Json Delivery(const std::string& mailId, int product, const Json& reward, const std::string& receipt, const std::string& payload) {
    // The mail id links the MAIL entry to the PURCHASE entry, and the receipt stands in both, so
    // one call always yields a consistent delivery. The id must be numeric, because std::stoll
    // throws on other text.
    return {{"MAIL",
             {{mailId,
               {{"MAIL_ID", std::stoll(mailId)}, {"TITLE", "t"}, {"MESSAGE", "m"}, {"TYPE", 1}, {"REWARD", reward},
                {"TRANSACTION_ID", receipt}, {"RESTORE", false}}}}},
            {"PURCHASE", {{std::to_string(product), {{mailId, receipt}}}}},
            {"PAYLOAD", payload}};
}

// Json::array keeps the outer level a list: Reward(2000, 30) is [{"INDEX": 2000, "QTY": 30}].
Json Reward(int code, int qty) { return Json::array({{{"INDEX", code}, {"QTY", qty}}}); }

// Adds a second Storage handle on the server's own database to the running server of ServerTest.
// Packets go in through the client, while records and ledger rows are read straight from storage,
// so a test sees what was really written and not only what the server answered.
class EconomyTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the database is opened.
        if (HasFatalFailure() || IsSkipped()) return;
        std::string error;
        storage = Storage::Open(DbUrl(), error, 1);
        ASSERT_TRUE(storage) << error;
    }
    void TearDown() override {
        // The handle is closed before the base class tears down its part.
        storage.reset();
        ServerTest::TearDown();
    }
    // An account without a record gives a null Json, not an error.
    Json Stored(const TestAccount& a) { return storage->LoadUser(a.uid).value_or(Json()); }
    // A failed read counts as zero rows, just like an empty ledger. Tests that look at the rows
    // themselves check the optional first.
    size_t LedgerRows(const TestAccount& a) { return storage->Ledger(a.uid).value_or(std::vector<Storage::LedgerRow>{}).size(); }
    // The session stamp is read afresh for each packet, so a refusal comes from the packet's
    // content and not from a stale DT.
    Json Send(const TestAccount& a, const Json& packet) { return m_Client->Update(a, Stored(a)["DT"], packet); }

    std::unique_ptr<Storage> storage;
};
}  // namespace

TEST_P(EconomyTest, HostilePacketsAreRefusedWithTheirCodeAndChangeNothing) {
    TestAccount a = m_Client->SignUp();
    m_Client->GetAll(a);
    // The player holds 20 keys and 50 clovers from a claimed mail, has an unclaimed 30-clover
    // mail, took the tutorial reward, shared ending 301, took follow entry 3209, bought clovers
    // with store receipt TXN-1 and took the first journal step a moment ago.
    const std::string claimed = Grant(a, {{1000, 20}, {2000, 50}});
    // Left unclaimed on purpose: the inflated claim below needs a mail whose reward is still due.
    const std::string open = SendMail(a, {{2000, 30}});
    // The end time lies one hour before the server's clock, so this mail has already expired when
    // it is sent.
    std::ostringstream ended, endedErr;
    ASSERT_EQ(Admin::Run({"--db", DbUrl(), "send-mail", "--to", a.uid, "--title", "old", "--type", "2", "--end",
                          std::to_string(m_Clock.Now() - 3600 * 1000), "--reward", "2000:40"},
                         ended, endedErr),
              0)
        << endedErr.str();
    // The command prints the mail's id first. std::stoll reads the leading digits and drops
    // whatever follows, such as the line end.
    const std::string expired = std::to_string(std::stoll(ended.str()));
    m_Client->GetAll(a);
    // The assertion returns from this lambda only. After a failed step the test body runs on, so
    // later failures may just follow from the first one.
    auto ok = [&](const Json& p) {
        Json answer = Send(a, p);
        ASSERT_EQ(ErrorOf(answer), 0) << p.dump() << " -> " << answer.dump();
    };
    // ITEM carries the new total, not the gain. The 50 clovers from the mail become 60 with the
    // tutorial, 65 with the share and 70 with the journal step. The two deliveries only bring in
    // mails and leave the count alone.
    ok(Json::parse(R"({"TUTORIAL": 1, "ITEM": {"2000": 60}})"));
    ok(Json::parse(R"({"TWITTER_SHARED": {"301": 1}, "ITEM": {"2000": 65}})"));
    ok(Delivery("1700000000100", 3209, Reward(2000, 10), "", "payload-follow"));
    // Kept in a variable because the replay case below sends this very receipt again under a new
    // mail id and payload.
    const std::string receipt = StoreReceipt::Issue("TXN-1", "3101", kSTORE_KEY);
    ok(Delivery("1700000000200", 3101, Reward(2000, 30), receipt, "payload-store"));
    // A journal step is accepted only after the ad network has reported a video, so the report has
    // to come first.
    ReportVideo(a);
    ok(Json::parse(R"({"INVESTIGATION_QTY": 1, "INVESTIGATION_DT": "1700000000000", "ITEM": {"2000": 70}})"));

    // The packet is held as text so that handwritten JSON and a dumped Delivery fit the same
    // table. It is parsed just before sending.
    struct Case {
        const char* name;
        std::string packet;
        int code;
    };
    // Names the right product and a fresh transaction, so only the signing key can be the reason
    // for the refusal.
    const std::string stolen = StoreReceipt::Issue("TXN-2", "3101", "not-the-store-key");
    // All totals start from 20 keys and 70 clovers. The inflated claim asks for 150 where the open
    // mail's 30 would allow 100. The repeated claim asks for 40 and 120, exactly the old mail's 20
    // and 50 once more, so only the earlier claim speaks against it. Side story 202 costs 5 keys,
    // so the raise beside a spend pays correctly with 15 left and fails on its extra 100 clovers.
    // A new case must be reckoned from the same balance.
    const Case cases[] = {
        {"plain raise", R"({"ITEM": {"2000": 5000}})", ServerError::kRAISE_UNACCOUNTED},
        {"offerwall credit in the packet", R"({"ITEM": {"2000": 80}})", ServerError::kRAISE_UNACCOUNTED},
        {"raise of keys with no source", R"({"ITEM": {"1000": 21}})", ServerError::kRAISE_UNACCOUNTED},
        {"raise beside a spend",
         R"({"SIDE_STORY": {"202": 1}, "ITEM": {"1000": 15, "2000": 170}, "CONSUME_ITEM": {"1000": 5}, "ROUND": {"ConsumeKey": 5}})",
         ServerError::kRAISE_UNACCOUNTED},
        {"invented InApp mail",
         Delivery("1700000000300", 3209, Reward(2000, 9999), "", "payload-invented").dump(), ServerError::kMAIL_REFUSED},
        {"InApp mail of no product", Delivery("1700000000301", 777, Reward(2000, 5), "", "payload-none").dump(),
         ServerError::kMAIL_REFUSED},
        {"inflated mail claim", R"({"MAIL": {")" + open + R"(": {"OBTAIN_DT": 1}}, "ITEM": {"2000": 150}})",
         ServerError::kRAISE_UNACCOUNTED},
        {"repeated mail claim", R"({"MAIL": {")" + claimed + R"(": {"OBTAIN_DT": 2}}, "ITEM": {"1000": 40, "2000": 120}})",
         ServerError::kMAIL_CLAIMED},
        {"mail claim undone", R"({"MAIL": {")" + claimed + R"(": {"OBTAIN_DT": 0}}})", ServerError::kMAIL_CLAIMED},
        {"expired mail claimed", R"({"MAIL": {")" + expired + R"(": {"OBTAIN_DT": 1}}, "ITEM": {"2000": 110}})",
         ServerError::kMAIL_CLAIMED},
        {"repeated tutorial reward", R"({"TUTORIAL": 1, "ITEM": {"2000": 80}})", ServerError::kREWARD_REPEATED},
        {"repeated share reward", R"({"TWITTER_SHARED": {"301": 2}, "ITEM": {"2000": 75}})", ServerError::kREWARD_REPEATED},
        {"share of no ending", R"({"FACEBOOK_SHARED": {"9999": 2}, "ITEM": {"2000": 75}})", ServerError::kRAISE_UNACCOUNTED},
        {"investigation step in its cool-down", R"({"INVESTIGATION_QTY": 2, "INVESTIGATION_DT": "1", "ITEM": {"2000": 75}})",
         ServerError::kREWARD_REPEATED},
        {"investigation steps skipped", R"({"INVESTIGATION_QTY": 4, "ITEM": {"2000": 80}})", ServerError::kREWARD_REPEATED},
        {"follow entry over its limit", Delivery("1700000000400", 3209, Reward(2000, 10), "", "payload-follow-2").dump(),
         ServerError::kPURCHASE_LIMIT},
        {"replayed old PAYLOAD", Delivery("1700000000500", 3101, Reward(2000, 30), StoreReceipt::Issue("TXN-3", "3101", kSTORE_KEY),
                                          "payload-store").dump(),
         ServerError::kPAYLOAD_REPEATED},
        {"replayed transaction id", Delivery("1700000000600", 3101, Reward(2000, 30), receipt, "payload-fresh").dump(),
         ServerError::kTRANSACTION_REPEATED},
        {"receipt not signed by the store", Delivery("1700000000700", 3101, Reward(2000, 30), stolen, "payload-stolen").dump(),
         ServerError::kRECEIPT_REFUSED},
        {"receipt of another product",
         Delivery("1700000000800", 3102, Reward(2000, 100), StoreReceipt::Issue("TXN-4", "3101", kSTORE_KEY), "payload-other").dump(),
         ServerError::kRECEIPT_REFUSED},
        {"store delivery without a receipt", Delivery("1700000000900", 3101, Reward(2000, 30), "", "payload-empty").dump(),
         ServerError::kRECEIPT_REFUSED},
        {"deliveries deleted to take a follow entry again", R"({"PURCHASE": {"3209": null}})", ServerError::kRECEIPT_REFUSED},
        {"side story below its price",
         R"({"SIDE_STORY": {"202": 1}, "ITEM": {"1000": 19}, "CONSUME_ITEM": {"1000": 1}, "ROUND": {"ConsumeKey": 1}})",
         ServerError::kSPEND_REFUSED},
        {"side story for nothing", R"({"SIDE_STORY": {"202": 1}})", ServerError::kSPEND_REFUSED},
        {"side story without CONSUME_ITEM", R"({"SIDE_STORY": {"202": 1}, "ITEM": {"1000": 15}})", ServerError::kSPEND_REFUSED},
        {"paid choice below its price", R"({"ITEM": {"10221": 1, "2000": 69}, "CONSUME_ITEM": {"2000": 1}})",
         ServerError::kSPEND_REFUSED},
        {"rename below its price", R"({"NICK": "x", "ITEM": {"1000": 19}, "CONSUME_ITEM": {"1000": 1}})", ServerError::kSPEND_REFUSED},
        {"fall with no price", R"({"ITEM": {"1000": 10}, "CONSUME_ITEM": {"1000": 10}})", ServerError::kSPEND_REFUSED},
        {"counts wiped", R"({"ITEM": null})", ServerError::kSPEND_REFUSED},
        {"spent total rewritten", R"({"CONSUME_ITEM": {"1000": 0, "2000": 500}})", ServerError::kSPEND_REFUSED},
    };
    // A first name is free; a rename costs keys: give the account a name first.
    ok(Json::parse(R"({"NICK": "민수"})"));
    // Taken after the last accepted packet. The whole record can be compared, DT included, because
    // an update leaves the session stamp as it is.
    const Json before = Stored(a);
    const size_t rows = LedgerRows(a);
    // The cases share one account and rely on each refusal changing nothing. A packet accepted by
    // mistake also makes the record comparison of the cases after it fail, so look at the first
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json answer = Send(a, Json::parse(c.packet));
        EXPECT_EQ(ErrorOf(answer), c.code) << answer.dump();
        EXPECT_EQ(Stored(a), before);
        EXPECT_EQ(LedgerRows(a), rows);
    }
}

TEST_P(EconomyTest, ParallelClaimsOfOneMailCreditItOnce) {
    TestAccount a = m_Client->SignUp();
    m_Client->GetAll(a);
    const std::string mail = SendMail(a, {{2000, 30}});
    // Read once and shared by all threads. A GetAll inside a thread would start a new session and
    // make the stamp of the others stale.
    const int64_t dt = m_Client->GetAll(a)["DT"];
    // The count goes from 0 to 30. All threads send this same packet, so each claim would be valid
    // if it were the only one.
    const Json claim = Json::parse(R"({"MAIL": {")" + mail + R"(": {"OBTAIN_DT": 5}}, "ITEM": {"2000": 30}})");
    constexpr int kClaims = 8;
    std::atomic<int> accepted{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClaims; ++i)
        threads.emplace_back([&] {
            TestClient client(m_Server->Port());
            int code = ErrorOf(client.Update(a, dt, claim));
            // Any other code raises neither counter, so an unexpected refusal shows up as a sum
            // below eight.
            if (code == 0) ++accepted;
            else if (code == ServerError::kMAIL_CLAIMED) ++refused;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(refused.load(), kClaims - 1);
    EXPECT_EQ(Stored(a)["ITEM"]["2000"], 30);
    auto ledger = storage->Ledger(a.uid);
    ASSERT_TRUE(ledger);
    // The ledger is the stronger check: ITEM holds a total, so a mail credited twice by equal
    // packets could still read 30, but it would leave a second row.
    ASSERT_EQ(ledger->size(), 1u);
    EXPECT_EQ((*ledger)[0].entry.delta, 30);
    EXPECT_EQ((*ledger)[0].entry.source, "mail");
}

// The record keeps only its latest deliveries; the replay table keeps every one.
TEST_P(EconomyTest, AnOldPayloadAndTransactionStayRefusedForEver) {
    TestAccount a = m_Client->SignUp();
    m_Client->GetAll(a);
    // Each round has its own mail id, transaction and payload, so none of the 70 counts as a
    // repeat. Product 3101 has no purchase limit that stops them.
    for (int i = 0; i < 70; ++i) {
        const std::string id = std::to_string(1700000001000 + i);
        Json answer = Send(a, Delivery(id, 3101, Reward(2000, 30), StoreReceipt::Issue("T" + std::to_string(i), "3101", kSTORE_KEY),
                                       "payload-" + std::to_string(i)));
        ASSERT_EQ(ErrorOf(answer), 0) << answer.dump();
    }
    EXPECT_EQ(storage->WasUsed({"payload", "payload-0"}), true);
    EXPECT_EQ(storage->WasUsed({"transaction", "T0"}), true);
    const Json before = Stored(a);
    // Only the payload is old here, and only the transaction in the next packet, so each error
    // code shows which of the two checks refused.
    Json old = Send(a, Delivery("1700000002000", 3101, Reward(2000, 30), StoreReceipt::Issue("T-new", "3101", kSTORE_KEY), "payload-0"));
    EXPECT_EQ(ErrorOf(old), ServerError::kPAYLOAD_REPEATED) << old.dump();
    Json again = Send(a, Delivery("1700000002001", 3101, Reward(2000, 30), StoreReceipt::Issue("T0", "3101", kSTORE_KEY), "payload-new"));
    EXPECT_EQ(ErrorOf(again), ServerError::kTRANSACTION_REPEATED) << again.dump();
    EXPECT_EQ(Stored(a), before);
    EXPECT_EQ(storage->WasUsed({"transaction", "T-new"}), false) << "a refused update uses up nothing";
}

TEST_P(EconomyTest, OfferwallCreditsArriveOnlyThroughTheSignedCallbackAndOnce) {
    TestAccount a = m_Client->SignUp();
    m_Client->GetAll(a);
    // The signature covers the network, account, transaction, item and amount, and the body
    // repeats the same values in plain form. A field changed in one place only would no longer
    // match.
    auto call = [&](const std::string& transaction, int64_t amount, const std::string& key) {
        Json body = {{"network", "offerwall"}, {"uid", a.uid}, {"transaction", transaction}, {"item", 2000}, {"amount", amount}};
        body["signature"] = SignedMessage::Sign(key, RewardCallbacks::SignedText("offerwall", a.uid, transaction, 2000, amount));
        return m_Client->PostJson("/callback/offerwall", body);
    };
    auto first = call("tx-1", 10, kCALLBACK_KEY);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200) << first->body;
    auto repeated = call("tx-1", 10, kCALLBACK_KEY);
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->status, 200) << "a network retrying is answered as done";
    EXPECT_EQ(TestClient::Body(repeated)["repeated"], true);
    // Uses a new transaction id, so the call cannot be answered as a repeat and has to fail on its
    // signature.
    auto forged = call("tx-2", 1000, "guessed-key");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 401);
    // Three calls were made, but only the first one counts: 10, not 20 or 1010.
    EXPECT_EQ(Stored(a)["ITEM"]["2000"], 10);
    auto ledger = storage->Ledger(a.uid);
    ASSERT_TRUE(ledger && ledger->size() == 1u);
    EXPECT_EQ((*ledger)[0].entry.source, "offerwall");
    // The source id joins network and transaction, which tells equal transaction ids of different
    // networks apart.
    EXPECT_EQ((*ledger)[0].entry.sourceId, "offerwall:tx-1");
    // The client's own packet after the credit names the count the server already holds.
    Json echo = Send(a, Json::parse(R"({"ITEM": {"2000": 10}})"));
    EXPECT_EQ(ErrorOf(echo), 0) << echo.dump();
    // An unchanged count is no gain, so the echo adds no ledger row.
    EXPECT_EQ(LedgerRows(a), 1u);
}

TEST_P(EconomyTest, OneTimeRewardsAndTheLinkingRewardPayOncePerAccount) {
    TestAccount a = m_Client->SignUp();
    m_Client->GetAll(a);
    // Not linked: a 30-clover rise has no source.
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"ITEM": {"2000": 30}})"))), ServerError::kRAISE_UNACCOUNTED);
    // The credential contains the uid, so each account links to an identity of its own.
    auto linked = m_Client->PostJson("/auth/link", {{"provider", "google"}, {"credential", "economy-" + a.uid}}, a.idToken);
    ASSERT_TRUE(linked && linked->status == 200);
    // Linking answers with a new ID token, and the packets below are sent with it.
    a.idToken = TestClient::Body(linked)["idToken"];
    // The same packet was refused before the link; the linking reward now accounts for the rise
    // from 0 to 30.
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"ITEM": {"2000": 30}})"))), 0);
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"ITEM": {"2000": 60}})"))), ServerError::kREWARD_REPEATED);
    // A tutorial flag reset does not pay the tutorial again.
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"TUTORIAL": 1, "ITEM": {"2000": 40}})"))), 0);
    // Clearing the flag is itself allowed. The next line shows that the payment is remembered
    // apart from the flag, since the rise from 40 to 50 is still refused.
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"TUTORIAL": null})"))), 0);
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"TUTORIAL": 1, "ITEM": {"2000": 50}})"))), ServerError::kREWARD_REPEATED);
    EXPECT_EQ(Stored(a)["ITEM"]["2000"], 40);
}

TEST_P(EconomyTest, TheNextInvestigationStepPaysAfterItsCoolDown) {
    TestAccount a = m_Client->SignUp();
    m_Client->GetAll(a);
    // A step is started by a rewarded video, which only the ad network can report.
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"INVESTIGATION_QTY": 1, "INVESTIGATION_DT": "1", "ITEM": {"2000": 5}})"))),
              ServerError::kVIDEO_UNVERIFIED);
    ReportVideo(a);
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"INVESTIGATION_QTY": 1, "INVESTIGATION_DT": "1", "ITEM": {"2000": 5}})"))), 0);
    // With a video reported, the cool-down is the only obstacle left, so the code is
    // kREWARD_REPEATED and not kVIDEO_UNVERIFIED.
    ReportVideo(a);
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"INVESTIGATION_QTY": 2, "INVESTIGATION_DT": "2", "ITEM": {"2000": 10}})"))),
              ServerError::kREWARD_REPEATED);
    // The ID token lasts an hour: it is renewed as the clock moves on.
    auto later = [&](int64_t seconds) {
        // Moves the server's clock instead of waiting. The refresh answer replaces both tokens, so
        // a second call of this lambda uses the refresh token from the first.
        m_Clock.offsetMs += seconds * 1000;
        Json renewed = TestClient::Body(m_Client->PostJson("/auth/refresh", {{"refreshToken", a.refreshToken}}));
        ASSERT_TRUE(renewed.contains("idToken")) << renewed.dump();
        a.idToken = renewed["idToken"];
        a.refreshToken = renewed["refreshToken"];
    };
    later(1800);  // the sample journal's cool-down
    // No new video is reported here: the refused attempt before the cool-down did not use up the
    // earlier report.
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"INVESTIGATION_QTY": 2, "INVESTIGATION_DT": "2", "ITEM": {"2000": 10}})"))), 0);
    // Step 3 pays a key, not clovers.
    later(1800);
    ReportVideo(a);
    // One more clover is refused as unaccounted, and the video stays available for the correct
    // packet on the next line.
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"INVESTIGATION_QTY": 3, "ITEM": {"2000": 11}})"))), ServerError::kRAISE_UNACCOUNTED);
    EXPECT_EQ(ErrorOf(Send(a, Json::parse(R"({"INVESTIGATION_QTY": 3, "ITEM": {"1000": 1}})"))), 0);
}

// Parameterised suites are instantiated by fixture name, so EconomyTest needs this line of its own
// although it derives from ServerTest.
INSTANTIATE_TEST_SUITE_P(Backends, EconomyTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendParamName);
