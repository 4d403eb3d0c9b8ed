/*
 * Runs admin commands in-process through Admin::Run on the database behind the fixture's server,
 * then checks their effect in what that server answers over HTTP. The database links the two
 * sides: a command writes to it, and a later request through m_Client must show the change without
 * a restart. Commands that add a mail or a notice print its id, which the tests parse to look the
 * entry up or withdraw it.
 */
#include "Admin.h"
#include "ServerFixture.h"

#include <chrono>
#include <sstream>

namespace {
// Runs one admin command against the test database; returns its exit code and output.
std::pair<int, std::string> RunAdmin(const std::string& db, std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", db});
    std::ostringstream out, err;
    int rc = Admin::Run(args, out, err);
    // Standard output comes first, so a printed id is at the start of the string, where std::stoll
    // reads it and stops at the first non-digit.
    return {rc, out.str() + err.str()};
}
}  // namespace

TEST_P(ServerTest, AdminEditsTheServerRecordThatClientsRead) {
    const std::string db = DbUrl();
    EXPECT_EQ(RunAdmin(db, {"set-version", "14", "5"}).first, 0);
    // A second version is added beside the first: 14 and 15 are both read back below.
    EXPECT_EQ(RunAdmin(db, {"set-version", "15", "6"}).first, 0);
    EXPECT_EQ(RunAdmin(db, {"set-essential", "13"}).first, 0);
    EXPECT_EQ(RunAdmin(db, {"set-review", "15"}).first, 0);
    EXPECT_EQ(RunAdmin(db, {"set-url", "market://details?id=game"}).first, 0);
    EXPECT_EQ(RunAdmin(db, {"set-maintenance", "--start", "1000", "--end", "2000", "--type", "1"}).first, 0);
    auto [rc, noticeId] = RunAdmin(db, {"add-notice", "--image", "http://127.0.0.1/n.png", "--aos-url", "http://x"});
    ASSERT_EQ(rc, 0) << noticeId;
    auto [rc2, second] = RunAdmin(db, {"add-notice", "--image", "http://127.0.0.1/m.png"});
    // Stops the test on failure, since std::stoll below throws on text that does not start with a
    // number.
    ASSERT_EQ(rc2, 0);
    EXPECT_EQ(RunAdmin(db, {"withdraw-notice", std::to_string(std::stoll(second))}).first, 0);
    EXPECT_NE(RunAdmin(db, {"withdraw-notice", "12345"}).first, 0);
    EXPECT_NE(RunAdmin(db, {"set-version", "abc", "1"}).first, 0);
    EXPECT_NE(RunAdmin(db, {"no-such-command"}).first, 0);

    Json s = TestClient::Body(m_Client->PostForm("/game/reqGetServerData", {}));
    const Json& aos = s["PLATFORM_DATA"]["AOS"];
    EXPECT_EQ(aos["VERSION"]["14"]["BUNDLE_VERSION"], 5);
    EXPECT_EQ(aos["VERSION"]["15"]["BUNDLE_VERSION"], 6);
    EXPECT_EQ(aos["ESSENTIAL_VERSION"], 13);
    EXPECT_EQ(aos["REVIEW_VERSION"], 15);
    EXPECT_EQ(aos["URL"], "market://details?id=game");
    EXPECT_EQ(aos["CHECK_SERVER"]["TYPE"], 1);
    EXPECT_EQ(aos["CHECK_SERVER"]["EDDT"], 2000);
    // Two notices added and one withdrawn leave one; its URL shows that it is the first.
    ASSERT_EQ(s["NOTICE"].size(), 1u);
    EXPECT_EQ(s["NOTICE"].begin().value()["AOS_URL"], "http://x");
}

