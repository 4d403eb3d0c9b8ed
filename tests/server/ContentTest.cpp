/*
 * Checks the server's file-backed and per-account extras over HTTP: downloads from the content
 * root, the analytics log and achievements. The content tests place files under ContentRoot() and
 * compare the replies byte for byte, or require that paths outside the rules serve nothing. The
 * analytics test posts events and then reads the log file itself, while the achievements test
 * reads its results back through the server.
 */
#include "ServerFixture.h"

#include <fstream>
#include <sstream>

namespace {
int Status(const httplib::Result& r) { return r ? r->status : -1; }

// The byte at i is 'a' + i % 26, so a range served from a wrong offset shows in its text: offset
// 10 must start with k, and offset 299990 with c, as 299990 % 26 = 2.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}
}  // namespace

TEST_P(ServerTest, ContentIsServedWholeAndInByteRanges) {
    const std::string package = Pattern(300000);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is requested. An ofstream creates no folders: AOS/3 must already exist.
    std::ofstream(ContentRoot() / "AOS" / "3" / "scripts", std::ios::binary) << package;
    std::ofstream(ContentRoot() / "AOS" / "3" / "BundleData.json") << R"({"MANIFEST_NAME": "AOS"})";

    auto whole = m_Client->Get("/content/AOS/3/scripts");
    ASSERT_EQ(Status(whole), 200);
    EXPECT_EQ(whole->body, package);
    EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(package.size()));
    EXPECT_EQ(m_Client->Get("/content/AOS/3/BundleData.json")->get_header_value("Content-Type"), "application/json");

    // A resumed download asks for the rest.
    auto rest = m_Client->Get("/content/AOS/3/scripts", {{"Range", "bytes=250000-"}});
    ASSERT_EQ(Status(rest), 206);
    EXPECT_EQ(rest->body, package.substr(250000));
    EXPECT_EQ(rest->get_header_value("Content-Range"), "bytes 250000-299999/300000");
    // Both ends are inclusive, so 10-19 is ten bytes.
    auto middle = m_Client->Get("/content/AOS/3/scripts", {{"Range", "bytes=10-19"}});
    ASSERT_EQ(Status(middle), 206);
    EXPECT_EQ(middle->body, package.substr(10, 10));
    // A suffix range: the last five bytes, 299995 to 299999.
    auto tail = m_Client->Get("/content/AOS/3/scripts", {{"Range", "bytes=-5"}});
    ASSERT_EQ(Status(tail), 206);
    EXPECT_EQ(tail->body, package.substr(package.size() - 5));
    // An end past the file is cut to its last byte, 299999, which leaves ten bytes.
    auto past = m_Client->Get("/content/AOS/3/scripts", {{"Range", "bytes=299990-400000"}});
    ASSERT_EQ(Status(past), 206);
    EXPECT_EQ(past->get_header_value("Content-Range"), "bytes 299990-299999/300000");
    EXPECT_EQ(past->body, package.substr(299990));
    // A start past the end leaves nothing to send; the 416 still carries the full size, from which
    // a client can correct its offset.
    auto beyond = m_Client->Get("/content/AOS/3/scripts", {{"Range", "bytes=400000-"}});
    ASSERT_EQ(Status(beyond), 416);
    EXPECT_EQ(beyond->get_header_value("Content-Range"), "bytes */300000");
    EXPECT_EQ(Status(m_Client->Get("/content/AOS/4/scripts")), 404);
}

