/*
 * Builds the server's services, binds them to HTTP paths and controls the server's life. Start
 * prepares the data folder, opens storage, creates the services on top of it, registers the routes
 * and listens last, so no request meets a half-built server. Game requests pass through
 * GameEndpoint, which checks size, UUID and token before the service runs; the other handlers
 * mostly pass the request to one service and send its reply. Stop and Wait work together through a
 * flag, a mutex and a condition variable.
 */
#include "GameServer.h"

#include "AnalyticsSink.h"
#include "AuthService.h"
#include "ContentFiles.h"
#include "WebRoot.h"
#include "DataFolder.h"
#include "EconomyTables.h"
#include "GameService.h"
#include "HttpServer.h"
#include "RewardCallbacks.h"
#include "ServerError.h"
#include "ServerLog.h"
#include "Storage.h"
#include "WireCheck.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {
constexpr size_t kMAX_FORM_BODY = 128 * 1024;    // larger game bodies get ERROR kTOO_LARGE
constexpr size_t kMAX_UUID = 128;

int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The client reads the answers of "reqGetAll" and "reqGetServerData" without looking at
// "ERROR", so there a refusal also carries an HTTP error status, which it takes as a failure.
int RefusalStatus(const Json& answer) {
    // The presence of "ERROR" is what counts, not its value. A storage failure becomes 503, other
    // refusals 400.
    auto error = answer.find("ERROR");
    if (error == answer.end()) return 200;
    return *error == ServerError::kSTORAGE ? 503 : 400;
}

using Request = HttpServer::Request;
using Response = HttpServer::Response;
using Params = HttpServer::Params;

