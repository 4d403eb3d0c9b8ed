// nightmark-server: the game server, or with "admin" the operator's commands.
#include "Admin.h"
#include "GameServer.h"
#include "ServerLog.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>
#include <pthread.h>
#include <sys/resource.h>
#include <vector>

namespace {
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/nightmark/server";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/nightmark/server";
    return "nightmark-data";
}

// Every connection is a descriptor: take the hard limit, and keep the connection cap below it.
void RaiseDescriptorLimit(GameServerOptions& options) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY) return;
    auto room = static_cast<int64_t>(limit.rlim_cur) - 128;  // database, files, the listener
    if (room < options.http.maxConnections) options.http.maxConnections = static_cast<int>(std::max<int64_t>(16, room));
}

void Usage() {
    std::cerr << "nightmark-server [--listen ADDR:PORT] [--db sqlite:PATH|postgresql://…] [--content-root DIR] [--web-root DIR]\n"
                 "                 [--data-dir DIR] [--threads N] [--db-connections N] [--bundle-version N]\n"
                 "                 [--io-threads N] [--max-connections N] [--reuse-port]\n"
                 "                 [--store-key-file PATH] [--callback-key-file PATH] [--economy-tables DIR]\n"
                 "nightmark-server admin …   (nightmark-server admin help)\n";
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "admin") {
        std::vector<std::string> rest(args.begin() + 1, args.end());
        if (rest.empty() || rest[0] == "help") {
            Admin::Usage(std::cout);
            return rest.empty() ? 2 : 0;
        }
        return Admin::Run(rest, std::cout, std::cerr);
    }
    GameServerOptions options;
    options.port = 8080;
    options.dataDir = DefaultDataDir();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        }
        if (a == "--reuse-port") {
            options.reusePort = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            Usage();
            return 2;
        }
        const std::string& v = args[++i];
        if (a == "--listen") {
            auto colon = v.rfind(':');
            if (colon == std::string::npos) {
                std::cerr << "--listen takes ADDR:PORT\n";
                return 2;
            }
            options.host = v.substr(0, colon);
            options.port = std::atoi(v.c_str() + colon + 1);
        } else if (a == "--db") {
            options.dbUrl = v;
        } else if (a == "--content-root") {
            options.contentRoot = v;
        } else if (a == "--web-root") {
            options.webRoot = v;
        } else if (a == "--data-dir") {
            options.dataDir = v;
        } else if (a == "--db-connections") {
            options.dbConnections = std::atoi(v.c_str());
        } else if (a == "--threads") {
            options.threads = std::atoi(v.c_str());
        } else if (a == "--io-threads") {
            options.http.ioThreads = std::atoi(v.c_str());
        } else if (a == "--max-connections") {
            options.http.maxConnections = std::atoi(v.c_str());
        } else if (a == "--economy-tables") {
            options.economyTables = v;
        } else if (a == "--store-key-file" || a == "--callback-key-file") {
            std::ifstream in(v, std::ios::binary);
            std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
            if (!in.good() && !in.eof()) key.clear();
            if (key.empty()) {
                std::cerr << a << ": cannot read a key from " << v << "\n";
                return 2;
            }
            (a == "--store-key-file" ? options.storeKey : options.callbackKey) = key;
        } else if (a == "--bundle-version") {
            options.defaultBundleVersion = std::atoi(v.c_str());
        } else {
            Usage();
            return 2;
        }
    }
    RaiseDescriptorLimit(options);
    // Every thread inherits the blocked signals; the main thread alone waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    GameServer server(options);
    std::string error;
    if (!server.Start(&error)) return 1;
    std::cout << "listening on " << options.host << ":" << server.Port() << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
