// Load driver for the game server: N client threads, each on its own keep-alive connection to
// a server started in this process on loopback, send requests for a fixed time; the run
// reports requests per second and latency percentiles per backend and endpoint.
//   server_load [--clients 50] [--seconds 5] [--pg URL] [--sqlite-only]
//               [--hostile] [--slowloris 256] [--idle 3000]
//               [--threads 16] [--db-connections 16]   (the in-process server's)
//               [--target PORT[,PORT…] [--name NAME]]   (--pg names the targets' database)
//   server_load --write-tables DIR   (the tables a --target server is started with, --economy-tables)
// PostgreSQL is measured when --pg or NIGHTMARK_TEST_PG names a database (a scratch schema is
// made and dropped there). --hostile measures again while slowloris connections, idle
// connections and both are held against the server. --target measures servers already
// running on loopback (clients spread over the ports in turn) instead of one in this process.
// The server judges counts by the bench's own tables: the filled
// side stories are free and renaming costs one key, so every measured update is a priced
// spend that writes a ledger row.
#include "Admin.h"
#include "GameServer.h"
#include "HostileClients.h"
#include "ServerLog.h"
#include "cli/Cli.h"
#include "engine/meta/Json.h"

#include <httplib.h>
#include <libpq-fe.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kMAX_REQUESTS_PER_CLIENT = 200000;  // bounds a run whatever the duration

// One client thread uses one account during a run, so `spent` needs no lock. The accounts are
// handed on by reference from run to run, and the count must survive with them because the
// server's record does too.
struct Account {
    std::string uid, token;
    // The DT from the server's last reqGetAll answer, sent back with each update.
    int64_t dt = 0;
    uint64_t spent = 0;  // renames accepted so far: the next packet counts on from them
};

// Times are in milliseconds except `seconds`. `requests` holds only the successes that started
// after the warm-up, whereas `failures` counts the whole run, warm-up included.
struct Result {
    std::string backend, endpoint, hostile = "-";
    size_t requests = 0, failures = 0;
    double seconds = 0, p50 = 0, p99 = 0, max = 0;
    double Rate() const { return seconds > 0 ? requests / seconds : 0; }
};

httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

constexpr int kKEYS = 1000000;  // granted per account, one spent per measured update

// A record the size of a player's well into the story: a few hundred recorded indices, and
// the keys of an operator's mail claimed.
std::string FillPacket(const std::string& mail) {
    // Indexing a missing key creates the nested object, so the loops need no set-up. Together they
    // record 350 indices: 120 side stories, 150 completed stories and 80 selections.
    Json p = Json::object();
    for (int i = 1; i <= 120; ++i) p["SIDE_STORY"][std::to_string(i)] = 1700000000000 + i;
    Json round{{"MAIN_INDEX", 12}, {"PlayTime", 5400}};
    for (int i = 1; i <= 150; ++i) round["COMPLETE_STORY"][std::to_string(1000 + i)] = 1700000000000 + i;
    for (int i = 1; i <= 80; ++i) round["SELECT"][std::to_string(5000 + i)] = 1700000000000 + i;
    p["ROUND"] = round;
    p["NICK"] = "bench";
    p["MAIL"][mail] = {{"OPEN_DT", 1700000000000}, {"OBTAIN_DT", 1700000000000}};
    // Must equal the reward of the mail sent in MakeAccounts, which is built from the same
    // constant.
    p["ITEM"] = {{"1000", kKEYS}};
    return p.dump();
}

// The packet of renaming for one key, with counts that move each time (the record keeps its size).
std::string BuyPacket(uint64_t n) {
    // The keys left and the keys consumed always add up to kKEYS. For n = 4 the packet says 999995
    // left and 5 consumed, meaning the fifth rename; n is the number accepted before it.
    Json p{{"NICK", "reader " + std::to_string(n)},
           {"ITEM", {{"1000", kKEYS - 1 - static_cast<int64_t>(n)}}},
           {"CONSUME_ITEM", {{"1000", 1 + static_cast<int64_t>(n)}}},
           {"ROUND", {{"ConsumeKey", 1 + static_cast<int64_t>(n)}}}};
    return p.dump();
}