TEST_P(ServerTest, AdminMailReachesOneAccountOrEveryAccount) {
    const std::string db = DbUrl();
    TestAccount a = m_Client->SignUp();
    TestAccount b = m_Client->SignUp();
    // Account a loads its data before the mail is sent and b does so only afterwards, so delivery
    // is seen in both situations.
    m_Client->GetAll(a);
    auto [rc, personal] = RunAdmin(db, {"send-mail", "--to", a.uid, "--title", "sorry", "--message", "keys", "--reward",
                                        "1000:5", "--type", "2", "--end", "99999999999999"});
    ASSERT_EQ(rc, 0) << personal;
    auto [rc2, everyone] = RunAdmin(db, {"send-mail", "--all", "--title", "welcome", "--reward", "2000:10"});
    ASSERT_EQ(rc2, 0) << everyone;
    // No recipient, then a reward without its quantity. Had the second been stored, a would hold
    // three mails below and b two.
    EXPECT_NE(RunAdmin(db, {"send-mail", "--title", "nobody"}).first, 0);
    EXPECT_NE(RunAdmin(db, {"send-mail", "--all", "--title", "x", "--reward", "1000"}).first, 0);

    Json mailA = m_Client->GetAll(a)["MAIL"];
    ASSERT_EQ(mailA.size(), 2u) << mailA.dump();
    const Json& p = mailA[std::to_string(std::stoll(personal))];
    EXPECT_EQ(p["TITLE"], "sorry");
    // Searched by title, whatever id it is filed under. It stays null when absent, which
    // is_object() below turns into a failure.
    Json welcome;
    for (const auto& [id, mail] : mailA.items())
        if (mail["TITLE"] == "welcome") welcome = mail;
    EXPECT_EQ(p["TYPE"], 2);
    EXPECT_EQ(p["REWARD"], Json::parse(R"([{"INDEX": 1000, "QTY": 5}])"));
    ASSERT_TRUE(welcome.is_object()) << "the server-wide mail keeps its own id beside one made in the same millisecond";
    EXPECT_EQ(welcome["REWARD"][0]["QTY"], 10);
    Json mailB = m_Client->GetAll(b)["MAIL"];
    EXPECT_EQ(mailB.size(), 1u);
    // Claimed and deleted, the server-wide mail stays gone at the next sign-in.
    int64_t dt = m_Client->GetAll(b)["DT"];
    // A null value under the id asks for that entry's removal, as in {"MAIL": {"17": null}}.
    Json del{{"MAIL", {{std::to_string(std::stoll(everyone)), nullptr}}}};
    EXPECT_EQ(ErrorOf(m_Client->Update(b, dt, del)), 0);
    EXPECT_TRUE(m_Client->GetAll(b)["MAIL"].empty());
    // Withdrawn, it reaches no account that has not had it yet.
    EXPECT_EQ(RunAdmin(db, {"withdraw-mail", std::to_string(std::stoll(everyone))}).first, 0);
    TestAccount c = m_Client->SignUp();
    EXPECT_TRUE(m_Client->GetAll(c)["MAIL"].empty());

    auto [rc3, shown] = RunAdmin(db, {"show-user", a.uid});
    EXPECT_EQ(rc3, 0);
    EXPECT_NE(shown.find("sorry"), std::string::npos);
    EXPECT_EQ(shown.find("_SERVER_MAIL"), std::string::npos);
}

TEST_P(ServerTest, AdminTimesAreMillisecondsOrRelativeToNow) {
    const std::string db = DbUrl();
    TestAccount a = m_Client->SignUp();
    m_Client->GetAll(a);
    using namespace std::chrono;
    // The command takes its own "now" somewhere between before and after, so the stored time has
    // to lie in that span plus the offset: 86400000 ms for 1d, 90 * 60000 = 5400000 ms for 90m.
    // The real clock is read because RunAdmin does not hand the command m_Clock.
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    auto [rc, id] = RunAdmin(db, {"send-mail", "--to", a.uid, "--title", "later", "--start", "now+1d", "--end", "now+90m"});
    ASSERT_EQ(rc, 0) << id;
    const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    Json mail = m_Client->GetAll(a)["MAIL"][std::to_string(std::stoll(id))];
    EXPECT_GE(mail["STDT"].get<int64_t>(), before + 86400000);
    EXPECT_LE(mail["STDT"].get<int64_t>(), after + 86400000);
    EXPECT_GE(mail["EDDT"].get<int64_t>(), before + 90 * 60000);
    EXPECT_LE(mail["EDDT"].get<int64_t>(), after + 90 * 60000);
    EXPECT_EQ(RunAdmin(db, {"set-maintenance", "--start", "now-2h", "--end", "now", "--type", "1"}).first, 0);
    // In turn: no amount, a unit without digits, a wrong operator, an unknown unit, a second sign,
    // a fraction and a plain word.
    for (const char* bad : {"now+", "now+d", "now*1d", "now+1w", "now+-1d", "now+1.5h", "tomorrow"})
        EXPECT_NE(RunAdmin(db, {"send-mail", "--to", a.uid, "--title", "x", "--start", bad}).first, 0) << bad;
}
