/*
 * Runs the account client against a live game server and checks sign-in, refresh, linking and
 * sign-out, together with the account file that carries an account over a restart. Each service is
 * built on a file path, so two services on one path act as a restart and services on different
 * paths act as separate devices. Operations answer on later frames, which the tests pump until the
 * completion arrives. A refresh replaces the stored refresh token, and much of what is checked
 * here follows from that: spent tokens, shared refreshes and copies that fall behind. The code is
 * built only where NM_HAVE_SERVER is defined.
 */
#ifdef NM_HAVE_SERVER
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/meta/Json.h"
#include "platform/ServerAccountService.h"
#include "support/GameServerFixture.h"

#include <sys/stat.h>

#include <filesystem>

namespace {
class ServerAccountServiceTest : public GameServerFixture {
protected:
    // With no file given, the service chooses its own path, which the first test expects to be
    // account.json in the data directory. Repeated calls of Make() within a test therefore share
    // one remembered account.
    std::unique_ptr<ServerAccountService> Make(const std::string& file = {}) {
        ServerAccountService::Options o;
        o.baseUrl = baseUrl;
        o.accountFile = file;
        o.firstRetryDelay = 0.05;  // transient failures are retried; not worth seconds here
        return std::make_unique<ServerAccountService>(o);
    }
    // Runs one operation to its completion.
    AsyncResult Run(const std::function<void(AccountService::Completion)>& start) {
        std::optional<AsyncResult> got;
        start([&](const AsyncResult& r) { got = r; });
        EXPECT_FALSE(got) << "completions come on a later frame";
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
        // If no answer came, the check above has already failed the test. The fault returned here
        // only spares the callers from reading an empty optional.
        return got.value_or(AsyncResult::Fault("no answer"));
    }
    // The account an ID token belongs to, by /auth/me.
    std::string Me(const std::string& idToken) {
        std::optional<std::string> uid;
        HttpRequest::Options o;
        o.url = baseUrl + "/auth/me";
        o.headers.push_back({"Authorization", "Bearer " + idToken});
        PlatformPump::Send(o, [&](HttpRequest& r) {
            Json j = Json::parse(r.Text(), nullptr, false);
            // An empty string means the server answered without a uid, while an unset optional
            // means it has not answered yet. The parse above does not throw on bad text but gives
            // a value that is not an object, so that case ends here as an empty string too.
            uid = j.is_object() && j.contains("uid") ? j["uid"].get<std::string>() : "";
        });
        EXPECT_TRUE(PumpUntil([&] { return uid.has_value(); }));
        return uid.value_or("");
    }
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        // The mask drops the file type bits: a regular file with mode 0100600 gives 0600.
        return st.st_mode & 0777;
    }
};
}  // namespace

TEST_F(ServerAccountServiceTest, AnonymousAccountIsRememberedPrivatelyAndRefreshedAfterARestart) {
    auto service = Make();
    EXPECT_FALSE(service->CurrentUserId());
    ASSERT_TRUE(Run([&](auto done) { service->SignInAnonymously(done); }).IsSuccess());
    std::string uid = service->CurrentUserId().value_or("");
    ASSERT_FALSE(uid.empty());
    // Asking the server who owns the token shows that the token and the user id kept by the client
    // belong to the same account.
    EXPECT_EQ(Me(service->IdToken()), uid);

    const std::string file = service->AccountFile();
    EXPECT_EQ(file, m_sDataDir + "/account.json");
    EXPECT_EQ(Mode(file), 0600u);
    std::string stored = FileUtil::ReadText(file).value_or("");
    EXPECT_EQ(stored.find(service->IdToken()), std::string::npos) << "the ID token stays in memory";

    // A restart: the remembered account has a user id but no session until refreshed.
    auto restarted = Make();
    EXPECT_EQ(restarted->CurrentUserId(), uid);
    EXPECT_EQ(restarted->IdToken(), "");
    ASSERT_TRUE(Run([&](auto done) { restarted->Refresh(done); }).IsSuccess());
    EXPECT_EQ(Me(restarted->IdToken()), uid);
    // The refresh has rewritten the file with a new token, and the rewrite must keep it readable
    // by its owner alone.
    EXPECT_EQ(Mode(file), 0600u);
}