// Tables of the bench's content: side stories 1..120 for nothing, renaming for one key.
std::string WriteTables(const fs::path& dir) {
    fs::create_directories(dir);
    Json stories = Json::array();
    // The indices 1 to 120 are the ones FillPacket records, so the two loops have to change
    // together.
    for (int i = 1; i <= 120; ++i) stories.push_back({{"INDEX", i}, {"TYPE", 5}, {"QTY", 0}});
    // The temporary stream closes at the end of the statement, so the table is complete on disk
    // before a server is started with it.
    std::ofstream(dir / "DIRECTION_SEQ.json") << stories.dump();
    std::ofstream(dir / "VALUE.json") << R"([{"INDEX": 621000, "VALUE": 1}])";
    return dir.string();
}

// Takes the nearest rank without interpolating: with 100 values and q = 0.99, 0.99 * 99 + 0.5 =
// 98.51 picks index 98, the 99th smallest. It reorders the caller's vector, which does not disturb
// a later call with another q. An empty vector gives 0.
double Percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    size_t i = std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
    return v[i];
}

// Signs in `count` anonymous players and brings each to a filled record with kKEYS keys. It stops
// at the first step it finds failing and returns the accounts finished so far, so callers compare
// the size with the number they asked for.
std::vector<Account> MakeAccounts(int port, int count, const std::string& dbUrl) {
    std::vector<Account> accounts;
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < count; ++i) {
        auto r = c.Post("/auth/anonymous", "", "application/json");
        if (!r || r->status != 200) break;
        Json j = Json::parse(r->body);
        Account a{j["uid"], j["idToken"]};
        auto all = c.Post("/game/reqGetAll", Bearer(a.token), httplib::Params{{"UUID", a.uid}, {"COUNTRY", "Korean"}, {"LOCAL_DT", "0"}});
        if (!all || all->status != 200) break;
        std::ostringstream out, err;
        // The mail goes straight into the database instead of through the server, so dbUrl has to
        // name the database that the server on `port` uses.
        if (Admin::Run({"--db", dbUrl, "send-mail", "--to", a.uid, "--title", "keys", "--reward", "1000:" + std::to_string(kKEYS)}, out, err) != 0)
            break;
        // What the command prints, less its trailing newlines, becomes the mail's key in the
        // packet.
        std::string mail = out.str();
        while (!mail.empty() && mail.back() == '\n') mail.pop_back();
        // Fetched again after the mail was sent; the DT of this second answer is the one the
        // account keeps.
        all = c.Post("/game/reqGetAll", Bearer(a.token), httplib::Params{{"UUID", a.uid}, {"COUNTRY", "Korean"}, {"LOCAL_DT", "0"}});
        if (!all || all->status != 200) break;
        a.dt = Json::parse(all->body)["DT"];
        const std::string fill = FillPacket(mail);
        // Done before a run is timed, so the measured updates work on a record of full size.
        c.Post("/game/reqUpdateUserData", Bearer(a.token), httplib::Params{{"UUID", a.uid}, {"DT", std::to_string(a.dt)}, {"PACKET", fill}});
        accounts.push_back(a);
    }
    return accounts;
}

