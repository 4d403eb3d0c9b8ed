#ifdef NM_HAVE_SERVER
#include "engine/FileUtil.h"
#include "engine/meta/Json.h"
#include "platform/LocalGoogleGameService.h"
#include "platform/ServerAccountService.h"
#include "platform/ServerAnalytics.h"
#include "support/GameServerFixture.h"

#include <cstdlib>
#include <sstream>

namespace {
class ServerStandInsTest : public GameServerFixture {
protected:
    // The sign-in answer arrives while pumping, so `done` must stay in scope until PumpUntil
    // returns.
    void SetUp() override {
        GameServerFixture::SetUp();
        ServerAccountService::Options o;
        o.baseUrl = baseUrl;
        account = std::make_unique<ServerAccountService>(o);
        bool done = false;
        account->SignInAnonymously([&](const AsyncResult& r) { done = r.IsSuccess(); });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
    // Environment variables belong to the whole process, so a user name left set would sign the
    // player in for later tests.
    void TearDown() override {
        unsetenv("NIGHTMARK_GOOGLE_USER");
        GameServerFixture::TearDown();
    }
    // Captures the fixture, not a token string: each call asks the account anew, and the result
    // must not be called after the fixture is gone.
    std::function<std::string()> Token() {
        return [this] { return account->IdToken(); };
    }
    // One entry per line. A missing file reads as empty text and gives no entries, and a malformed
    // line becomes a discarded value instead of an exception, so the size checks still count it.
    static std::vector<Json> Lines(const std::string& path) {
        std::vector<Json> out;
        std::istringstream in(FileUtil::ReadText(path).value_or(""));
        for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line, nullptr, false));
        return out;
    }
    std::unique_ptr<ServerAccountService> account;
};
}  // namespace

TEST_F(ServerStandInsTest, AnalyticsEventsReachTheSinkAndTheLocalLog) {
    // With the log path left empty, the local log is expected at analytics.jsonl in the data
    // directory.
    ServerAnalytics analytics({baseUrl, {}, Token()});
    analytics.SetUserId(*account->CurrentUserId());
    analytics.LogEvent("StoryStart", {{"NAME", int64_t{101}}, {"ROUND", int64_t{2}}});
    analytics.LogEvent("PromotionEnd", {{"NAME", std::string("com.example.other")}});
    ASSERT_TRUE(PumpIdle());

    auto local = Lines(m_sDataDir + "/analytics.jsonl");
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(local[0]["name"], "StoryStart");
    EXPECT_EQ(local[0]["uid"], *account->CurrentUserId());
    EXPECT_EQ(local[0]["params"].dump(), R"({"NAME":101,"ROUND":2})");
    EXPECT_EQ(local[1]["params"]["NAME"], "com.example.other");

    auto sink = Lines(m_sDataDir + "/server/analytics.jsonl");
    ASSERT_EQ(sink.size(), 2u);
    EXPECT_EQ(sink[0]["uid"], *account->CurrentUserId()) << "the sink knows the account by its ID token";
    EXPECT_EQ(sink[0]["params"].dump(), R"({"NAME":101,"ROUND":2})");
}

TEST_F(ServerStandInsTest, AnalyticsWithoutAServerStillWritesTheLocalLog) {
    // Nothing is expected to answer at this address, so the event can only show up in the local
    // file named here. The empty token function must be accepted too.
    ServerAnalytics analytics({"http://127.0.0.1:1", m_sDataDir + "/events.jsonl", {}});
    analytics.LogEvent("Review", {{"CHAR", int64_t{3}}});
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(Lines(m_sDataDir + "/events.jsonl").size(), 1u);
}

TEST_F(ServerStandInsTest, GameServiceSignsInTheLocalPlayerAndKeepsAchievementsOnTheServer) {
    LocalGoogleGameService google({baseUrl, Token(), {"ach-a", "ach-b", "ach-c"}});
    std::optional<bool> ok;
    google.Authenticate([&](bool b) { ok = b; });
    Frames(1);
    // Comparing the optional with false also proves the callback ran: if it had not, `ok` would be
    // empty and unequal to false.
    EXPECT_EQ(ok, false) << "no local identity: the player backed out";
    EXPECT_FALSE(google.IsAuthenticated());

    setenv("NIGHTMARK_GOOGLE_USER", "gina", 1);
    std::optional<std::pair<bool, std::string>> withMessage;
    google.Authenticate([&](bool b, const std::string& m) { withMessage = {b, m}; });
    Frames(1);
    ASSERT_TRUE(withMessage);
    EXPECT_TRUE(withMessage->first);
    EXPECT_TRUE(google.IsAuthenticated());
    EXPECT_EQ(google.GetIdToken(), "") << "ID tokens only when configured to ask for them";
    // Configure works on the session already open: the token appears without a second
    // Authenticate.
    google.Configure({.requestIdToken = true, .requestEmail = true});
    EXPECT_EQ(google.GetIdToken(), "gina");

    std::optional<bool> reported;
    // Only the middle one of the three configured ids is reported, so the load below must merge
    // server progress into the configured list and keep its order.
    google.ReportProgress("ach-b", 100, [&](bool b) { reported = b; });
    ASSERT_TRUE(PumpUntil([&] { return reported.has_value(); }));
    EXPECT_TRUE(*reported);

    std::vector<PlatformAchievement> list;
    bool loaded = false;
    google.LoadAchievements([&](const std::vector<PlatformAchievement>& l) {
        list = l;
        loaded = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return loaded; }));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "ach-a");
    EXPECT_FALSE(list[0].completed);
    EXPECT_EQ(list[1].id, "ach-b");
    EXPECT_TRUE(list[1].completed);
    EXPECT_EQ(list[1].percentCompleted, 100);

    std::vector<PlatformAchievement> shown;
    google.OnShowAchievements = [&](const std::vector<PlatformAchievement>& l) { shown = l; };
    google.ShowAchievementsUI();
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(shown.size(), 3u);

    google.SignOut();
    EXPECT_FALSE(google.IsAuthenticated());
    EXPECT_EQ(google.GetIdToken(), "");
}

TEST_F(ServerStandInsTest, AchievementsOfASignedOutAccountAreNotLoaded) {
    // An empty token plays the signed-out account. Both callbacks must still run, the report with
    // false and the load with an empty list, not with "ach-a" at zero progress.
    LocalGoogleGameService google({baseUrl, [] { return std::string(); }, {"ach-a"}});
    std::optional<bool> reported;
    google.ReportProgress("ach-a", 100, [&](bool b) { reported = b; });
    ASSERT_TRUE(PumpUntil([&] { return reported.has_value(); }));
    EXPECT_FALSE(*reported);
    std::optional<size_t> count;
    google.LoadAchievements([&](const std::vector<PlatformAchievement>& l) { count = l.size(); });
    ASSERT_TRUE(PumpUntil([&] { return count.has_value(); }));
    EXPECT_EQ(*count, 0u);
}
#endif
