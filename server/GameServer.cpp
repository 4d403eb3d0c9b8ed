#include "GameServer.h"

#include "AnalyticsSink.h"
#include "AuthService.h"
#include "ContentFiles.h"
#include "EconomyTables.h"
#include "GameService.h"
#include "RewardCallbacks.h"
#include "ServerError.h"
#include "ServerLog.h"
#include "Storage.h"
#include "WireCheck.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
constexpr size_t kMAX_FORM_BODY = 128 * 1024;    // larger game bodies get ERROR kTOO_LARGE
constexpr size_t kMAX_HTTP_BODY = 1024 * 1024;   // larger bodies are cut off by the HTTP layer (413)
constexpr size_t kMAX_UUID = 128;

int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The client reads the answers of "reqGetAll" and "reqGetServerData" without looking at
// "ERROR", so there a refusal also carries an HTTP error status, which it takes as a failure.
int RefusalStatus(const Json& answer) {
    auto error = answer.find("ERROR");
    if (error == answer.end()) return 200;
    return *error == ServerError::kSTORAGE ? 503 : 400;
}

void SendJson(httplib::Response& res, const Json& body, int status = 200) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// Reads the body through the handler's reader, so that the HTTP layer's small limit on form
// bodies does not apply; false when the body is over `limit`.
bool ReadBody(const httplib::ContentReader& reader, size_t limit, std::string& body) {
    bool fits = true;
    reader([&](const char* data, size_t n) {
        if (body.size() + n > limit) return fits = false;
        body.append(data, n);
        return true;
    });
    return fits;
}

// The form fields of a POST body (and of the query, which a form body overrides).
httplib::Params FormOf(const httplib::Request& req, const std::string& body) {
    httplib::Params form;
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        httplib::detail::parse_query_text(body, form);
    for (const auto& [k, v] : req.params)
        if (!form.count(k)) form.emplace(k, v);
    return form;
}

std::optional<std::string> Field(const httplib::Params& form, const char* name) {
    auto it = form.find(name);
    if (it == form.end()) return std::nullopt;
    return it->second;
}
}  // namespace

struct GameServer::Impl {
    GameServerOptions options;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<EconomyTables> economy;
    std::unique_ptr<GameService> game;
    std::unique_ptr<RewardCallbacks> rewards;
    std::unique_ptr<ContentFiles> content;
    std::unique_ptr<AnalyticsSink> analytics;
    httplib::Server http;
    std::thread thread;
    int port = 0;
    int listenSocket = -1;
    std::mutex mutex;
    std::condition_variable stopped;
    bool running = false;

    int64_t Now() const { return options.clock ? options.clock() : SystemNowMs(); }
    void Routes();
    // Runs a game endpoint after the form and the ID token have been checked.
    void GameEndpoint(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                      const std::function<Json(const std::string& uid, const httplib::Params& form)>& body,
                      bool statusOnRefusal);
    void ServeContent(const httplib::Request& req, httplib::Response& res);
};

void GameServer::Impl::GameEndpoint(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                                    const std::function<Json(const std::string& uid, const httplib::Params& form)>& body,
                                    bool statusOnRefusal) {
    std::string text;
    if (!ReadBody(reader, kMAX_FORM_BODY, text)) {
        res.set_header("Connection", "close");  // the rest of the body was never read
        return SendJson(res, GameService::ErrorAnswer(ServerError::kTOO_LARGE, "body too large"), 413);
    }
    httplib::Params form = FormOf(req, text);
    auto uuid = Field(form, "UUID");
    if (!uuid || uuid->empty() || uuid->size() > kMAX_UUID)
        return SendJson(res, GameService::ErrorAnswer(ServerError::kBAD_FIELD, "UUID is required"));
    // The UUID alone would name any player: the token must be for that very account.
    auto account = auth->Authenticate(req.get_header_value("Authorization"));
    if (!account || *account != *uuid)
        return SendJson(res, GameService::ErrorAnswer(ServerError::kUNAUTHORIZED, "no valid ID token for this UUID"), 401);
    Json answer = body(*uuid, form);
    SendJson(res, answer, statusOnRefusal ? RefusalStatus(answer) : 200);
}

