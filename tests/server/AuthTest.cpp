/*
 * Exercises sign-in, token refresh and account linking over HTTP against the fixture's server. A
 * sign-up yields a uid, an idToken that authorises requests for that account and a refreshToken
 * that is exchanged for a new pair. Expiry is tested by advancing m_Clock instead of waiting.
 * Refusals are checked by status code, and follow-up requests then show which tokens and
 * identities still work.
 */
#include "ServerError.h"
#include "ServerFixture.h"
#include "TokenSigner.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace {
// -1 stands for no response at all, so a failed connection cannot pass for an expected status.
int Status(const httplib::Result& r) { return r ? r->status : -1; }
}  // namespace

TEST_P(ServerTest, GameEndpointsNeedAnIdTokenForTheNamedAccount) {
    TestAccount victim = m_Client->SignUp();
    TestAccount other = m_Client->SignUp();
    Json before = m_Client->GetAll(victim);
    int64_t dt = before["DT"];
    std::string payload = TokenSigner::Base64Url(Json{{"sub", victim.uid}, {"iat", 1}, {"exp", 99999999999}}.dump());
    // Keeps the header and signature of a genuine token and swaps the middle part: h.p.s becomes
    // h.payload.s. The rfind piece starts with its own dot, so just one is added here.
    std::string forged = other.idToken.substr(0, other.idToken.find('.')) + "." + payload +
                         other.idToken.substr(other.idToken.rfind('.'));
    std::string secret;
    {
        std::ifstream in(DataDir() / "auth-secret");
        std::stringstream ss;
        ss << in.rdbuf();
        secret = ss.str();
    }
    // Account, time and form are right; the signing key alone differs. Sign takes seconds while
    // m_Clock counts milliseconds, hence the division.
    std::string wrongKey = TokenSigner(std::string(48, 'k')).Sign(victim.uid, m_Clock.Now() / 1000, 3600);
    // other.idToken is genuine but names a different account, so a valid signature alone must not
    // be enough.
    const std::string tokens[] = {"", "garbage", other.idToken, forged, wrongKey};
    for (const auto& token : tokens) {
        SCOPED_TRACE(token.substr(0, 30));
        auto r = m_Client->PostForm("/game/reqUpdateUserData",
                                    {{"UUID", victim.uid}, {"DT", std::to_string(dt)}, {"PACKET", R"({"ITEM": {"1000": 999}})"}},
                                    token);
        EXPECT_EQ(Status(r), 401);
        EXPECT_EQ(TestClient::Body(r)["ERROR"], ServerError::kUNAUTHORIZED);
        EXPECT_EQ(Status(m_Client->PostForm("/game/reqGetAll", {{"UUID", victim.uid}}, token)), 401);
    }
    // The real secret signs a token the server accepts: the forgeries failed on the signature alone.
    TestAccount signedWithSecret{victim.uid, TokenSigner(secret).Sign(victim.uid, m_Clock.Now() / 1000, 60), ""};
    EXPECT_EQ(ErrorOf(m_Client->Update(signedWithSecret, dt, Json::parse(R"({"Review": 1})"))), 0);
    // An empty ITEM shows that none of the refused packets stored its 999 of item 1000.
    EXPECT_EQ(m_Client->GetAll(victim)["ITEM"], Json::object());
}

TEST_P(ServerTest, ExpiredIdTokenIsRefusedAndRefreshGivesANewOne) {
    TestAccount a = m_Client->SignUp();
    int64_t dt = m_Client->GetAll(a)["DT"];
    // One second past the 3600-second lifetime.
    m_Clock.offsetMs += 3601 * 1000;
    Json refused = m_Client->Update(a, dt, Json::parse(R"({"NICK": "late"})"));
    EXPECT_EQ(refused["ERROR"], ServerError::kUNAUTHORIZED);
    auto r = m_Client->PostJson("/auth/refresh", Json{{"refreshToken", a.refreshToken}});
    ASSERT_EQ(Status(r), 200);
    Json pair = TestClient::Body(r);
    EXPECT_EQ(pair["uid"], a.uid);
    EXPECT_EQ(pair["expiresIn"], 3600);
    a.idToken = pair["idToken"];
    // The same DT and packet as in the refused update, so the new idToken is what makes the
    // difference.
    EXPECT_EQ(ErrorOf(m_Client->Update(a, dt, Json::parse(R"({"NICK": "late"})"))), 0);
}