// Drives one endpoint with one thread per account and sums up what they saw. Each thread writes to
// its own slot of `latencies` and `firstFailure`, both sized before the threads start, so only the
// failure count is shared and atomic.
Result Run(const std::string& backend, const std::string& endpoint, const std::vector<int>& ports,
           std::vector<Account>& accounts, double seconds) {
    const int clients = static_cast<int>(accounts.size());
    std::vector<std::vector<std::pair<Clock::time_point, double>>> latencies(clients);
    std::vector<std::string> firstFailure(clients);
    std::atomic<size_t> failures{0};
    std::atomic<bool> go{false};
    // The extra 200 ms pays for the warm-up that is left out of the figures: 5 seconds asked for
    // gives a deadline after 5200 ms.
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000) + 200);
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&, t] {
            // With two ports, clients 0, 1, 2 and 3 go to the first, second, first and second.
            httplib::Client c("127.0.0.1", ports[static_cast<size_t>(t) % ports.size()]);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            c.set_read_timeout(30, 0);
            Account& a = accounts[t];
            httplib::Headers h = Bearer(a.token);
            auto& lat = latencies[t];
            lat.reserve(4096);
            while (!go) std::this_thread::yield();
            // The deadline is looked at between requests, so one already under way is finished and
            // the run can end a little late.
            for (uint64_t n = 0; n < kMAX_REQUESTS_PER_CLIENT && Clock::now() < deadline; ++n) {
                // The clock starts before the parameters are built, so an update's latency
                // includes making its packet.
                auto start = Clock::now();
                httplib::Result r = endpoint == "ping"
                                        ? c.Post("/game/ping", h, httplib::Params{{"UUID", a.uid}})
                                        : c.Post("/game/reqUpdateUserData", h,
                                                 httplib::Params{{"UUID", a.uid}, {"DT", std::to_string(a.dt)}, {"PACKET", BuyPacket(a.spent)}});
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                // An update can be turned down inside an answer with status 200, so the body is
                // searched for an ERROR key as well.
                bool refused = endpoint != "ping" && r && r->body.find("\"ERROR\":") != std::string::npos;
                // The condition below also does the counting. Each thread keeps the text of its
                // first failure only, with the body cut to 120 characters.
                if (!r || r->status != 200 || refused) {
                    if (failures++ == 0 || firstFailure[t].empty())
                        firstFailure[t] = r ? std::to_string(r->status) + " " + r->body.substr(0, 120) : httplib::to_string(r.error());
                } else {
                    // The start time is kept with the latency because the end of the warm-up is
                    // applied only after the threads have finished.
                    lat.emplace_back(start, ms);
                    // Moves on only for an accepted update, so after a refusal the same counts are
                    // sent again and stay in step with the server's record.
                    if (endpoint != "ping") ++a.spent;
                }
            }
        });
    }
    // Requests started in the first 200 ms (connections opening, caches warming) are left out.
    auto measuredFrom = Clock::now() + std::chrono::milliseconds(200);
    // The threads spin on this flag until all of them exist, so they begin together. It is set
    // after measuredFrom, which puts the warm-up ahead of the measured span.
    go = true;
    for (auto& th : threads) th.join();
    // Taken after the joins, so the span covers the slowest last request and the rate is not
    // overstated by it.
    auto measuredTo = Clock::now();
    std::vector<double> all;
    for (auto& l : latencies)
        for (auto& [start, ms] : l)
            if (start >= measuredFrom) {
                all.push_back(ms);
                measuredTo = std::max(measuredTo, start);
            }
    // One example per run is enough to explain a failure: the one from the lowest-numbered client
    // that had any.
    for (const auto& f : firstFailure)
        if (!f.empty()) {
            std::fprintf(stderr, "server_load: %s %s: first failure: %s\n", backend.c_str(), endpoint.c_str(), f.c_str());
            break;
        }
    Result res{backend, endpoint};
    res.failures = failures;
    res.requests = all.size();
    res.seconds = std::chrono::duration<double>(measuredTo - measuredFrom).count();
    res.p50 = Percentile(all, 0.50);
    res.p99 = Percentile(all, 0.99);
    res.max = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    return res;
}

// Runs one statement on a connection of its own. Only statements that return no rows, such as
// CREATE SCHEMA, count as successful; a SELECT would give false. PQfinish is due even when the
// connection failed.
bool Pg(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(c);
    return ok;
}

// Each held connection is a descriptor here and one in the server.
void RaiseDescriptorLimit() {
    // Lifts the soft limit to the hard one, which needs no privilege. With the defaults, slow and
    // idle connections together are 3256, and a server in the same process doubles that to 6512
    // descriptors. If the limit cannot be raised, the run goes on with the old one.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::vector<int> Ports(const std::string& list) {
    std::vector<int> ports;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        // atoi gives 0 for text that is no number, and such entries are dropped: "8001,,x,8002"
        // yields 8001 and 8002.
        int port = std::atoi(list.substr(start, end - start).c_str());
        if (port > 0) ports.push_back(port);
        start = end + 1;
    }
    return ports;
}