void GameServer::Impl::ServeContent(const httplib::Request& req, httplib::Response& res) {
    auto file = content->Resolve(req.matches[1], req.matches[2]);
    if (!file) return SendJson(res, Json{{"error", "not found"}}, 404);
    std::error_code ec;
    auto size = fs::file_size(*file, ec);
    if (ec) return SendJson(res, Json{{"error", "not found"}}, 404);
    auto stream = std::make_shared<std::ifstream>(*file, std::ios::binary);
    if (!*stream) return SendJson(res, Json{{"error", "not readable"}}, 404);
    // Ranges are cut here: the HTTP layer's own range handling miscounts ranges that run past
    // the end, so its copy of them is cleared. Several ranges get the whole file (allowed).
    auto ranges = req.ranges;
    const_cast<httplib::Request&>(req).ranges.clear();
    size_t start = 0, length = size;
    if (ranges.size() == 1) {
        auto [first, last] = ranges[0];
        int64_t total = static_cast<int64_t>(size);
        int64_t from = first, to = last;
        if (first < 0) {  // the last `last` bytes
            from = last <= 0 ? total : std::max<int64_t>(0, total - last);
            to = total - 1;
        } else if (last < 0 || last >= total) {
            to = total - 1;
        }
        if (from >= total || from > to) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        start = static_cast<size_t>(from);
        length = static_cast<size_t>(to - from + 1);
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size));
    }
    res.set_header("Accept-Ranges", "bytes");
    res.set_content_provider(
        length, ContentFiles::ContentType(*file),
        [stream, start](size_t offset, size_t length, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            stream->clear();
            stream->seekg(static_cast<std::streamoff>(start + offset));
            size_t n = std::min(length, sizeof buffer);
            stream->read(buffer, static_cast<std::streamsize>(n));
            auto got = stream->gcount();
            if (got <= 0) return false;
            return sink.write(buffer, static_cast<size_t>(got));
        });
}

void GameServer::Impl::Routes() {
    http.Post("/game/reqGetServerData", [this](const httplib::Request&, httplib::Response& res) {
        Json answer = game->GetServerData();
        SendJson(res, answer, RefusalStatus(answer));
    });
    http.Post("/game/reqGetAll", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        GameEndpoint(req, res, reader, [&](const std::string& uid, const httplib::Params& form) {
            return game->GetAll(uid, Field(form, "COUNTRY"), Field(form, "LOCAL_DT"));
        }, true);
    });
    http.Post("/game/reqUpdateUserData", [this](const httplib::Request& req, httplib::Response& res,
                                                 const httplib::ContentReader& reader) {
        GameEndpoint(req, res, reader, [&](const std::string& uid, const httplib::Params& form) {
            return game->Update(uid, Field(form, "DT"), Field(form, "PACKET"));
        }, false);
    });
    http.Post("/callback/offerwall", [this](const httplib::Request& req, httplib::Response& res) {
        auto answer = rewards->Credit(req.body);
        SendJson(res, answer.body, answer.status);
    });
    http.Post("/callback/video", [this](const httplib::Request& req, httplib::Response& res) {
        auto answer = rewards->Video(req.body);
        SendJson(res, answer.body, answer.status);
    });
    // Answers the same on every call; the benchmark's baseline for the HTTP stack alone.
    http.Post("/game/ping", [](const httplib::Request&, httplib::Response& res) { SendJson(res, Json{{"ERROR", 0}}); });

    auto reply = [](httplib::Response& res, const AuthService::Reply& r) { SendJson(res, r.body, r.status); };
    http.Post("/auth/anonymous", [this, reply](const httplib::Request&, httplib::Response& res) { reply(res, auth->Anonymous()); });
    http.Post("/auth/provider", [this, reply](const httplib::Request& req, httplib::Response& res) {
        reply(res, auth->Provider(req.body));
    });
    http.Post("/auth/link", [this, reply](const httplib::Request& req, httplib::Response& res) {
        reply(res, auth->Link(req.get_header_value("Authorization"), req.body));
    });
    http.Post("/auth/refresh", [this, reply](const httplib::Request& req, httplib::Response& res) {
        reply(res, auth->Refresh(req.body));
    });
    http.Get("/auth/me", [this, reply](const httplib::Request& req, httplib::Response& res) {
        reply(res, auth->Me(req.get_header_value("Authorization")));
    });

    http.Get(R"(/content/AOS/([^/]+)/(.+))", [this](const httplib::Request& req, httplib::Response& res) { ServeContent(req, res); });

    http.Post("/analytics/event", [this](const httplib::Request& req, httplib::Response& res) {
        std::string uid;
        if (req.has_header("Authorization")) {
            auto account = auth->Authenticate(req.get_header_value("Authorization"));
            if (!account) return SendJson(res, Json{{"error", "invalid ID token"}}, 401);
            uid = *account;
        }
        std::string error = analytics->Append(req.body, uid, Now());
        if (!error.empty()) return SendJson(res, Json{{"error", error}}, 400);
        SendJson(res, Json{{"ok", true}});
    });

    http.Get("/achievements", [this](const httplib::Request& req, httplib::Response& res) {
        auto uid = auth->Authenticate(req.get_header_value("Authorization"));
        if (!uid) return SendJson(res, Json{{"error", "sign in first"}}, 401);
        auto list = storage->Achievements(*uid);
        if (!list) return SendJson(res, Json{{"error", "storage unavailable"}}, 503);
        Json items = Json::array();
        for (const auto& [id, dt] : *list)
            items.push_back(Json{{"ACHIEVEMENT_ID", id}, {"PROGRESS", 100.0}, {"COMPLETE", true}, {"DT", dt}});
        SendJson(res, Json{{"uid", *uid}, {"achievements", items}});
    });
    http.Post("/achievements/complete", [this](const httplib::Request& req, httplib::Response& res) {
        auto uid = auth->Authenticate(req.get_header_value("Authorization"));
        if (!uid) return SendJson(res, Json{{"error", "sign in first"}}, 401);
        Json body = req.body.size() <= 4096 ? Json::parse(req.body, nullptr, false) : Json();
        if (!body.is_object() || !body.contains("id") || !body["id"].is_string()) return SendJson(res, Json{{"error", "expected {\"id\"}"}}, 400);
        std::string id = body["id"];
        if (id.empty() || id.size() > 128) return SendJson(res, Json{{"error", "bad achievement id"}}, 400);
        bool isNew = false;
        if (!storage->CompleteAchievement(*uid, id, Now(), isNew)) return SendJson(res, Json{{"error", "storage unavailable"}}, 503);
        SendJson(res, Json{{"ACHIEVEMENT_ID", id}, {"COMPLETE", true}, {"NEW", isNew}});
    });

    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        ServerLog::Error("GameServer " + req.path, what);
        SendJson(res, GameService::ErrorAnswer(ServerError::kSTORAGE, "internal error"), 500);
    });
}

