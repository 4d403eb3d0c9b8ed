// nightmark-server: the game server, or with "admin" the operator's commands.
#include "Admin.h"
#include "GameServer.h"
#include "ServerLog.h"
#include "cli/Cli.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {
// A variable that is set but empty counts as unset. With neither variable the folder is relative
// to the working directory.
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
        // Read again because setrlimit may be refused: the cap below must rest on the limit in
        // force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    // Unlimited has to leave here: on Linux RLIM_INFINITY turns into -1 as an int64_t, so the cap
    // would drop to 16.
    if (limit.rlim_cur == RLIM_INFINITY) return;
    auto room = static_cast<int64_t>(limit.rlim_cur) - 128;  // database, files, the listener
    // A limit of 1024 leaves room for 896, so a cap of 1000 becomes 896 and one of 500 stays; a
    // limit of 100 gives -28 and the cap 16.
    if (room < options.http.maxConnections) options.http.maxConnections = static_cast<int>(std::max<int64_t>(16, room));
}

// A key file's first line; empty when it cannot be read.
std::string ReadKey(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    if (!in.good() && !in.eof()) key.clear();
    return key;
}
}  // namespace

// Runs in a fixed order: parse, hand over to the admin commands if named, check address and keys,
// then start the server and sleep until a stop signal. Bad usage returns before a server object
// exists.
int main(int argc, char** argv) {
    GameServerOptions options;
    // Defaults go in before the options are declared, since capture_default_str copies the current
    // value into the help text.
    options.port = 8080;
    options.dataDir = DefaultDataDir();
    CLI::App app("The Nightmark game server, or with `admin` the operator's commands.", "nightmark-server");
    cli::Setup(app);
    std::string listen, storeKeyFile, callbackKeyFile;
    app.add_option("--listen", listen, "Address and port to listen on (default: 127.0.0.1:8080)")->type_name("ADDR:PORT");
    app.add_option("--db", options.dbUrl, "sqlite:PATH or postgresql://... (default: SQLite in the data folder)")->type_name("URL");
    app.add_option("--content-root", options.contentRoot, "The content to serve, e.g. /usr/share/nightmark/content (default: none)")
        ->type_name("DIR");
    app.add_option("--web-root", options.webRoot, "The web client's folder to serve")->type_name("DIR");
    app.add_option("--data-dir", options.dataDir, "Token secret, analytics log, default database")->type_name("DIR")->capture_default_str();
    app.add_option("--threads", options.threads, "Handler threads")->type_name("N")->capture_default_str()->check(CLI::PositiveNumber);
    app.add_option("--db-connections", options.dbConnections, "PostgreSQL connections held")
        ->type_name("N")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--bundle-version", options.defaultBundleVersion, "Content version a fresh server record names")
        ->type_name("N")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--io-threads", options.http.ioThreads, "Socket I/O threads")
        ->type_name("N")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-connections", options.http.maxConnections, "Connections open at once")
        ->type_name("N")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_flag("--reuse-port", options.reusePort, "Share the port with other server processes (SO_REUSEPORT)");
    app.add_option("--store-key-file", storeKeyFile, "The key that checks store receipts")->type_name("PATH");
    app.add_option("--callback-key-file", callbackKeyFile, "The key that checks ad reward callbacks")->type_name("PATH");
    app.add_option("--economy-tables", options.economyTables, "Without a content root: content tables to judge updates by")
        ->type_name("DIR");
    // The operator's commands keep their own words (nightmark-server admin help).
    CLI::App* admin = app.add_subcommand("admin", "The operator's commands on the server's database (admin help lists them)");
    // Words after `admin` are left unparsed in remaining(); dropping the help flag lets -h and
    // --help through as well, to be answered below.
    admin->prefix_command();
    admin->set_help_flag();
    if (std::optional<int> exit = cli::Parse(app, argc, argv)) return *exit;
    if (admin->parsed()) {
        std::vector<std::string> rest = admin->remaining();
        // Help that was asked for goes to stdout with exit code 0; a bare `admin` is a usage error
        // and prints the same text on stderr.
        if (rest.empty() || rest[0] == "help" || rest[0] == "--help" || rest[0] == "-h") {
            Admin::Usage(rest.empty() ? std::cerr : std::cout);
            return rest.empty() ? cli::kBAD_USAGE : 0;
        }
        return Admin::Run(rest, std::cout, std::cerr);
    }
    if (!listen.empty()) {
        // Split at the last colon, so the address may hold colons itself: [::1]:8080 gives the
        // host [::1] and port 8080.
        auto colon = listen.rfind(':');
        int port = -1;
        if (colon != std::string::npos) {
            // The end check refuses trailing text such as 80x, and -1 stands for every way to
            // fail. Port 0 passes; the start message takes its number from server.Port(), not from
            // this option.
            auto [end, ec] = std::from_chars(listen.data() + colon + 1, listen.data() + listen.size(), port);
            if (ec != std::errc() || end != listen.data() + listen.size() || port < 0 || port > 65535) port = -1;
        }
        if (port < 0) return cli::UsageError(app, "--listen takes ADDR:PORT");
        options.host = listen.substr(0, colon);
        options.port = port;
    }
    // A key file that is named but yields no key stops the start; one that is not named leaves its
    // key as it was.
    for (auto [file, key] : {std::pair{&storeKeyFile, &options.storeKey}, std::pair{&callbackKeyFile, &options.callbackKey}}) {
        if (file->empty()) continue;
        *key = ReadKey(*file);
        if (key->empty()) return cli::UsageError(app, "cannot read a key from " + *file);
    }
    // Needs the parsed connection cap and must come before the server is built from these options.
    RaiseDescriptorLimit(options);
    // Every thread inherits the blocked signals; the main thread alone waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the server is built: a thread takes its mask at creation, and one with
    // SIGTERM unblocked would let the signal end the process without server.Stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    GameServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "nightmark-server: " << error << "\n";
        return cli::kFAILED;
    }
    // std::endl flushes, so a reader on a pipe sees the line while the process waits.
    std::cout << "listening on " << options.host << ":" << server.Port() << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