void SendJson(Response& res, const Json& body, int status = 200) {
    res.status = status;
    // With the replace handler, invalid UTF-8 in a stored string is sent as a replacement
    // character; the default handler would throw and lose the whole answer.
    res.SetContent(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// The form fields of a POST body (and of the query, which a form body overrides).
Params FormOf(const Request& req) {
    Params form;
    // Only the start of the header is compared, so a type followed by "; charset=utf-8" is
    // accepted too.
    if (req.Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) HttpServer::ParseForm(req.body, form);
    for (const auto& [k, v] : req.params)
        if (!form.count(k)) form.emplace(k, v);
    return form;
}

// One "Range: bytes=…" range as (first, last); first < 0 asks for the last `last` bytes, last
// < 0 runs to the end. Several ranges, or text that is not a byte range, give none.
std::optional<std::pair<int64_t, int64_t>> ByteRange(const std::string& header) {
    // Examples: "bytes=500-999" gives (500, 999), "bytes=500-" gives (500, -1) and "bytes=-200"
    // gives (-1, 200). ServeContent fits these to the file's size.
    if (header.rfind("bytes=", 0) != 0) return std::nullopt;
    std::string range = header.substr(6);
    if (range.find(',') != std::string::npos) return std::nullopt;
    auto dash = range.find('-');
    if (dash == std::string::npos) return std::nullopt;
    auto number = [](const std::string& t) -> std::optional<int64_t> {
        // Eighteen digits always fit in an int64_t, so stoll cannot throw on what passes this
        // test.
        if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::stoll(t);
    };
    std::string a = range.substr(0, dash), b = range.substr(dash + 1);
    if (a.empty()) {
        auto n = number(b);
        if (!n) return std::nullopt;
        return std::make_pair(int64_t{-1}, *n);
    }
    auto first = number(a);
    if (!first) return std::nullopt;
    if (b.empty()) return std::make_pair(*first, int64_t{-1});
    auto last = number(b);
    // A backward range such as "9-5" counts as unreadable, so the whole file is sent rather than a
    // 416.
    if (!last || *last < *first) return std::nullopt;
    return std::make_pair(*first, *last);
}

// Keeps an absent field apart from one sent empty, so the service can treat the two differently.
std::optional<std::string> Field(const Params& form, const char* name) {
    auto it = form.find(name);
    if (it == form.end()) return std::nullopt;
    return it->second;
}
}  // namespace

// The order of the members matters. They are destroyed from the last to the first, so http goes
// before the services its handlers call, and storage goes after the services built on it. Put a
// new service between storage and http.
struct GameServer::Impl {
    GameServerOptions options;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<EconomyTables> economy;
    std::unique_ptr<GameService> game;
    std::unique_ptr<RewardCallbacks> rewards;
    std::unique_ptr<ContentFiles> content;
    std::unique_ptr<WebRoot> web;
    std::unique_ptr<AnalyticsSink> analytics;
    std::unique_ptr<HttpServer> http;
    int port = 0;
    // Guards running; stopped is signalled after running turns false.
    std::mutex mutex;
    std::condition_variable stopped;
    bool running = false;

    // An injected clock replaces the system time for every service that Start hands this to.
    int64_t Now() const { return options.clock ? options.clock() : SystemNowMs(); }
    // The one list of endpoints and their handlers.
    void Routes(HttpServer& http);
    // Runs a game endpoint after the form and the ID token have been checked.
    void GameEndpoint(const Request& req, Response& res,
                      const std::function<Json(const std::string& uid, const Params& form)>& body, bool statusOnRefusal);
    void ServeContent(const Request& req, Response& res);
};

void GameServer::Impl::GameEndpoint(const Request& req, Response& res,
                                    const std::function<Json(const std::string& uid, const Params& form)>& body,
                                    bool statusOnRefusal) {
    // Checked before the form is parsed, so an oversized body costs no decoding.
    if (req.body.size() > kMAX_FORM_BODY) {
        res.close = true;
        return SendJson(res, GameService::ErrorAnswer(ServerError::kTOO_LARGE, "body too large"), 413);
    }
    Params form = FormOf(req);
    auto uuid = Field(form, "UUID");
    if (!uuid || uuid->empty() || uuid->size() > kMAX_UUID)
        return SendJson(res, GameService::ErrorAnswer(ServerError::kBAD_FIELD, "UUID is required"));
    // The UUID alone would name any player: the token must be for that very account.
    auto account = auth->Authenticate(req.Header("Authorization"));
    if (!account || *account != *uuid)
        return SendJson(res, GameService::ErrorAnswer(ServerError::kUNAUTHORIZED, "no valid ID token for this UUID"), 401);
    // The handler gets the UUID that was just matched with the token; it should use this uid and
    // not read one from the form again.
    Json answer = body(*uuid, form);
    SendJson(res, answer, statusOnRefusal ? RefusalStatus(answer) : 200);
}

void GameServer::Impl::ServeContent(const Request& req, Response& res) {
    auto file = content->Resolve(req.matches[1], req.matches[2]);
    if (!file) return SendJson(res, Json{{"error", "not found"}}, 404);
    // The error_code form does not throw if the file disappears after Resolve; the client then
    // gets a 404 as for an unknown path.
    std::error_code ec;
    auto size = fs::file_size(*file, ec);
    if (ec) return SendJson(res, Json{{"error", "not found"}}, 404);
    int64_t total = static_cast<int64_t>(size);
    // Both ends are inclusive. For an empty file to is -1, which the length calculation at the end
    // turns into 0 bytes.
    int64_t from = 0, to = total - 1;
    // Several ranges (or a Range we cannot read) get the whole file, which is allowed.
    if (auto range = ByteRange(req.Header("Range"))) {
        auto [first, last] = *range;
        from = first, to = last;
        if (first < 0) {  // the last `last` bytes
            // For a file of 1000 bytes, "bytes=-200" gives 800 to 999; if the file has only 100
            // bytes, max() starts it at 0. A request for the last 0 bytes sets from to total, so
            // that the test below refuses it.
            from = last <= 0 ? total : std::max<int64_t>(0, total - last);
            to = total - 1;
        } else if (last < 0 || last >= total) {
            // An open or too large end stops at the last byte: "bytes=900-5000" of 1000 bytes
            // becomes 900 to 999.
            to = total - 1;
        }
        // Reached when the range starts at or past the end, which for an empty file is any range.
        // The 416 answer names the real size so that the client can ask again.
        if (from >= total || from > to) {
            res.status = 416;
            res.SetHeader("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        res.status = 206;
        res.SetHeader("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size));
    }
    res.SetHeader("Accept-Ranges", "bytes");
    res.contentType = ContentFiles::ContentType(*file);
    // The last byte is included, hence the + 1: 900 to 999 is 100 bytes. Only the path, offset and
    // length are handed over; the file is not read here.
    res.filePart = Response::FilePart{*file, static_cast<uint64_t>(from), static_cast<uint64_t>(std::max<int64_t>(0, to - from + 1))};
}

// Called once by Start, after the services exist. The handlers capture this and look up the
// services when a request comes, so Impl must outlive http.
void GameServer::Impl::Routes(HttpServer& http) {
    // Needs neither UUID nor token, so it does not go through GameEndpoint.
    http.Post("/game/reqGetServerData", [this](const Request&, Response& res) {
        Json answer = game->GetServerData();
        SendJson(res, answer, RefusalStatus(answer));
    });
    http.Post("/game/reqGetAll", [this](const Request& req, Response& res) {
        GameEndpoint(req, res, [&](const std::string& uid, const Params& form) {
            return game->GetAll(uid, Field(form, "COUNTRY"), Field(form, "LOCAL_DT"));
        }, true);
    });
    // Passes false: a refusal by the game service arrives with status 200 and is told only by
    // "ERROR" in the body.
    http.Post("/game/reqUpdateUserData", [this](const Request& req, Response& res) {
        GameEndpoint(req, res, [&](const std::string& uid, const Params& form) {
            return game->Update(uid, Field(form, "DT"), Field(form, "PACKET"));
        }, false);
    });
    // No player token is involved in the two callbacks. The raw body goes to RewardCallbacks,
    // which was given the callback key and decides both body and status.
    http.Post("/callback/offerwall", [this](const Request& req, Response& res) {
        auto answer = rewards->Credit(req.body);
        SendJson(res, answer.body, answer.status);
    });
    http.Post("/callback/video", [this](const Request& req, Response& res) {
        auto answer = rewards->Video(req.body);
        SendJson(res, answer.body, answer.status);
    });
    // Answers the same on every call; the benchmark's baseline for the HTTP stack alone.
    http.Post("/game/ping", [](const Request&, Response& res) { SendJson(res, Json{{"ERROR", 0}}); });

    // Handlers copy this lambda instead of referring to it, because they live on after Routes has
    // returned.
    auto reply = [](Response& res, const AuthService::Reply& r) { SendJson(res, r.body, r.status); };
    http.Post("/auth/anonymous", [this, reply](const Request&, Response& res) { reply(res, auth->Anonymous()); });
    http.Post("/auth/provider", [this, reply](const Request& req, Response& res) {
        reply(res, auth->Provider(req.body));
    });
    http.Post("/auth/link", [this, reply](const Request& req, Response& res) {
        reply(res, auth->Link(req.Header("Authorization"), req.body));
    });
    http.Post("/auth/refresh", [this, reply](const Request& req, Response& res) {
        reply(res, auth->Refresh(req.body));
    });
    http.Get("/auth/me", [this, reply](const Request& req, Response& res) {
        reply(res, auth->Me(req.Header("Authorization")));
    });

    // The first group is one path segment, the second is the rest and may contain slashes;
    // ServeContent passes them to Resolve in that order.
    http.Get(R"(/content/AOS/([^/]+)/(.+))", [this](const Request& req, Response& res) { ServeContent(req, res); });

    http.Post("/analytics/event", [this](const Request& req, Response& res) {
        auto r = analytics->Receive(req.Header("Authorization"), req.body, Now());
        SendJson(res, r.body, r.status);
    });

    http.Get("/achievements", [this](const Request& req, Response& res) {
        auto uid = auth->Authenticate(req.Header("Authorization"));
        if (!uid) return SendJson(res, Json{{"error", "sign in first"}}, 401);
        auto list = storage->Achievements(*uid);
        // No list means that storage failed. A player without achievements has an empty list and
        // gets 200 with an empty array.
        if (!list) return SendJson(res, Json{{"error", "storage unavailable"}}, 503);
        Json items = Json::array();
        for (const auto& [id, dt] : *list)
            items.push_back(Json{{"ACHIEVEMENT_ID", id}, {"PROGRESS", 100.0}, {"COMPLETE", true}, {"DT", dt}});
        SendJson(res, Json{{"uid", *uid}, {"achievements", items}});
    });
    http.Post("/achievements/complete", [this](const Request& req, Response& res) {
        auto uid = auth->Authenticate(req.Header("Authorization"));
        if (!uid) return SendJson(res, Json{{"error", "sign in first"}}, 401);
        // With exceptions turned off, bad JSON gives a discarded value, and a body over 4096 bytes
        // gives null. Neither is an object, so both end in the 400 below.
        Json body = req.body.size() <= 4096 ? Json::parse(req.body, nullptr, false) : Json();
        if (!body.is_object() || !body.contains("id") || !body["id"].is_string()) return SendJson(res, Json{{"error", "expected {\"id\"}"}}, 400);
        std::string id = body["id"];
        if (id.empty() || id.size() > 128) return SendJson(res, Json{{"error", "bad achievement id"}}, 400);
        bool isNew = false;
        // The return value tells whether storage worked; isNew separately tells the client whether
        // this call was the one that completed the achievement.
        if (!storage->CompleteAchievement(*uid, id, Now(), isNew)) return SendJson(res, Json{{"error", "storage unavailable"}}, 503);
        SendJson(res, Json{{"ACHIEVEMENT_ID", id}, {"COMPLETE", true}, {"NEW", isNew}});
    });

    // The web client's page and files; every other path above is matched first.
    if (web)
        http.Get(R"(/(.*))", [this](const Request& req, Response& res) {
            if (!web->Serve(req, res)) SendJson(res, Json{{"error", "not found"}}, 404);
        });

    // The exception text goes to the log only; the client gets a general message in the usual
    // "ERROR" form.
    http.SetExceptionHandler([](const Request& req, Response& res, const std::string& what) {
        ServerLog::Error("GameServer " + req.path, what);
        SendJson(res, GameService::ErrorAnswer(ServerError::kSTORAGE, "internal error"), 500);
    });
}

// Only stores the options. Folders, storage and the port are not touched until Start.
GameServer::GameServer(GameServerOptions options) : m_Impl(std::make_unique<Impl>()) { m_Impl->options = std::move(options); }

// Stops the HTTP server before the members its handlers use are destroyed.
GameServer::~GameServer() { Stop(); }

// Each failure is logged, copied to error if the caller gave one, and returned as false. running
// is set only at the very end, so Stop does nothing after a failed start.
bool GameServer::Start(std::string* error) {
    Impl& s = *m_Impl;
    auto fail = [&](const std::string& e) {
        ServerLog::Error("GameServer::Start", e);
        if (error) *error = e;
        return false;
    };
    if (s.options.dataDir.empty()) return fail("a data folder is required");
    std::string e;
    if (!DataFolder::Prepare(s.options.dataDir, e)) return fail(e);
    // Without a database URL the data is kept in an SQLite file inside the data folder.
    std::string dbUrl = s.options.dbUrl.empty() ? "sqlite:" + (fs::path(s.options.dataDir) / "nightmark.db").string() : s.options.dbUrl;
    s.storage = Storage::Open(dbUrl, e, s.options.dbConnections);
    if (!s.storage) return fail(e);
    auto signer = TokenSigner::FromSecretFile((fs::path(s.options.dataDir) / "auth-secret").string(), e);
    if (!signer) return fail(e);
    auto verifier = s.options.verifier ? s.options.verifier : std::make_shared<StandInVerifier>();
    // The clock lambdas hold a reference to Impl, which stays valid even if GameServer is moved,
    // since Impl lives on the heap.
    s.auth = std::make_unique<AuthService>(*s.storage, std::move(*signer), verifier, [&s] { return s.Now(); },
                                           AuthService::Lifetimes{s.options.idTokenLifetime, s.options.refreshTokenLifetime});
    s.economy = std::make_unique<EconomyTables>(s.options.contentRoot, s.options.economyTables);
    // The game service gets a plain pointer to the tables and does not own them; economy is
    // declared before game and so is destroyed after it.
    s.game = std::make_unique<GameService>(*s.storage, [&s] { return s.Now(); }, s.options.defaultBundleVersion, s.economy.get(),
                                           s.options.storeKey);
    s.rewards = std::make_unique<RewardCallbacks>(*s.storage, [&s] { return s.Now(); }, s.options.callbackKey);
    s.content = std::make_unique<ContentFiles>(s.options.contentRoot);
    if (!s.options.webRoot.empty()) s.web = std::make_unique<WebRoot>(s.options.webRoot);
    s.analytics = std::make_unique<AnalyticsSink>(fs::path(s.options.dataDir) / "analytics.jsonl",
                                                  [&s](const std::string& authorization) { return s.auth->Authenticate(authorization); });

    // At least one thread is used, even if the option is 0 or negative.
    s.http = std::make_unique<HttpServer>(s.options.http, std::max(1, s.options.threads));
    s.Routes(*s.http);
    if (!s.http->Listen(s.options.host, s.options.port, s.options.reusePort, e)) return fail(e);
    // Read back from the listening server rather than copied from the options, so Port() reports
    // what is really in use.
    s.port = s.http->Port();
    std::lock_guard lock(s.mutex);
    s.running = true;
    return true;
}

int GameServer::Port() const { return m_Impl->port; }

void GameServer::ReloadContentTables() {
    // Before Start there is no game service and nothing cached, so the call does nothing.
    if (m_Impl->game) m_Impl->game->ReloadRules();
}

void GameServer::Stop() {
    Impl& s = *m_Impl;
    {
        std::lock_guard lock(s.mutex);
        // Makes a second call harmless, for instance an explicit Stop followed by the destructor.
        // The lock is released before http stops, so that a slow shutdown does not block others
        // who need the mutex.
        if (!s.running) return;
        s.running = false;
    }
    s.http->Stop();
    s.stopped.notify_all();
}

void GameServer::Wait() {
    Impl& s = *m_Impl;
    std::unique_lock lock(s.mutex);
    // The condition is tested under the lock before sleeping and after each wake-up. A server that
    // never started or has already stopped therefore returns at once, and a stray wake-up does not
    // end the wait.
    s.stopped.wait(lock, [&] { return !s.running; });
}
