/*
 * Exercises the game endpoints of a running server over HTTP: server data, session start and
 * record update. A test signs up an account, calls GetAll to start a session, and passes the DT
 * stamp from that answer with each update. A later GetAll replaces the stamp, so the order of
 * these calls decides whether an update is accepted or refused as coming from an old session.
 * Refused requests are followed by a fresh read that shows the record as it was.
 */
#include "ServerError.h"
#include "ServerFixture.h"

#include <thread>

namespace {
// Takes the record by value, so the caller's copy keeps its DT. Two reads of an unchanged record
// still differ in this member, because each GetAll gives a new stamp.
Json WithoutDt(Json record) {
    record.erase("DT");
    return record;
}
}  // namespace

TEST_P(ServerTest, ServerDataNamesTheContentVersionAndTheServerTime) {
    Json j = TestClient::Body(m_Client->PostForm("/game/reqGetServerData", {}));
    ASSERT_TRUE(j.is_object()) << j.dump();
    EXPECT_EQ(j["PLATFORM_DATA"]["AOS"]["VERSION"]["14"]["BUNDLE_VERSION"], 1);
    EXPECT_TRUE(j["MAIL"].is_object());
    EXPECT_TRUE(j["NOTICE"].is_object());
    // Allows one minute either way for the time between the server's answer and this reading.
    EXPECT_NEAR(j["DT"].get<double>(), static_cast<double>(m_Clock.Now()), 60000.0);
}

TEST_P(ServerTest, BuyingASideStoryUpdatesTheStoredRecord) {
    TestAccount a = m_Client->SignUp();
    Json record = m_Client->GetAll(a);
    ASSERT_TRUE(record.is_object()) << record.dump();
    // A new account starts with an empty ITEM object but a null ROUND, so code that reads ROUND
    // has to expect both null and an object.
    EXPECT_EQ(record["ITEM"], Json::object());
    EXPECT_TRUE(record["ROUND"].is_null());
    // 10 keys owned (an operator's mail, claimed).
    Grant(a, {{1000, 10}});
    // Read after the grant, so the update below belongs to the newest session.
    int64_t dt = m_Client->GetAll(a)["DT"];
    // The sample side story 202 for 5 keys, as the client builds the packet.
    Json answer = m_Client->Update(a, dt, Json::parse(R"({"SIDE_STORY": {"202": 1700000000000}, "ITEM": {"1000": 5},
                                                          "CONSUME_ITEM": {"1000": 5}, "ROUND": {"ConsumeKey": 5}})"));
    ASSERT_EQ(ErrorOf(answer), 0) << answer.dump();
    // The packet states the resulting total: 10 keys less the price of 5 leaves 5, and
    // CONSUME_ITEM and ConsumeKey both record the 5 spent.
    EXPECT_EQ(answer["ITEM"], Json::parse(R"({"1000": 5})"));
    EXPECT_EQ(answer["CONSUME_ITEM"], Json::parse(R"({"1000": 5})"));
    EXPECT_EQ(answer["ROUND"]["ConsumeKey"], 5);
    EXPECT_EQ(answer["SIDE_STORY"], Json::parse(R"({"202": 1700000000000})"));
    EXPECT_EQ(answer["DT"], dt);

    Json again = m_Client->GetAll(a);
    EXPECT_EQ(again["ITEM"]["1000"], 5);
    EXPECT_EQ(again["CONSUME_ITEM"]["1000"], 5);
    EXPECT_EQ(again["ROUND"]["ConsumeKey"], 5);
    EXPECT_TRUE(again["SIDE_STORY"].contains("202"));
    EXPECT_FALSE(again.contains("_COUNTRY"));  // the server's own members stay inside
}