// The honest runs, then (with `hostile`) the same under each kind of attack.
void Measure(const std::string& name, const std::vector<int>& ports, std::vector<Account>& accounts, double seconds,
             bool hostile, int slowloris, int idle, std::vector<Result>& results) {
    // Ping has to come before the update, since the final table compares each row with the latest
    // ping row above it.
    results.push_back(Run(name, "ping", ports, accounts, seconds));
    results.push_back(Run(name, "reqUpdateUserData", ports, accounts, seconds));
    if (!hostile) return;
    struct Attack {
        int slowloris, idle;
    };
    // With the defaults the three rounds hold 256 slow, then 3000 idle, then both sets together.
    for (Attack attack : {Attack{slowloris, 0}, Attack{0, idle}, Attack{slowloris, idle}}) {
        std::string label = attack.slowloris && attack.idle ? "both"
                            : attack.slowloris          ? "slowloris " + std::to_string(attack.slowloris)
                                                        : "idle " + std::to_string(attack.idle);
        // All held connections go to the first port, even when the clients are spread over
        // several. The object lives for one turn of the loop, and its destructor closes them
        // before the next kind begins.
        HostileClients attackers(ports[0], attack.slowloris, attack.idle);
        attackers.Start();
        for (const char* endpoint : {"ping", "reqUpdateUserData"}) {
            Result r = Run(name, endpoint, ports, accounts, seconds);
            // Run knows nothing of the held connections and leaves "-", so the label is added
            // here.
            r.hostile = label;
            results.push_back(r);
        }
        std::fprintf(stderr, "server_load: %s %s: %zu attacking connections open at the end, %zu reopened after the server closed them\n",
                     name.c_str(), label.c_str(), attackers.Open(), attackers.Reopened());
    }
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 50;
    double seconds = 5;
    bool sqliteOnly = false, hostile = false;
    int slowloris = 256, idle = 3000;
    std::string target, name = "external";
    // The null check comes first because a std::string must not be built from a null pointer.
    std::string pg = std::getenv("NIGHTMARK_TEST_PG") ? std::getenv("NIGHTMARK_TEST_PG") : "";
    std::string writeTables;
    GameServerOptions serverOptions;
    CLI::App app("Load run of the game server: requests per second and latency, on loopback.", "server_load");
    cli::Setup(app);
    app.add_option("--clients", clients, "Concurrent clients, 1 to 500")->type_name("N")->capture_default_str();
    app.add_option("--seconds", seconds, "Seconds per run, 0.1 to 120")->type_name("S")->capture_default_str();
    app.add_option("--pg", pg, "PostgreSQL database (default: $NIGHTMARK_TEST_PG)")->type_name("URL");
    app.add_flag("--sqlite-only", sqliteOnly, "Leave PostgreSQL out");
    app.add_flag("--hostile", hostile, "Slow and idle connections beside the clients");
    app.add_option("--slowloris", slowloris, "Slow connections, 0 to 5000")->type_name("N")->capture_default_str();
    app.add_option("--idle", idle, "Idle connections, 0 to 10000")->type_name("N")->capture_default_str();
    app.add_option("--target", target, "Servers started elsewhere, by port")->type_name("PORT[,PORT...]");
    app.add_option("--name", name, "The name of the --target run in the results")->type_name("NAME")->capture_default_str();
    app.add_option("--threads", serverOptions.threads, "The server's handler threads")->type_name("N")->capture_default_str()->check(CLI::Range(1, 512));
    app.add_option("--db-connections", serverOptions.dbConnections, "The server's PostgreSQL connections")
        ->type_name("N")->capture_default_str()->check(CLI::Range(1, 256));
    // For servers started elsewhere (--target): they judge the bench's updates by these.
    app.add_option("--write-tables", writeTables, "Write the content tables the bench's updates are judged by, and exit")->type_name("DIR");
    if (std::optional<int> exit = cli::Parse(app, argc, argv)) return *exit;
    if (!writeTables.empty()) {
        WriteTables(writeTables);
        return 0;
    }
    // These four are pulled into range without a message, so --clients 900 runs with 500;
    // --threads and --db-connections are instead checked while parsing.
    clients = std::clamp(clients, 1, 500);
    seconds = std::clamp(seconds, 0.1, 120.0);
    slowloris = std::clamp(slowloris, 0, 5000);
    idle = std::clamp(idle, 0, 10000);
    ServerLog::SetQuiet(true);
    RaiseDescriptorLimit();
    std::vector<Result> results;
    int rc = 0;
    if (!target.empty()) {
        auto ports = Ports(target);
        // The accounts are made through the first port and then used on all of them, so the
        // targets have to share one database, the one --pg names.
        auto accounts = ports.empty() ? std::vector<Account>{} : MakeAccounts(ports[0], clients, pg);
        if (static_cast<int>(accounts.size()) != clients) {
            std::fprintf(stderr, "server_load: could not prepare the accounts on %s\n", target.c_str());
            return 1;
        }
        Measure(name, ports, accounts, seconds, hostile, slowloris, idle, results);
    }
    fs::path dir = fs::temp_directory_path() / ("nm-load-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);

    // An empty `schema` marks a backend with nothing to drop afterwards.
    struct Target {
        std::string name, url, schema;
    };
    std::vector<Target> targets;
    // With --target the list stays empty, so the loop that starts servers is skipped and only the
    // table is printed.
    if (target.empty()) targets.push_back({"SQLite", "sqlite:" + (dir / "load.db").string(), ""});
    if (!target.empty()) {
    } else if (!sqliteOnly && !pg.empty()) {
        // A random schema name keeps runs on one database apart. The server is pointed at it by a
        // search_path option added to the URL, after "?" or, if the URL already has parameters,
        // after "&"; %3D is the escaped "=" within that option.
        std::string schema = "nm_load_" + std::to_string(std::random_device{}());
        if (Pg(pg, "CREATE SCHEMA " + schema))
            targets.push_back({"PostgreSQL", pg + (pg.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema, schema});
        else
            std::fprintf(stderr, "server_load: cannot use %s; PostgreSQL left out\n", "the PostgreSQL database");
    } else if (!sqliteOnly) {
        std::fprintf(stderr, "server_load: no PostgreSQL (set NIGHTMARK_TEST_PG or --pg); SQLite only\n");
    }

    for (const auto& t : targets) {
        // A copy per backend, so the address and folders of one do not carry over to the next.
        GameServerOptions o = serverOptions;
        o.dbUrl = t.url;
        o.dataDir = (dir / t.name).string();
        o.economyTables = WriteTables(dir / "tables");
        GameServer server(o);
        std::string error;
        if (!server.Start(&error)) {
            std::fprintf(stderr, "server_load: %s: %s\n", t.name.c_str(), error.c_str());
            rc = 1;
            continue;
        }
        auto accounts = MakeAccounts(server.Port(), clients, t.url);
        if (static_cast<int>(accounts.size()) != clients) {
            std::fprintf(stderr, "server_load: %s: could not prepare the accounts\n", t.name.c_str());
            rc = 1;
            continue;
        }
        Measure(t.name, {server.Port()}, accounts, seconds, hostile, slowloris, idle, results);
        // Stopped before the schema is dropped, so the server is no longer working on the tables
        // that go with it.
        server.Stop();
        if (!t.schema.empty()) Pg(pg, "DROP SCHEMA " + t.schema + " CASCADE");
    }
    std::error_code ec;
    // The error code overload does not throw, so leftovers in the temporary folder do not change
    // the result.
    fs::remove_all(dir, ec);

    std::printf("%-11s %-18s %-14s %7s %9s %9s %8s %8s %8s %9s %8s\n", "backend", "endpoint", "hostile", "clients", "requests",
                "req/s", "p50 ms", "p99 ms", "max ms", "failures", "vs ping");
    double pingRate = 0;
    for (const auto& r : results) {
        // Each update row is set against the ping of the same backend under the same load: 250
        // req/s after a ping at 1000 prints 25%. Ping rows themselves show 100%.
        if (r.endpoint == "ping") pingRate = r.Rate();
        std::printf("%-11s %-18s %-14s %7d %9zu %9.0f %8.2f %8.2f %8.1f %9zu %7.0f%%\n", r.backend.c_str(), r.endpoint.c_str(),
                    r.hostile.c_str(), clients, r.requests, r.Rate(), r.p50, r.p99, r.max, r.failures,
                    pingRate > 0 ? 100.0 * r.Rate() / pingRate : 0.0);
        // One failed request is enough for exit code 1, in the runs with held connections too, as
        // is a run without a single measured request.
        if (r.failures > 0 || r.requests == 0) rc = 1;
    }
    return rc;
}