TEST_F(ServerAccountServiceTest, StolenCopyOfTheAccountFileStopsWorkingOnceTheDeviceRefreshed) {
    auto device = Make();
    ASSERT_TRUE(Run([&](auto done) { device->SignInAnonymously(done); }).IsSuccess());
    std::string copy = m_sDataDir + "/stolen.json";
    // The copy is taken before any refresh, so it holds the first refresh token. The two refreshes
    // below leave it two tokens behind the device.
    std::filesystem::copy_file(device->AccountFile(), copy);
    // Twice: the token just spent is still taken once for a while, for a device whose answer was lost.
    ASSERT_TRUE(Run([&](auto done) { device->Refresh(done); }).IsSuccess());
    ASSERT_TRUE(Run([&](auto done) { device->Refresh(done); }).IsSuccess());

    auto thief = Make(copy);
    AsyncResult r = Run([&](auto done) { thief->Refresh(done); });
    EXPECT_TRUE(r.IsFaulted);
    EXPECT_FALSE(r.Message.empty());
    // The refused account is lost on that copy: not used again, and its file is kept until
    // the player decides, then set aside.
    EXPECT_FALSE(thief->CurrentUserId());
    EXPECT_TRUE(thief->RememberedAccountLost());
    EXPECT_TRUE(FileUtil::Exists(copy));
    // Discarding renames the file instead of deleting it: the original path becomes free and the
    // content stays under the .lost suffix.
    thief->DiscardLostAccount();
    EXPECT_FALSE(thief->RememberedAccountLost());
    EXPECT_FALSE(FileUtil::Exists(copy));
    EXPECT_TRUE(FileUtil::Exists(copy + ".lost"));
}

TEST_F(ServerAccountServiceTest, ADamagedAccountFileIsLostNotReplaced) {
    // The four texts are invalid JSON, an empty uid, a value that is not an object, and a missing
    // refresh token. Each must count as a lost account, not as a device that never had one.
    for (const char* text : {"{not json", "{\"uid\": \"\", \"refreshToken\": \"x\"}", "[]", "{\"uid\": \"u\"}"}) {
        SCOPED_TRACE(text);
        const std::string file = m_sDataDir + "/damaged.json";
        ASSERT_TRUE(FileUtil::WriteAtomic(file, text, 0600));
        auto service = Make(file);
        EXPECT_FALSE(service->CurrentUserId());
        EXPECT_TRUE(service->RememberedAccountLost());
        EXPECT_TRUE(Run([&](auto done) { service->Refresh(done); }).IsFaulted);
        // The failed refresh must not have touched the file, since its text may be all that is
        // left of the account.
        EXPECT_EQ(FileUtil::ReadText(file).value_or(""), text);
        // A sign-in with a provider replaces it, keeping the damaged file beside.
        ASSERT_TRUE(Run([&](auto done) { service->SignInWithCredential(AccountService::FacebookCredential("carol"), done); }).IsSuccess());
        EXPECT_FALSE(service->RememberedAccountLost());
        EXPECT_EQ(FileUtil::ReadText(file + ".lost").value_or(""), text);
        EXPECT_EQ(service->CurrentProviders(), std::vector<std::string>{"facebook"});
        // Removed so that the next round cannot pass by finding the .lost file of this one.
        std::filesystem::remove(file + ".lost");
    }
}

TEST_F(ServerAccountServiceTest, RefreshesAskedTogetherShareOneRotation) {
    auto service = Make();
    ASSERT_TRUE(Run([&](auto done) { service->SignInAnonymously(done); }).IsSuccess());
    int ok = 0, answers = 0;
    // The three calls are made with no frame between them, so they overlap. All must be answered
    // from one rotation, because three separate requests would each send the same refresh token.
    for (int i = 0; i < 3; ++i)
        service->Refresh([&](const AsyncResult& r) {
            ++answers;
            ok += r.IsSuccess();
        });
    ASSERT_TRUE(PumpUntil([&] { return answers == 3; }));
    EXPECT_EQ(ok, 3);
    // Reusing a spent token would have revoked the session; it still refreshes.
    EXPECT_TRUE(Run([&](auto done) { service->Refresh(done); }).IsSuccess());
}