TEST_P(ServerTest, SignInElsewhereRefusesTheOldSessionWithError1000) {
    TestAccount a = m_Client->SignUp();
    int64_t first = m_Client->GetAll(a)["DT"];
    ASSERT_EQ(ErrorOf(m_Client->Update(a, first, Json::parse(R"({"NICK": "first"})"))), 0);
    // The same stamp stays valid across updates of one session.
    ASSERT_EQ(ErrorOf(m_Client->Update(a, first, Json::parse(R"({"TUTORIAL": 1, "ITEM": {"2000": 10}})"))), 0);

    Json second = m_Client->GetAll(a);  // another device signs in
    int64_t dt2 = second["DT"];
    EXPECT_NE(dt2, first);
    // Sent with the first stamp after a second session has begun. The name is checked at the end
    // to show that nothing was written.
    Json refused = m_Client->Update(a, first, Json::parse(R"({"NICK": "stale"})"));
    EXPECT_EQ(refused["ERROR"], ServerError::kDUPLICATE_ACCESS);
    Json ok = m_Client->Update(a, dt2, Json::parse(R"({"Review": 1})"));
    EXPECT_EQ(ErrorOf(ok), 0) << ok.dump();
    // Comes last because this GetAll starts yet another session and would make dt2 stale.
    EXPECT_EQ(m_Client->GetAll(a)["NICK"], "first");
}

TEST_P(ServerTest, UpdateBeforeAnySessionIsRefused) {
    // Signing up creates no game record; it takes a GetAll to do that. Without one there is no
    // stamp to compare, so the answer is kNO_RECORD and not a duplicate session.
    TestAccount a = m_Client->SignUp();
    EXPECT_EQ(m_Client->Update(a, 1, Json::parse(R"({"NICK": "x"})"))["ERROR"], ServerError::kNO_RECORD);
}

TEST_P(ServerTest, BadRequestsGetTheirOwnCodeAndLeaveTheRecordAsItWas) {
    TestAccount a = m_Client->SignUp();
    Json before = m_Client->GetAll(a);
    int64_t dt = before["DT"];
    Grant(a, {{1000, 10}});
    ASSERT_EQ(ErrorOf(m_Client->Update(a, m_Client->GetAll(a)["DT"], Json::parse(R"({"NICK": "Mina"})"))), 0);
    // The baseline and the stamp come from the same, latest read. With an older stamp the cases
    // would be refused for their session before their own fault could count.
    before = m_Client->GetAll(a);
    dt = before["DT"];

    // The 40 brackets are closed again, so the text is valid JSON and only its depth is at fault.
    std::string deep(40, '[');
    deep = "{\"ITEM\": " + deep + std::string(40, ']') + "}";
    // At 70 KiB the packet is over its own limit but still fits into the form, so it gets an error
    // code from the packet check.
    std::string large = "{\"NICK\": \"" + std::string(70 * 1024, 'a') + "\"}";
    // Holds the whole form and not just a packet, so that a case can leave out a field.
    struct Case {
        httplib::Params form;
        int error;
    };
    const std::string d = std::to_string(dt);
    // The GOLD packet also carries a change to ITEM, so applying the known half of it would show
    // in the record comparison at the end.
    const Case cases[] = {
        {{{"UUID", a.uid}, {"DT", d}}, ServerError::kBAD_FIELD},
        {{{"UUID", a.uid}, {"PACKET", "{}"}}, ServerError::kBAD_FIELD},
        {{{"UUID", a.uid}, {"DT", "12x"}, {"PACKET", "{}"}}, ServerError::kBAD_FIELD},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", "not json"}}, ServerError::kPACKET_NOT_OBJECT},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", "[1, 2]"}}, ServerError::kPACKET_NOT_OBJECT},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", "\"text\""}}, ServerError::kPACKET_NOT_OBJECT},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", R"({"ITEM": {"1000": 5}, "GOLD": 3})"}}, ServerError::kUNKNOWN_MEMBER},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", R"({"ITEM": {"1000": 5000}})"}}, ServerError::kRAISE_UNACCOUNTED},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", R"({"ITEM": {"1000": "lots"}})"}}, ServerError::kWRONG_TYPE},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", R"({"ITEM": {"1000": -3}})"}}, ServerError::kOUT_OF_RANGE},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", R"({"ITEM": {"key": 3}})"}}, ServerError::kBAD_KEY},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", large}}, ServerError::kTOO_LARGE},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", deep}}, ServerError::kTOO_DEEP},
        {{{"UUID", a.uid}, {"DT", d}, {"PACKET", R"({"MAIL": {"5": {"OPEN_DT": 1}}})"}}, ServerError::kMAIL_REFUSED},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters so that the oversized packet does not flood the test output.
        SCOPED_TRACE(c.form.count("PACKET") ? c.form.find("PACKET")->second.substr(0, 60) : "(no PACKET)");
        Json j = TestClient::Body(m_Client->PostForm("/game/reqUpdateUserData", c.form, a.idToken));
        EXPECT_EQ(ErrorOf(j), c.error) << j.dump().substr(0, 200);
    }
    // A body over the form limit is refused before it is read as a form.
    auto huge = m_Client->PostForm("/game/reqUpdateUserData",
                                   {{"UUID", a.uid}, {"DT", d}, {"PACKET", std::string(200 * 1024, ' ') + "{}"}}, a.idToken);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(TestClient::Body(huge)["ERROR"], ServerError::kTOO_LARGE);
    // Over the HTTP layer's cap the body is refused from its declared length, never read as a form.
    auto oversized = m_Client->PostForm("/game/reqUpdateUserData",
                                        {{"UUID", a.uid}, {"DT", d}, {"PACKET", std::string(2 * 1024 * 1024, ' ') + "{}"}}, a.idToken);
    ASSERT_TRUE(oversized);
    EXPECT_EQ(oversized->status, 413);

    // One comparison covers all the refused requests above, the two oversized bodies included.
    EXPECT_EQ(WithoutDt(m_Client->GetAll(a)), WithoutDt(before));
}

