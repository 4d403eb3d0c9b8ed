/*
 * Exercises the local replacements for identity, social sign-in and the host activity without a
 * server. An identity is looked up in an environment variable first and then in a JSON file, and
 * the social clients sign in with whatever that lookup gives. Their answers, like the host's share
 * results, are delivered on a later frame, so a test checks that nothing has arrived, runs a frame
 * and checks again. The fixture clears the three variables before and after each test, since they
 * would otherwise override the identity file.
 */
#include "engine/FileUtil.h"
#include "engine/meta/Json.h"
#include "platform/LocalHostActivity.h"
#include "platform/LocalIdentity.h"
#include "platform/LocalSocialClients.h"
#include "platform/PlatformPump.h"
#include "support/GameFixture.h"

#include <cstdlib>

namespace {
class StandInsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Cleared here as well as in TearDown, because the shell that starts the tests may have
        // them set.
        for (const char* v : {"NIGHTMARK_GOOGLE_USER", "NIGHTMARK_FACEBOOK_USER", "NIGHTMARK_TWITTER_USER"}) unsetenv(v);
    }
    void TearDown() override {
        for (const char* v : {"NIGHTMARK_GOOGLE_USER", "NIGHTMARK_FACEBOOK_USER", "NIGHTMARK_TWITTER_USER"}) unsetenv(v);
        GameFixture::TearDown();
    }
    void WriteIdentities(const std::string& text) { ASSERT_TRUE(FileUtil::WriteAtomic(LocalIdentity::FilePath(), text)); }
};
}  // namespace

TEST_F(StandInsTest, LocalIdentityComesFromTheEnvironmentThenTheFile) {
    EXPECT_FALSE(LocalIdentity::Of("facebook")) << "nothing set: the player backs out";
    // Three kinds of entry at once: a usable name, an empty string and a number. Only the first
    // counts as an identity; the other two read as not set.
    WriteIdentities(R"({"facebook": "alice", "twitter": "", "google": 7})");
    EXPECT_EQ(LocalIdentity::Of("facebook"), "alice");
    EXPECT_FALSE(LocalIdentity::Of("twitter"));
    EXPECT_FALSE(LocalIdentity::Of("google"));
    setenv("NIGHTMARK_FACEBOOK_USER", "carol", 1);
    EXPECT_EQ(LocalIdentity::Of("facebook"), "carol");
    setenv("NIGHTMARK_FACEBOOK_USER", "", 1);
    EXPECT_FALSE(LocalIdentity::Of("facebook")) << "an empty variable is a cancel, whatever the file says";
    // Twitter is asked here because its variable is unset, so the lookup really reaches the
    // unparsable file; facebook would stop at its empty variable.
    WriteIdentities("not json");
    EXPECT_FALSE(LocalIdentity::Of("twitter"));
}

TEST_F(StandInsTest, SocialClientsSignInOnTheNextFrameOrCancel) {
    LocalFacebookClient facebook;
    std::optional<std::string> token;
    facebook.Authenticate([&](const std::string& t) { token = t; });
    // The optional keeps "not answered yet" apart from the empty string that means cancelled.
    EXPECT_FALSE(token);
    Frames(1);
    EXPECT_EQ(token, "") << "no identity: cancelled";

    WriteIdentities(R"({"facebook": "alice", "twitter": "bob"})");
    token.reset();
    facebook.Authenticate([&](const std::string& t) { token = t; });
    Frames(1);
    EXPECT_EQ(token, "alice");
    EXPECT_TRUE(facebook.HasToken());
    // With a token held the answer comes at once.
    token.reset();
    // No Frames call before the check: the held token must be passed on inside Authenticate
    // itself.
    facebook.Authenticate([&](const std::string& t) { token = t; });
    EXPECT_EQ(token, "alice");
    facebook.SignOut();
    EXPECT_FALSE(facebook.HasToken());

    LocalTwitterClient twitter;
    std::optional<bool> ok;
    twitter.Authenticate([&](bool b) { ok = b; });
    Frames(1);
    EXPECT_EQ(ok, true);
    EXPECT_EQ(twitter.SessionToken(), "bob");
    EXPECT_FALSE(twitter.SessionSecret().empty());
    twitter.SignOut();
    EXPECT_FALSE(twitter.HasSession());
}