TEST_P(ServerTest, ContentPathsCannotLeaveTheContentRoot) {
    // The link points at the server's own secret file, not at a missing one, so a refusal is not
    // just a dangling link.
    std::filesystem::create_symlink(DataDir() / "auth-secret", ContentRoot() / "AOS" / "3" / "link");
    std::ofstream(ContentRoot() / "AOS" / "3" / ".hidden") << "x";
    const char* paths[] = {
        "/content/AOS/3/../../../data/auth-secret",
        "/content/AOS/3/%2e%2e/%2e%2e/%2e%2e/data/auth-secret",
        "/content/AOS/3/..%2f..%2f..%2fdata%2fauth-secret",
        "/content/AOS/3/%2fetc%2fpasswd",
        "/content/AOS/..%2f..%2fdata/auth-secret",
        "/content/AOS/3/link",  // a link inside the root that points out of it
        "/content/AOS/3/.hidden",
        "/content/AOS/3//etc/passwd",
        "/content/AOS/x/BundleData.json",
        "/content/AOS/3/",
    };
    for (const char* p : paths) {
        auto r = m_Client->Get(p);
        // No response is accepted too, since what matters is that nothing is served.
        EXPECT_TRUE(!r || r->status == 404 || r->status == 400) << p << " gave " << Status(r);
        if (r) {
            EXPECT_EQ(r->body.find("auth"), std::string::npos);
        }
    }
}

TEST_P(ServerTest, AnalyticsEventsAreAppendedAsJsonLines) {
    TestAccount a = m_Client->SignUp();
    Json event = Json::parse(R"({"name": "StoryStart", "params": [{"NAME": 101}, {"ROUND": 0}]})");
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", event, a.idToken)), 200);
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", Json{{"name", "Review"}}, a.idToken)), 200);
    // These three are refused for a missing name, params that are a number and a bad token; the
    // count of two lines below shows that none was written.
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", Json{{"params", {}}}, a.idToken)), 400);
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", Json{{"name", "X"}, {"params", 3}}, a.idToken)), 400);
    EXPECT_EQ(Status(m_Client->PostJson("/analytics/event", event, "forged")), 401);

    // The server is still running here, so a line has to be in the file by the time its request is
    // answered.
    std::ifstream in(DataDir() / "analytics.jsonl");
    std::vector<Json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "StoryStart");
    // The posted event carries no uid; the server takes it from the idToken.
    EXPECT_EQ(lines[0]["uid"], a.uid);
    EXPECT_EQ(lines[0]["params"], event["params"]);
    EXPECT_EQ(lines[1]["name"], "Review");
    // When an event leaves params out, an empty object is stored.
    EXPECT_EQ(lines[1]["params"], Json::object());
}

TEST_P(ServerTest, AchievementsCompleteOncePerAccount) {
    TestAccount a = m_Client->SignUp();
    TestAccount b = m_Client->SignUp();
    auto complete = [&](const TestAccount& who, const std::string& id) {
        return TestClient::Body(m_Client->PostJson("/achievements/complete", Json{{"id", id}}, who.idToken));
    };
    EXPECT_EQ(complete(a, "ach_7")["NEW"], true);
    // Repeating a completion is answered with NEW false and adds no second entry, as the size of 2
    // below confirms.
    EXPECT_EQ(complete(a, "ach_7")["NEW"], false);
    // Gives the next completion a later time. The list is expected to start with ach_7, the
    // earlier one, although ach_2 would come first by id.
    m_Clock.offsetMs += 5;
    EXPECT_EQ(complete(a, "ach_2")["NEW"], true);
    Json list = TestClient::Body(m_Client->Get("/achievements", {{"Authorization", "Bearer " + a.idToken}}));
    ASSERT_EQ(list["achievements"].size(), 2u);
    EXPECT_EQ(list["achievements"][0]["ACHIEVEMENT_ID"], "ach_7");
    EXPECT_EQ(list["achievements"][0]["COMPLETE"], true);
    EXPECT_EQ(list["achievements"][0]["PROGRESS"], 100.0);
    Json other = TestClient::Body(m_Client->Get("/achievements", {{"Authorization", "Bearer " + b.idToken}}));
    EXPECT_TRUE(other["achievements"].empty());
    EXPECT_EQ(Status(m_Client->Get("/achievements")), 401);
    EXPECT_EQ(Status(m_Client->PostJson("/achievements/complete", Json{{"id", ""}}, a.idToken)), 400);
}