TEST_P(ServerTest, ConcurrentUpdatesOfOneAccountAreAllKept) {
    TestAccount a = m_Client->SignUp();
    int64_t dt = m_Client->GetAll(a)["DT"];
    constexpr int kTHREADS = 8, kEACH = 6;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kTHREADS; ++t) {
        threads.emplace_back([&, t] {
            TestClient client(m_Server->Port());
            for (int i = 0; i < kEACH; ++i) {
                // Keys never overlap: thread 0 writes 1 to 6 and thread 7 writes 701 to 706. That
                // makes 48 entries, and each lost update lowers the size by one.
                Json packet{{"ROUND", {{"COMPLETE_STORY", {{std::to_string(t * 100 + i + 1), 1700000000000}}}}}};
                if (ErrorOf(client.Update(a, dt, packet)) != 0) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // Each update reads and writes the record under the account's lock, so none is lost.
    EXPECT_EQ(m_Client->GetAll(a)["ROUND"]["COMPLETE_STORY"].size(), static_cast<size_t>(kTHREADS * kEACH));
}


TEST_P(ServerTest, BrokenUtf8InAFormFieldNeitherFailsNorLeaksConnections) {
    TestAccount a = m_Client->SignUp();
    for (int i = 0; i < 6; ++i) {  // more than the connections held
        Json j = TestClient::Body(m_Client->PostForm("/game/reqGetAll", {{"UUID", a.uid}, {"COUNTRY", "Kor\xff\xfe"}}, a.idToken));
        // The replace handler matters for the failure message: by default dump throws on broken
        // UTF-8, which would hide the answer.
        ASSERT_TRUE(j.is_object() && j.contains("DT")) << j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    int64_t dt = m_Client->GetAll(a)["DT"];
    EXPECT_EQ(ErrorOf(m_Client->Update(a, dt, Json::parse(R"({"NICK": "ok"})"))), 0);
    // Broken UTF-8 inside PACKET is not JSON at all.
    EXPECT_EQ(ErrorOf(m_Client->Update(a, dt, std::string("{\"NICK\": \"\xff\"}"))), 1002);
}

// The client takes a "reqGetAll" answer as the record without looking at "ERROR".
TEST_P(ServerTest, SessionStartRefusalsCarryAnHttpErrorStatus) {
    TestAccount a = m_Client->SignUp();
    auto r = m_Client->PostForm("/game/reqGetAll", {{"UUID", a.uid}, {"LOCAL_DT", "yesterday"}}, a.idToken);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(TestClient::Body(r)["ERROR"], 1001);
    // The same request without LOCAL_DT succeeds, so the field is optional and its unreadable
    // value caused the 400.
    auto ok = m_Client->PostForm("/game/reqGetAll", {{"UUID", a.uid}}, a.idToken);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendParamName);
