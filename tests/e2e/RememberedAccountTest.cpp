#ifdef NM_HAVE_SERVER
// A player's remembered account across starts when things go wrong on the device or the
// network: the account file that cannot be written, a damaged one, an account service that
// answers 503, damaged preferences. The account is never replaced without the player's say.
#include "e2e/ClientFixture.h"

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace {
namespace fs = std::filesystem;

// Between the client and the server: passes every call on, except that it answers
// /auth/refresh with 503 while `failRefreshes` is above zero (counting down), or always.
class FlakyProxy {
public:
    explicit FlakyProxy(int serverPort) : m_Target("127.0.0.1", serverPort) {
        auto pass = [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/auth/refresh") {
                ++refreshes;
                if (failAlways || failRefreshes > 0) {
                    --failRefreshes;
                    res.status = 503;
                    res.set_content(R"({"error": "storage unavailable"})", "application/json");
                    return;
                }
            }
            httplib::Headers headers;
            if (req.has_header("Authorization")) headers.emplace("Authorization", req.get_header_value("Authorization"));
            std::lock_guard lock(m_Mutex);
            auto r = req.method == "GET" ? m_Target.Get(req.path, headers)
                                         : m_Target.Post(req.path, headers, req.body, req.get_header_value("Content-Type"));
            if (!r) {
                res.status = 502;
                return;
            }
            res.status = r->status;
            res.set_content(r->body, r->get_header_value("Content-Type"));
        };
        m_Server.Get(R"(/.*)", pass);
        m_Server.Post(R"(/.*)", pass);
        m_Server.set_keep_alive_max_count(1);
        m_nPort = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        while (!m_Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FlakyProxy() {
        m_Server.stop();
        m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_nPort); }

    std::atomic<int> failRefreshes{0};
    std::atomic<bool> failAlways{false};
    std::atomic<int> refreshes{0};

private:
    httplib::Server m_Server;
    httplib::Client m_Target;
    std::mutex m_Mutex;
    std::thread m_Thread;
    int m_nPort = 0;
};

class RememberedAccountTest : public ClientFixture {
protected:
    std::string AccountFile() const { return ClientDir() + "/account.json"; }
    std::string StoredToken() const {
        Json j = Json::parse(FileUtil::ReadText(AccountFile()).value_or(""), nullptr, false);
        return j.is_object() && j.contains("refreshToken") ? j["refreshToken"].get<std::string>() : std::string();
    }
    // Signed in and past the title (a new player's start goes on into the story by itself).
    bool SignsIn() {
        return Until([] {
            return GameManager::Instance()->HasKeyTypeName("UILobby") && !GameManager::Instance()->HasKeyTypeName("UITitle") &&
                   !FirebaseManager::Instance()->GetUUID().empty();
        }, 60);
    }
    bool AccountLostShown() {
        return Until([] {
            return Visible("UIBasePopup/Root/YesNo/BtnYes") &&
                   Text("UIBasePopup/Root/LabelMessage") == TextManager::Instance()->GetLocalText(40301);
        }, 60);
    }
    static bool ButtonsShown() { return Visible("UITitle/Root/Buttons/BtnGuest"); }
    // The stored settings with LOGIN_TYPE replaced by `value` (a number, in or out of range).
    void StoreLoginType(int value) {
        const std::string path = ClientDir() + "/preferences.json";
        Json prefs = Json::parse(FileUtil::ReadText(path).value_or("{}"), nullptr, false);
        ASSERT_TRUE(prefs.is_object());
        Json config = Json::parse(prefs.value("CONFIG_DATA", std::string("{}")), nullptr, false);
        ASSERT_TRUE(config.is_object());
        config["LOGIN_TYPE"] = value;
        prefs["CONFIG_DATA"] = config.dump();
        ASSERT_TRUE(FileUtil::WriteAtomic(path, prefs.dump(1)));
    }
};
}  // namespace

TEST_F(RememberedAccountTest, AnAccountFileThatCannotBeWrittenForOneStartKeepsTheAccount) {
    FirstStartAsGuest();
    const std::string uid = FirebaseManager::Instance()->GetUUID();
    StopClient();
    const std::string before = StoredToken();
    ASSERT_FALSE(before.empty());

    // The file cannot be replaced during this start (as on a full disk): its atomic write's
    // temporary file is in the way.
    const std::string blocker = AccountFile() + ".tmp" + std::to_string(::getpid());
    fs::create_directories(blocker);
    StartClient();
    ASSERT_TRUE(SignsIn()) << "top " << TopName();
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uid);
    Frames(400);  // the write is tried again meanwhile, still in vain
    EXPECT_EQ(StoredToken(), before) << "the previous token stays until the new one is written";
    StopClient();

    fs::remove_all(blocker);
    StartClient();
    ASSERT_TRUE(SignsIn()) << "top " << TopName();
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uid) << "the same account, not a new guest";
    EXPECT_NE(StoredToken(), before);
    EXPECT_EQ(ServerRecord()["ROUND"]["MAIN_INDEX"], DataManager::Instance()->UserData().ROUND.MAIN_INDEX);
    StopClient();
    // And the token written now is the one that works.
    StartClient();
    ASSERT_TRUE(SignsIn()) << "top " << TopName();
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uid);
}

