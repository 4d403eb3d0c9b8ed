#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What one server accepts from its clients. Tests shorten the times.
struct HttpLimits {
    int ioThreads = 2;              // threads doing socket I/O and parsing
    int maxConnections = 10000;     // open at once; a new one beyond is closed unanswered
    int requestTimeoutMs = 10000;   // the whole request, headers and body, from its first byte
    int idleTimeoutMs = 30000;      // a keep-alive connection waiting for its next request
    int writeTimeoutMs = 30000;     // the answer making no progress for this long ends the connection
    size_t maxHeaderBytes = 16 * 1024;    // request line and header fields; beyond: 431
    size_t maxBodyBytes = 1024 * 1024;    // beyond: 413
    int stopGraceMs = 3000;         // Stop() lets requests in progress finish for this long
};

// An asynchronous HTTP/1.1 server: a few I/O threads read and write every connection, handlers
// run on a separate pool (they may block on the database). Requests on one connection are
// answered in order. Malformed requests (conflicting lengths, bad framing) get 400 and the
// connection is closed.
class HttpServer {
public:
    using Params = std::multimap<std::string, std::string>;

    struct Request {
        std::string method;
        std::string path;                  // percent-decoded, without the query
        Params params;                     // the query's fields, decoded
        std::vector<std::string> matches;  // the route pattern's groups; [0] is the whole path
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;

        bool HasHeader(const std::string& name) const;
        // The first value of a header field (names are case-insensitive); empty when absent.
        std::string Header(const std::string& name) const;
    };

    struct Response {
        int status = 200;
        std::string contentType;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool close = false;  // close the connection after this answer
        // A file answer: `length` bytes of `file` from `offset` instead of `body`.
        struct FilePart {
            std::filesystem::path file;
            uint64_t offset = 0, length = 0;
        };
        std::optional<FilePart> filePart;

        void SetContent(std::string text, std::string type) {
            body = std::move(text);
            contentType = std::move(type);
        }
        void SetHeader(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }
    };

    using Handler = std::function<void(const Request&, Response&)>;

    HttpServer(HttpLimits limits, int handlerThreads);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes are set before Listen(). A pattern with a group, "(", is a regular expression over
    // the whole path; any other is the exact path.
    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);
    // Called with the request when a handler throws; answers 500 with what it sets.
    void SetExceptionHandler(std::function<void(const Request&, Response&, const std::string& what)> handler);

    // Binds and starts serving. Port 0 picks a free port. `reusePort` lets several processes
    // share the port (the kernel spreads new connections among them).
    bool Listen(const std::string& host, int port, bool reusePort, std::string& error);
    int Port() const;
    // Stops accepting, closes idle connections, lets requests in progress finish (at most
    // stopGraceMs), then closes the rest. Safe to call twice.
    void Stop();
    // Connections open now (tests and the benchmark).
    int OpenConnections() const;

    // Splits "a=1&b=%20x" into decoded fields ('+' is a space).
    static void ParseForm(const std::string& text, Params& into);
    static std::string Decode(const std::string& text, bool plusIsSpace);

    // Reads `bytes` as the requests of one connection, with the same limits, checks and routes
    // as a live one, runs each handler inline and returns what the connection would send (a file
    // answer's header only). Stops where a connection would close or wait. For the fuzz target.
    std::string Replay(std::string_view bytes) const;

private:
    struct Impl;
    class Connection;
    std::unique_ptr<Impl> m_Impl;
};