TEST_P(ServerTest, RefreshTokensRotateAndAReusedOneRevokesItsFamily) {
    auto refresh = [&](const Json& token) { return m_Client->PostJson("/auth/refresh", Json{{"refreshToken", token}}); };
    TestAccount a = m_Client->SignUp();
    Json second = TestClient::Body(refresh(a.refreshToken));
    ASSERT_TRUE(second.contains("refreshToken"));
    EXPECT_NE(second["refreshToken"], a.refreshToken);
    // The spent token once more, soon after: taken once (its answer may have been lost), and
    // the token it had been rotated to dies instead.
    auto again = refresh(a.refreshToken);
    ASSERT_EQ(Status(again), 200);
    Json third = TestClient::Body(again);
    EXPECT_EQ(third["uid"], a.uid);
    // A second time: a reuse, refused, and every token rotated from that sign-in dies with it.
    EXPECT_EQ(Status(refresh(a.refreshToken)), 401);
    // third has not been spent, so its refusal comes from the family having ended. It has to be
    // presented after the reuse above, because earlier it would simply have been exchanged for
    // another token.
    EXPECT_EQ(Status(refresh(third["refreshToken"])), 401);
    EXPECT_EQ(Status(refresh(second["refreshToken"])), 401);
    EXPECT_EQ(Status(refresh("made-up")), 401);
    EXPECT_EQ(Status(m_Client->PostJson("/auth/refresh", Json{{"token", 1}})), 400);

    // Past the grace window a spent token is a reuse at once.
    TestAccount b = m_Client->SignUp();
    Json next = TestClient::Body(refresh(b.refreshToken));
    m_Clock.offsetMs += 301 * 1000;
    EXPECT_EQ(Status(refresh(b.refreshToken)), 401);
    // next is unspent as well, so this 401 also shows the end of the family.
    EXPECT_EQ(Status(refresh(next["refreshToken"])), 401);
    // Another sign-in is a family of its own and unaffected.
    TestAccount c = m_Client->SignUp();
    EXPECT_EQ(Status(refresh(c.refreshToken)), 200);
}

TEST_P(ServerTest, ProviderIdentitiesSignInAndLinkToOneAccount) {
    auto signIn = [&](const std::string& provider, const std::string& credential) {
        return TestClient::Body(m_Client->PostJson("/auth/provider", Json{{"provider", provider}, {"credential", credential}}));
    };
    Json g1 = signIn("google", "g-100");
    ASSERT_TRUE(g1.contains("uid")) << g1.dump();
    EXPECT_EQ(signIn("google", "g-100")["uid"], g1["uid"]);      // same identity, same account
    EXPECT_NE(signIn("facebook", "g-100")["uid"], g1["uid"]);    // identities are per provider

    TestAccount guest = m_Client->SignUp();
    auto link = [&](const std::string& provider, const std::string& credential, const std::string& token) {
        return m_Client->PostJson("/auth/link", Json{{"provider", provider}, {"credential", credential}}, token);
    };
    // g-100 already belongs to the account made above, and linking does not take an identity away
    // from its owner.
    EXPECT_EQ(Status(link("google", "g-100", guest.idToken)), 409);
    auto linked = link("twitter", "t-7", guest.idToken);
    ASSERT_EQ(Status(linked), 200);
    EXPECT_EQ(TestClient::Body(linked)["uid"], guest.uid);
    EXPECT_EQ(Status(link("twitter", "t-7", guest.idToken)), 200);  // linking again is harmless
    EXPECT_EQ(Status(link("twitter", "t-8", "")), 401);
    EXPECT_EQ(signIn("twitter", "t-7")["uid"], guest.uid);  // the guest account moves to another device

    Json me = TestClient::Body(m_Client->Get("/auth/me", {{"Authorization", "Bearer " + guest.idToken}}));
    EXPECT_EQ(me["uid"], guest.uid);
    // The repeated link left no duplicate, and the refused google link left no entry.
    EXPECT_EQ(me["providers"], Json::parse(R"(["twitter"])"));
    EXPECT_EQ(Status(m_Client->Get("/auth/me")), 401);

    // An unsupported provider or a body that is not an object is a bad request, 400; an empty
    // credential for a known provider is a failed sign-in, 401.
    EXPECT_EQ(Status(m_Client->PostJson("/auth/provider", Json{{"provider", "myspace"}, {"credential", "x"}})), 400);
    EXPECT_EQ(Status(m_Client->PostJson("/auth/provider", Json{{"provider", "google"}, {"credential", ""}})), 401);
    EXPECT_EQ(Status(m_Client->PostJson("/auth/provider", Json::array())), 400);
}

TEST_P(ServerTest, FirstSignInsOfOneIdentityRacingMakeOneAccount) {
    constexpr int kTHREADS = 8;
    // Sized up front and not resized later, so each thread can write its own element without a
    // lock.
    std::vector<std::string> uids(kTHREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < kTHREADS; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own client, so the sign-ins can overlap instead of sharing one
            // connection.
            TestClient client(m_Server->Port());
            Json j = TestClient::Body(client.PostJson("/auth/provider", Json{{"provider", "google"}, {"credential", "racer"}}));
            if (j.is_object() && j.contains("uid")) uids[t] = j["uid"];
        });
    }
    // The uids are read only after the joins. A failed request has left its element empty, which
    // the loop below reports.
    for (auto& t : threads) t.join();
    for (const auto& uid : uids) {
        EXPECT_FALSE(uid.empty());
        EXPECT_EQ(uid, uids[0]);
    }
}