TEST_F(RememberedAccountTest, ADamagedAccountFileIsToldAndOnlyAnExplicitNewStartMakesANewGuest) {
    FirstStartAsGuest();
    const std::string uid = FirebaseManager::Instance()->GetUUID();
    StopClient();
    const std::string damaged = "{\"uid\": \"" + uid.substr(0, 4);
    ASSERT_TRUE(FileUtil::WriteAtomic(AccountFile(), damaged, 0600));

    StartClient();
    ASSERT_TRUE(AccountLostShown()) << "top " << TopName();
    EXPECT_TRUE(FirebaseManager::Instance()->GetUUID().empty());
    EXPECT_EQ(FileUtil::ReadText(AccountFile()).value_or(""), damaged) << "nothing replaced it";
    // "Sign in": the buttons; the guest button asks again rather than making a new account.
    TapPath("UIBasePopup/Root/YesNo/BtnNo");
    ASSERT_TRUE(Until(ButtonsShown));
    Play("tap UITitle/Root/Buttons/BtnGuest\nuntil-top UIBasePopup 10\ntap UIBasePopup/Root/YesNo/BtnYes\n");
    ASSERT_TRUE(AccountLostShown());
    EXPECT_TRUE(FirebaseManager::Instance()->GetUUID().empty());

    // The explicit new start.
    TapPath("UIBasePopup/Root/YesNo/BtnYes");
    ASSERT_TRUE(SignsIn()) << "top " << TopName();
    const std::string fresh = FirebaseManager::Instance()->GetUUID();
    EXPECT_FALSE(fresh.empty());
    EXPECT_NE(fresh, uid);
    EXPECT_EQ(FileUtil::ReadText(AccountFile() + ".lost").value_or(""), damaged) << "the damaged file is kept beside";
}

TEST_F(RememberedAccountTest, ARefreshAnswered503IsRetriedAndNeverFallsBackToANewGuest) {
    FirstStartAsGuest();
    const std::string uid = FirebaseManager::Instance()->GetUUID();
    StopClient();
    FlakyProxy proxy(server->Port());
    authBase = proxy.Url();

    // Two 503s, then the service is back: the same account, at this start.
    proxy.failRefreshes = 2;
    StartClient();
    ASSERT_TRUE(SignsIn()) << "top " << TopName();
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uid);
    EXPECT_EQ(proxy.refreshes, 3);
    StopClient();

    // 503 every time: a failed sign-in, the account kept; once the service answers, the same account.
    const std::string stored = FileUtil::ReadText(AccountFile()).value_or("");
    proxy.failAlways = true;
    proxy.refreshes = 0;
    StartClient();
    ASSERT_TRUE(Until([] { return ButtonsShown() && Visible("UIBasePopup/Root/BtnConfirm"); }, 60)) << "top " << TopName();
    EXPECT_EQ(Text("UIBasePopup/Root/LabelMessage"), TextManager::Instance()->GetLocalText(40005));
    EXPECT_EQ(proxy.refreshes, 4) << "tried a few times";
    EXPECT_EQ(FileUtil::ReadText(AccountFile()).value_or(""), stored);
    TapPath("UIBasePopup/Root/BtnConfirm");
    proxy.failAlways = false;
    Play("tap UITitle/Root/Buttons/BtnGuest\nuntil-top UIBasePopup 10\ntap UIBasePopup/Root/YesNo/BtnYes\n");
    ASSERT_TRUE(SignsIn()) << "top " << TopName();
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uid);
}

// Stored login types outside the enumeration, or without a flow here: the title goes on to
// its automatic Google sign-in and, cancelled, to its buttons. With the guest remembered,
// that sign-in reuses it and the guest login type is stored, not Google.
TEST_F(RememberedAccountTest, AStoredLoginTypeOutOfRangeReachesTheSignInButtons) {
    FirstStartAsGuest();
    const std::string uid = FirebaseManager::Instance()->GetUUID();
    StopClient();
    const std::string remembered = FileUtil::ReadText(AccountFile()).value_or("");
    for (int value : {99, -1, 5}) {
        SCOPED_TRACE(value);
        fs::remove(AccountFile());
        StoreLoginType(value);
        StartClient();
        ASSERT_TRUE(Until(ButtonsShown, 60)) << "top " << TopName();
        StopClient();
    }
    ASSERT_TRUE(FileUtil::WriteAtomic(AccountFile(), remembered, 0600));
    StoreLoginType(99);
    StartClient();
    ASSERT_TRUE(SignsIn()) << "top " << TopName();
    EXPECT_EQ(FirebaseManager::Instance()->GetUUID(), uid);
    EXPECT_EQ(DataManager::Instance()->ConfigData().LOGIN_TYPE, kLOGIN_TYPE::Guest);
}
#endif