TEST_F(StandInsTest, ClientGoneBeforeTheAnswerCallsNothing) {
    WriteIdentities(R"({"facebook": "alice"})");
    bool called = false;
    {
        // The client dies with its answer still pending. The two frames after the block give a
        // leftover answer its chance to run, which the flag would show.
        LocalFacebookClient facebook;
        facebook.Authenticate([&](const std::string&) { called = true; });
    }
    Frames(2);
    EXPECT_FALSE(called);
}

TEST_F(StandInsTest, HostKeepsRemindersInAFileAndReplacesAnId) {
    // The first option stays at its default, and the second lists the packages the host reports as
    // installed.
    LocalHostActivity host({{}, {"com.example.other"}});
    EXPECT_TRUE(host.Call("RegistLocalPush", {int32_t{4000}, std::string("Nightmark"), std::string("first"), int64_t{432000}}));
    EXPECT_TRUE(host.Call("RegistLocalPush", {int32_t{4001}, std::string("Nightmark"), std::string("second"), int64_t{10}}));
    // Registering 4000 again drops the old entry and appends the new one, so the ids go from 4000,
    // 4001 to 4001, 4000 and the file holds two entries, not three.
    EXPECT_TRUE(host.Call("RegistLocalPush", {int32_t{4000}, std::string("Nightmark"), std::string("again"), int64_t{5}}));
    Json stored = Json::parse(FileUtil::ReadText(m_sDataDir + "/reminders.json").value_or("[]"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["id"], 4001);
    EXPECT_EQ(stored[1]["id"], 4000);
    EXPECT_EQ(stored[1]["body"], "again");
    EXPECT_EQ(stored[1]["delay"], 5);
    EXPECT_GT(stored[1]["due"].get<int64_t>(), 0);

    EXPECT_TRUE(host.Call("UnregistLocalPush", {int32_t{4000}}));
    EXPECT_TRUE(host.Call("UnregistLocalPush", {int32_t{5000}})) << "nothing pending under that id is fine";
    EXPECT_EQ(host.Reminders().size(), 1u);

    // Wrong argument kinds and unknown methods are failed calls; nothing is stored.
    EXPECT_FALSE(host.Call("RegistLocalPush", {int64_t{4002}, std::string("t"), std::string("b"), int64_t{1}}));
    EXPECT_FALSE(host.Call("RegistLocalPush", {int32_t{4002}, std::string("t")}));
    EXPECT_FALSE(host.Call("getBatteryLevel", {}));
    EXPECT_EQ(host.Reminders().size(), 1u);

    EXPECT_TRUE(host.HasLaunchIntent("com.example.other"));
    EXPECT_FALSE(host.HasLaunchIntent("com.facebook.katana"));

    // A damaged file starts a fresh list rather than failing the reminder.
    ASSERT_TRUE(FileUtil::WriteAtomic(m_sDataDir + "/reminders.json", "{oops"));
    // The count of one is the new reminder alone: 4001, stored until the file was damaged, is
    // gone.
    EXPECT_TRUE(host.Call("RegistLocalPush", {int32_t{4003}, std::string("t"), std::string("b"), int64_t{1}}));
    EXPECT_EQ(host.Reminders().size(), 1u);
}

TEST_F(StandInsTest, HostAnswersAFacebookShareOnTheNextFrame) {
    LocalHostActivity host({});
    std::vector<std::string> answers;
    host.SetReceiver([&](const std::string& object, const std::string& method, const std::string& message) {
        answers.push_back(object + "." + method + ":" + message);
    });
    std::string picture = m_sDataDir + "/pic.png";
    ASSERT_TRUE(FileUtil::WriteAtomic(picture, "png"));
    // Both calls succeed because the return value only says the request was taken. Whether the
    // picture exists shows up in the answer, and the answers keep the order of the calls.
    EXPECT_TRUE(host.Call("ShareWithFacebook", {picture}));
    EXPECT_TRUE(host.Call("ShareWithFacebook", {m_sDataDir + "/missing.png"}));
    EXPECT_TRUE(answers.empty());
    Frames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"ZpFacebook.OnPostResult:Success", "ZpFacebook.OnPostResult:Error"}));
    EXPECT_TRUE(host.Call("InitFacebook", {}));
    EXPECT_TRUE(host.IsFacebookInitialized());
}
