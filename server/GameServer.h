#pragma once
#include "HttpServer.h"
#include "IdentityVerifier.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The game server in one object: game endpoints (/game/…), account service (/auth/…),
// content (/content/AOS/{v}/…), analytics sink and achievements. Tests and the client start
// it in-process on a loopback port; nightmark-server runs it until a signal.
// Stop() finishes requests in progress (within http.stopGraceMs) and closes the rest.
struct GameServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;             // 0 = any free port; Port() tells which
    std::string dbUrl;        // "sqlite:PATH" or "postgresql://…"; empty = SQLite file in dataDir
    std::string contentRoot;  // empty = no content served
    std::string webRoot;      // the web client's folder (build-web); empty = none served
    std::string dataDir;      // token secret, analytics log, default database; made when missing
    std::string economyTables;  // without a content root: a folder of content tables (NAME.json) to judge updates by
    std::string storeKey;       // checks store receipts; empty = no store delivery is accepted
    std::string callbackKey;    // checks the ad networks' reward callbacks; empty = none is accepted
    int threads = 64;         // handler threads: requests worked on at once (mostly waiting on a commit)
    bool reusePort = false;   // several processes listen on one port (SO_REUSEPORT)
    HttpLimits http;          // I/O threads, deadlines, connection and size caps
    int dbConnections = 16;   // PostgreSQL connections held
    int defaultBundleVersion = 1;  // content version a fresh server record names
    int64_t idTokenLifetime = 3600;           // seconds
    int64_t refreshTokenLifetime = 60 * 86400;  // seconds
    std::shared_ptr<IdentityVerifier> verifier;  // null = the stand-in verifier
    std::function<int64_t()> clock;             // milliseconds since 1970; null = system clock
};

class GameServer {
public:
    explicit GameServer(GameServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens storage, binds and serves on a background thread. False (with `error`) on failure.
    bool Start(std::string* error = nullptr);
    int Port() const;
    void Stop();
    // Reads the content tables the economy is judged by again (after new tables are put in place).
    void ReloadContentTables();
    // Blocks until Stop() is called from elsewhere.
    void Wait();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