GameServer::GameServer(GameServerOptions options) : m_Impl(std::make_unique<Impl>()) { m_Impl->options = std::move(options); }

GameServer::~GameServer() { Stop(); }

bool GameServer::Start(std::string* error) {
    Impl& s = *m_Impl;
    auto fail = [&](const std::string& e) {
        ServerLog::Error("GameServer::Start", e);
        if (error) *error = e;
        return false;
    };
    if (s.options.dataDir.empty()) return fail("a data folder is required");
    std::error_code ec;
    fs::create_directories(s.options.dataDir, ec);
    if (ec) return fail("cannot create the data folder " + s.options.dataDir);
    std::string dbUrl = s.options.dbUrl.empty() ? "sqlite:" + (fs::path(s.options.dataDir) / "nightmark.db").string() : s.options.dbUrl;
    std::string e;
    s.storage = Storage::Open(dbUrl, e, s.options.dbConnections);
    if (!s.storage) return fail(e);
    auto signer = TokenSigner::FromSecretFile((fs::path(s.options.dataDir) / "auth-secret").string(), e);
    if (!signer) return fail(e);
    auto verifier = s.options.verifier ? s.options.verifier : std::make_shared<StandInVerifier>();
    s.auth = std::make_unique<AuthService>(*s.storage, std::move(*signer), verifier, [&s] { return s.Now(); },
                                           AuthService::Lifetimes{s.options.idTokenLifetime, s.options.refreshTokenLifetime});
    s.economy = std::make_unique<EconomyTables>(s.options.contentRoot, s.options.economyTables);
    s.game = std::make_unique<GameService>(*s.storage, [&s] { return s.Now(); }, s.options.defaultBundleVersion, s.economy.get(),
                                           s.options.storeKey);
    s.rewards = std::make_unique<RewardCallbacks>(*s.storage, [&s] { return s.Now(); }, s.options.callbackKey);
    s.content = std::make_unique<ContentFiles>(s.options.contentRoot);
    s.analytics = std::make_unique<AnalyticsSink>(fs::path(s.options.dataDir) / "analytics.jsonl");

    int threads = std::max(2, s.options.threads);
    s.http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.http.set_payload_max_length(kMAX_HTTP_BODY);
    s.http.set_keep_alive_max_count(1000);
    // An idle keep-alive connection holds a thread until it times out, and Stop() waits for it.
    s.http.set_keep_alive_timeout(1);
    s.http.set_tcp_nodelay(true);
    s.http.set_read_timeout(30, 0);
    s.Routes();
    s.http.set_socket_options([&s](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        s.listenSocket = sock;
    });
    if (s.options.port == 0) {
        s.port = s.http.bind_to_any_port(s.options.host);
        if (s.port <= 0) return fail("cannot bind " + s.options.host);
    } else {
        if (!s.http.bind_to_port(s.options.host, s.options.port))
            return fail("cannot bind " + s.options.host + ":" + std::to_string(s.options.port));
        s.port = s.options.port;
    }
    // The HTTP layer listens with a backlog of 5, which drops bursts of new connections (the
    // client retries a second later); listening again widens the queue.
    if (s.listenSocket >= 0) ::listen(s.listenSocket, 1024);
    s.running = true;
    s.thread = std::thread([&s] { s.http.listen_after_bind(); });
    // A stop() that came before the listener was running would be lost and Stop() would wait
    // for ever: return only once it runs.
    while (!s.http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

int GameServer::Port() const { return m_Impl->port; }

void GameServer::ReloadContentTables() {
    if (m_Impl->game) m_Impl->game->ReloadRules();
}

void GameServer::Stop() {
    Impl& s = *m_Impl;
    {
        std::lock_guard lock(s.mutex);
        if (!s.running) return;
        s.running = false;
    }
    s.http.stop();
    if (s.thread.joinable()) s.thread.join();
    s.stopped.notify_all();
}

void GameServer::Wait() {
    Impl& s = *m_Impl;
    std::unique_lock lock(s.mutex);
    s.stopped.wait(lock, [&] { return !s.running; });
}