TEST_F(ServerAccountServiceTest, ProviderIdentitiesAndLinking) {
    // Each service gets its own file, so the accounts can meet only on the server, through the
    // identity they sign in with.
    auto first = Make(m_sDataDir + "/a.json");
    ASSERT_TRUE(Run([&](auto done) { first->SignInWithCredential(AccountService::FacebookCredential("alice"), done); }).IsSuccess());
    std::string alice = first->CurrentUserId().value_or("");

    // The same identity on another device is the same account.
    auto second = Make(m_sDataDir + "/b.json");
    ASSERT_TRUE(Run([&](auto done) { second->SignInWithCredential(AccountService::FacebookCredential("alice"), done); }).IsSuccess());
    EXPECT_EQ(second->CurrentUserId(), alice);

    // A guest links a free identity and keeps its user id; an identity of another account is refused.
    auto guest = Make(m_sDataDir + "/c.json");
    ASSERT_TRUE(Run([&](auto done) { guest->SignInAnonymously(done); }).IsSuccess());
    std::string guestUid = guest->CurrentUserId().value_or("");
    EXPECT_TRUE(Run([&](auto done) { guest->LinkWithCredential(AccountService::TwitterCredential("bob", "secret"), done); }).IsSuccess());
    EXPECT_EQ(guest->CurrentUserId(), guestUid);
    // The identity already belongs to the account made first, so linking it must neither move it
    // nor merge the two accounts. The guest stays signed in with its own user id.
    AsyncResult refused = Run([&](auto done) { guest->LinkWithCredential(AccountService::FacebookCredential("alice"), done); });
    EXPECT_TRUE(refused.IsFaulted);
    EXPECT_EQ(refused.Message, "identity belongs to another account");
    EXPECT_EQ(guest->CurrentUserId(), guestUid);

    auto bob = Make(m_sDataDir + "/d.json");
    ASSERT_TRUE(Run([&](auto done) { bob->SignInWithCredential(AccountService::TwitterCredential("bob", "secret"), done); }).IsSuccess());
    // Signing in as bob on a fresh device leads to the guest's user id, which shows that the link
    // was stored on the server and not just in the guest's file.
    EXPECT_EQ(bob->CurrentUserId(), guestUid);

    // A credential the provider does not accept fails and leaves the account as it was.
    AsyncResult bad = Run([&](auto done) { bob->SignInWithCredential(AccountService::GoogleCredential(""), done); });
    EXPECT_TRUE(bad.IsFaulted);
    EXPECT_EQ(bob->CurrentUserId(), guestUid);
}

TEST_F(ServerAccountServiceTest, SignOutForgetsTheAccountAndCancelsWhatWasRunning) {
    auto service = Make();
    ASSERT_TRUE(Run([&](auto done) { service->SignInAnonymously(done); }).IsSuccess());
    std::optional<AsyncResult> refresh;
    service->Refresh([&](const AsyncResult& r) { refresh = r; });
    // No frame has run since the refresh was asked for, so sign-out meets it unfinished. Its
    // completion must still be called, with IsCanceled set, or a caller waiting for it would hang.
    service->SignOut();
    EXPECT_FALSE(service->CurrentUserId());
    EXPECT_EQ(service->IdToken(), "");
    EXPECT_FALSE(FileUtil::Exists(service->AccountFile()));
    ASSERT_TRUE(PumpUntil([&] { return refresh.has_value(); }));
    EXPECT_TRUE(refresh->IsCanceled);
    EXPECT_FALSE(service->CurrentUserId()) << "a late answer does not sign the account in again";
    // Refreshing and linking both need a signed-in account, so after sign-out they end in a fault
    // instead of creating a new one.
    EXPECT_TRUE(Run([&](auto done) { service->Refresh(done); }).IsFaulted);
    EXPECT_TRUE(Run([&](auto done) { service->LinkWithCredential(AccountService::FacebookCredential("x"), done); }).IsFaulted);
}

TEST_F(ServerAccountServiceTest, UnreachableServiceFaultsAndKeepsTheRememberedAccount) {
    auto service = Make();
    ASSERT_TRUE(Run([&](auto done) { service->SignInAnonymously(done); }).IsSuccess());
    std::string uid = *service->CurrentUserId();
    server->Stop();
    auto offline = Make();
    AsyncResult r = Run([&](auto done) { offline->Refresh(done); });
    EXPECT_TRUE(r.IsFaulted);
    // No answer is not a refusal: the account is dropped when the server rejects its token, but
    // kept when the server cannot be reached, so the player can go on later.
    EXPECT_EQ(offline->CurrentUserId(), uid);
    EXPECT_TRUE(FileUtil::Exists(offline->AccountFile()));
}

TEST_F(ServerAccountServiceTest, DependencyCheckByAddress) {
    struct Case {
        std::string url;
        AccountService::DependencyStatus status;
    };
    // The status is judged from the address alone: none is missing, a scheme other than http or
    // https is invalid. The last address uses the reserved .invalid domain, which never resolves,
    // and still counts as available, so no connection is tried.
    for (const Case& c : {Case{"", AccountService::DependencyStatus::UnavailableMissing},
                          Case{"ftp://example.invalid", AccountService::DependencyStatus::UnavailableInvalid},
                          Case{"http://127.0.0.1:1", AccountService::DependencyStatus::Available},
                          Case{"https://accounts.example.invalid/", AccountService::DependencyStatus::Available}}) {
        SCOPED_TRACE(c.url);
        ServerAccountService::Options o;
        o.baseUrl = c.url;
        ServerAccountService service(o);
        std::optional<AccountService::DependencyStatus> got;
        service.CheckDependencies([&](AccountService::DependencyStatus s) { got = s; });
        EXPECT_FALSE(got);
        Frames(1);
        // An optional that is still empty compares unequal to any status, so a missing answer
        // fails here without being read.
        EXPECT_EQ(got, c.status);
    }
}

