#ifdef NM_HAVE_SERVER
#include "net/FirebaseManager.h"
#include "platform/LocalIdentity.h"
#include "platform/PlatformServices.h"
#include "support/GameServerFixture.h"

#include <cstdlib>

using kAUTH_STATE = FirebaseManager::kAUTH_STATE;

namespace {
// Sign-in over the stand-ins of this machine and a real account service.
class FirebaseManagerServerTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        // Environment variables last for the whole process, so a user left by one test would sign
        // in during the next. They are cleared at both ends.
        for (const char* v : {"NIGHTMARK_GOOGLE_USER", "NIGHTMARK_FACEBOOK_USER", "NIGHTMARK_TWITTER_USER"}) unsetenv(v);
        // The event is static and shared by all tests, and the listener added next captures this
        // fixture. Clearing it here and in TearDown keeps a listener from outliving its test.
        FirebaseManager::OnConnect.Clear();
        FirebaseManager::OnConnect.Add([this](bool b) { busy.push_back(b); });
        Boot();
    }
    void TearDown() override {
        for (const char* v : {"NIGHTMARK_GOOGLE_USER", "NIGHTMARK_FACEBOOK_USER", "NIGHTMARK_TWITTER_USER"}) unsetenv(v);
        FirebaseManager::OnConnect.Clear();
        GameServerFixture::TearDown();
        PlatformServices::Reset();
    }
    // A fresh start of the client on this device: new scene, new services, start-up check.
    void Boot(const std::string& dataDir = {}) {
        Engine::Get().Reset();
        // An empty directory leaves the current one in place, so what this device remembers
        // survives the restart.
        if (!dataDir.empty()) Application::Configure(dataDir, NM_TEST_RESOURCES, "");
        PlatformServices::Reset();
        PlatformServices::InstallStandIns({baseUrl, {}, {}, {}, {}, {}});
        // The optional keeps "not answered yet" apart from an answer of false.
        std::optional<bool> ready;
        FirebaseManager::Instance()->CheckAndFixDependenciesAsync([&](bool ok) { ready = ok; });
        FirebaseManager::Instance()->Initialization();
        ASSERT_TRUE(PumpUntil([&] { return ready.has_value(); }));
        ASSERT_TRUE(*ready);
        // Start-up notifications are dropped, so a test sees just those of its own flow.
        busy.clear();
    }
    kAUTH_STATE SignIn(void (FirebaseManager::*flow)(FirebaseManager::AuthCallback)) {
        std::optional<kAUTH_STATE> got;
        (FirebaseManager::Instance()->*flow)([&](kAUTH_STATE s) { got = s; });
        // A flow that does not answer in time fails the test here, and the caller then gets
        // Failure instead of an empty optional.
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }, 20));
        return got.value_or(kAUTH_STATE::Failure);
    }
    bool Link(void (FirebaseManager::*flow)(std::function<void(bool)>)) {
        std::optional<bool> got;
        (FirebaseManager::Instance()->*flow)([&](bool ok) { got = ok; });
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }, 20));
        return got.value_or(false);
    }
    std::vector<bool> busy;
};
}  // namespace

TEST_F(FirebaseManagerServerTest, RememberedAccountSkipsTheProviderAfterARestart) {
    setenv("NIGHTMARK_FACEBOOK_USER", "alice", 1);
    ASSERT_EQ(SignIn(&FirebaseManager::SignInWithFacebook), kAUTH_STATE::Success);
    std::string uid = FirebaseManager::Instance()->GetUUID();
    ASSERT_FALSE(uid.empty());
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));

    // Next start: the provider would now cancel, yet the remembered account signs in, quietly.
    unsetenv("NIGHTMARK_FACEBOOK_USER");
    Boot();
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uid) << "known before any sign-in";
    EXPECT_EQ(SignIn(&FirebaseManager::SignInWithFacebook), kAUTH_STATE::Success);
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uid);
    // With a remembered account the provider step is skipped, and so is the busy notification
    // around it.
    EXPECT_TRUE(busy.empty());
    EXPECT_FALSE(FirebaseManager::Instance()->GetIdToken().empty());

    // After sign-out the provider step runs again, and backing out of it is a cancel.
    FirebaseManager::Instance()->SignOut();
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), "");
    // The variable is still unset, so the provider, which is asked again now, reports a cancel.
    EXPECT_EQ(SignIn(&FirebaseManager::SignInWithFacebook), kAUTH_STATE::Cancel);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(FirebaseManagerServerTest, LinkingRefusesAnIdentityOfAnotherAccount) {
    // Alice's device.
    setenv("NIGHTMARK_FACEBOOK_USER", "alice", 1);
    ASSERT_EQ(SignIn(&FirebaseManager::SignInWithFacebook), kAUTH_STATE::Success);
    std::string alice = FirebaseManager::Instance()->GetUUID();

    // A guest on another device.
    Boot(m_sDataDir + "/device-b");
    ASSERT_EQ(SignIn(&FirebaseManager::SignInGuest), kAUTH_STATE::Success);
    std::string guest = FirebaseManager::Instance()->GetUUID();
    EXPECT_NE(guest, alice);
    busy.clear();
    // The Facebook user is still alice, whose identity already belongs to the first account. The
    // link is refused and the guest stays signed in.
    EXPECT_FALSE(Link(&FirebaseManager::LinkWithFacebook));
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), guest);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));

    setenv("NIGHTMARK_TWITTER_USER", "bob", 1);
    // No account owns bob yet, so the link succeeds and the guest keeps the same UUID.
    EXPECT_TRUE(Link(&FirebaseManager::LinkWithTwitter));
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), guest);

    // The linked identity now reaches the guest's account from a third device.
    Boot(m_sDataDir + "/device-c");
    // This device remembers no account, so the provider's identity alone decides, and bob now
    // leads to the guest.
    EXPECT_EQ(SignIn(&FirebaseManager::SignInWithTwitter), kAUTH_STATE::Success);
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), guest);
}

TEST_F(FirebaseManagerServerTest, GoogleSignInWithTheStandInGameService) {
    setenv("NIGHTMARK_GOOGLE_USER", "gina", 1);
    EXPECT_EQ(SignIn(&FirebaseManager::SignInWithGoogle), kAUTH_STATE::Success);
    EXPECT_FALSE(FirebaseManager::Instance()->GetUUID().empty());

    // A game service not configured for ID tokens never gives one: failure after the wait.
    Boot(m_sDataDir + "/device-b");
    // Replaces the configuration that Initialization set during Boot, so no ID token is requested.
    PlatformServices::Google()->Configure({});
    std::optional<kAUTH_STATE> got;
    FirebaseManager::Instance()->SignInWithGoogle([&](kAUTH_STATE s) { got = s; });
    // The two waits bracket the ten-second limit: at 60 frames a second, 590 frames are about 9.8
    // s and 610 about 10.2 s.
    Frames(590);
    EXPECT_FALSE(got);
    Frames(20);
    EXPECT_EQ(got, kAUTH_STATE::Failure);
    EXPECT_FALSE(PlatformServices::Google()->IsAuthenticated()) << "signed out of the game service";
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), "");
}
#endif