TEST_F(ServerAccountServiceTest, DamagedAccountFileReadsAsSignedOut) {
    std::string file = m_sDataDir + "/account.json";
    // Besides broken JSON, this covers an empty file and a uid of the wrong type: the number 5
    // must be turned down without an exception leaving the constructor.
    for (const char* text : {"", "{", "[]", R"({"uid": 5, "refreshToken": "x"})", R"({"uid": "", "refreshToken": "x"})"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(FileUtil::WriteAtomic(file, text));
        EXPECT_FALSE(Make()->CurrentUserId());
    }
}

TEST_F(ServerAccountServiceTest, IdTokenIsRefreshedBeforeItExpires) {
    GameServerOptions options;
    // With a lifetime of 600 seconds, the first Tick sees about 600 left and sends nothing. After
    // 400 more, about 200 are left, which is under the 300-second margin, so the next Tick
    // refreshes.
    options.idTokenLifetime = 600;
    StartServer(options);
    auto service = Make();
    ASSERT_TRUE(Run([&](auto done) { service->SignInAnonymously(done); }).IsSuccess());
    auto stored = [&] { return FileUtil::ReadText(service->AccountFile()).value_or(""); };
    std::string before = stored();
    service->Tick();
    EXPECT_EQ(PlatformPump::PendingCount(), 0u) << "not yet due";
    Engine::Get().AdvanceRealTime(400);  // within five minutes of expiry
    service->Tick();
    ASSERT_TRUE(PumpIdle());
    EXPECT_NE(stored(), before) << "the session was rotated";
    EXPECT_EQ(Me(service->IdToken()), *service->CurrentUserId());
}

TEST_F(ServerAccountServiceTest, BackgroundRefreshWaitsBeforeRetryingWhileOffline) {
    auto service = Make();
    ASSERT_TRUE(Run([&](auto done) { service->SignInAnonymously(done); }).IsSuccess());
    server->Stop();
    Engine::Get().AdvanceRealTime(3500);
    service->Tick();
    EXPECT_EQ(PlatformPump::PendingCount(), 1u);
    // Lets the request and its quick retries run out, so that what follows tests the longer wait
    // between background attempts.
    ASSERT_TRUE(PumpIdle());
    for (int i = 0; i < 10; ++i) service->Tick();
    EXPECT_EQ(PlatformPump::PendingCount(), 0u) << "no request per frame while the service is unreachable";
    // The ten ticks above take no engine time and so send nothing. Moving the clock by 31 seconds
    // must be enough to end the wait, and a single new request goes out.
    Engine::Get().AdvanceRealTime(31);
    service->Tick();
    EXPECT_EQ(PlatformPump::PendingCount(), 1u);
    ASSERT_TRUE(PumpIdle());
    EXPECT_TRUE(service->CurrentUserId()) << "an unreachable service does not end the session";
}

TEST_F(ServerAccountServiceTest, TokensAreNeverLogged) {
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the old one must be put back before the test
    // returns. The steps up to there use no ASSERT, because a fatal failure would leave early and
    // skip the restore.
    auto old = Log::SetSink([&](Log::Level, const std::string& line) { lines.push_back(line); });
    Log::SetQuiet(false);
    auto service = Make();
    Run([&](auto done) { service->SignInAnonymously(done); });
    std::string refresh = Json::parse(FileUtil::ReadText(service->AccountFile()).value_or("{}"))["refreshToken"];
    std::string id = service->IdToken();
    // Twice, so that the first token is past the service's once-only grace.
    Run([&](auto done) { service->Refresh(done); });
    Run([&](auto done) { service->Refresh(done); });
    auto thief = Make(m_sDataDir + "/x.json");
    // This file pairs the first refresh token, by now two rotations old, with a made-up uid. The
    // service built on it next sends that token and is refused, which produces the log lines to
    // search.
    FileUtil::WriteAtomic(m_sDataDir + "/x.json", Json{{"uid", "u"}, {"refreshToken", refresh}}.dump());
    thief = Make(m_sDataDir + "/x.json");
    Run([&](auto done) { thief->Refresh(done); });
    Log::SetQuiet(true);
    Log::SetSink(old);
    // Without at least one captured line, the loop below would pass without checking anything.
    EXPECT_FALSE(lines.empty()) << "the refused refresh is logged";
    for (const auto& l : lines) {
        EXPECT_EQ(l.find(refresh), std::string::npos) << l;
        EXPECT_EQ(l.find(id), std::string::npos) << l;
    }
}
#endif
