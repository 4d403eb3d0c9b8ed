/*
 * Serves HTTP/1.0 and 1.1 over Boost.Asio and Beast, with I/O threads moving bytes and a separate
 * pool running the handlers. Accept() gives each socket a Connection on its own strand, which
 * loops through waiting, reading the header, checking it, reading the body, running the handler
 * and writing the answer, until it closes. Replay() takes bytes through the same checks, routing
 * and handlers without a socket. Routes are read without a lock, so they must be registered before
 * Listen(). Stop() joins both sets of threads and so must be called from outside them.
 */
#include "HttpServer.h"

#include "ServerLog.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using SteadyClock = std::chrono::steady_clock;

namespace {
constexpr size_t kREAD_CHUNK = 16 * 1024;
constexpr int kLINGER_MS = 500;  // reading what a refused client still sends, so it sees the answer

// An answer body streaming `length` bytes of an open file from `offset`.
struct FileRangeBody {
    // The file is open before the message is written, and the caller keeps `length` in step with
    // the Content-Length it sends.
    struct value_type {
        beast::file file;
        uint64_t offset = 0, length = 0;
    };
    static uint64_t size(const value_type& v) { return v.length; }

    // Beast calls init() once and then get() for each piece. The writer refers to the message's
    // body, so the message must outlive the serializer.
    class writer {
    public:
        using const_buffers_type = asio::const_buffer;
        template <bool isRequest, class Fields>
        writer(http::header<isRequest, Fields>&, value_type& body) : m_Body(body) {}
        void init(error_code& ec) {
            m_Remain = m_Body.length;
            m_Body.file.seek(m_Body.offset, ec);
        }
        // Returns the next piece and whether more follow. A length of 100000 gives 65536 bytes
        // with true, then 34464 with false; a length of 0 gives none at once. The buffer is
        // reused, so a piece is valid only until the next call.
        boost::optional<std::pair<const_buffers_type, bool>> get(error_code& ec) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof m_Buffer, m_Remain));
            ec = {};
            if (n == 0) return boost::none;
            size_t got = m_Body.file.read(m_Buffer, n, ec);
            if (ec) return boost::none;
            if (got == 0) {  // the file shrank under us
                // The header has already promised the full length, so a short file can only end in
                // an error, which makes the connection close instead of sending a body that looks
                // complete.
                ec = asio::error::eof;
                return boost::none;
            }
            m_Remain -= got;
            return std::make_pair(const_buffers_type(m_Buffer, got), m_Remain > 0);
        }

    private:
        value_type& m_Body;
        uint64_t m_Remain = 0;
        char m_Buffer[64 * 1024];
    };
};

// Error categories are single objects compared by address, so any Beast HTTP error serves to
// obtain theirs.
bool IsHttpError(const error_code& ec) { return &ec.category() == &http::make_error_code(http::error::bad_method).category(); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '(' is what makes a route a regular expression. A pattern without one is compared literally,
// so its dots or stars have no special meaning.
bool HasRegexGroup(const std::string& pattern) { return pattern.find('(') != std::string::npos; }

// `why` is inserted without escaping, so it must be plain text without quotes, backslashes or
// control characters.
std::string RefusalBody(const char* why) { return std::string("{\"error\":\"") + why + "\"}"; }

// The version goes in first because keep_alive() depends on it: closing has to be stated in
// HTTP/1.1, staying open in 1.0. set() replaces a field of the same name, so contentType wins over
// a Content-Type among the headers.
template <class Message, class Response>
void FillAnswer(Message& m, const Response& res, unsigned version, bool close) {
    m.version(version);
    m.result(static_cast<unsigned>(res.status));
    for (const auto& [name, value] : res.headers) m.set(name, value);
    if (!res.contentType.empty()) m.set(http::field::content_type, res.contentType);
    m.keep_alive(!close);
}
}  // namespace

// State shared by the acceptor, the connections and the handler pool. Members are destroyed in
// reverse order: the pool goes first, then what is tied to `ioc`, then `ioc` itself, and the
// connection table and mutex after it.
struct HttpServer::Impl {
    struct Routes {
        std::unordered_map<std::string, Handler> exact;
        std::vector<std::pair<std::regex, Handler>> patterns;
    };

    HttpLimits limits;
    Routes get, post;
    std::function<void(const Request&, Response&, const std::string&)> onException;

    std::atomic<bool> stopping{false};
    // Counts Connection objects from construction to destruction. Accept() compares it with the
    // limit and Stop() waits for it to reach zero.
    std::atomic<int> open{0};
    std::mutex mutex;  // guards connections and running
    std::condition_variable drained;
    // Weak references, so the table doesn't keep a connection alive; each one removes its own
    // entry when destroyed.
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
    bool running = false;
    int port = 0;

    // Declared after what connections use, so queued handlers holding connections go first.
    asio::io_context ioc;
    // Keeps the I/O threads running while handlers are out on the pool with nothing else pending.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptRetry;
    std::vector<std::thread> ioThreads;
    asio::thread_pool pool;

    Impl(HttpLimits l, int handlerThreads) : limits(l), pool(static_cast<size_t>(std::max(1, handlerThreads))) {}

    void Accept();
    // The handler and groups for a request, or null.
    const Handler* Find(const std::string& method, const std::string& path, std::vector<std::string>& matches) const;

    // The rules we add on top of Beast's parser, shared by the connections and Replay().
    struct Refusal {
        int status;
        const char* why;
    };
    using Parser = http::request_parser<http::string_body>;
    void Configure(Parser& parser) const;
    // After the header: a request we will not read on.
    static std::optional<Refusal> CheckHeader(const Parser& parser);
    // A read that failed: the answer to give, or none when nobody waits for one.
    static std::optional<Refusal> ReadFailure(const error_code& ec);
    // The handler's view of a complete message; a refusal for a target we cannot route.
    static std::optional<Refusal> MakeRequest(http::request<http::string_body>& message, Request& request);
    // Runs the request's handler; 404 without one, 500 through onException when it throws.
    Response Run(const Handler* handler, const Request& request) const;
};

// One client's connection. Its callbacks run on the socket's strand, so its members need no lock.
// Each pending operation holds a shared_ptr to it, and when a path ends without starting another
// operation the last reference goes and the destructor unregisters it.
class HttpServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(Impl& server, tcp::socket socket) : m_Server(server), m_Stream(std::move(socket)) {
        m_Server.open++;
    }
    ~Connection() {
        std::lock_guard lock(m_Server.mutex);
        m_Server.connections.erase(this);
        m_Server.open--;
        m_Server.drained.notify_all();
    }

    // Separate from the constructor because weak_from_this() and shared_from_this() work only once
    // a shared_ptr owns the object.
    void Start() {
        {
            std::lock_guard lock(m_Server.mutex);
            m_Server.connections.emplace(this, weak_from_this());
        }
        asio::dispatch(m_Stream.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
    }

    // Stop(): an idle connection, or one still sending its headers, is closed now; one whose
    // request has its headers closes after the answer.
    void Shutdown() {
        asio::post(m_Stream.get_executor(), [self = shared_from_this()] {
            // The cancelled read completes with an error that leads to Close(). In the other
            // states nothing is cancelled: Answer() or WaitForRequest() sees `stopping` later and
            // ends the connection there.
            if (self->m_State == State::Idle || self->m_State == State::ReadingHeader) self->m_Stream.cancel();
        });
    }

private:
    enum class State { Idle, ReadingHeader, ReadingBody, Handling, Writing, Closing };

    // Start of each round. Only one request is worked on at a time, so pipelined requests are
    // answered in the order they came.
    void WaitForRequest() {
        m_State = State::Idle;
        if (m_Server.stopping) return Close();
        if (m_Buffer.size() > 0) return ReadHeader();  // the next pipelined request is already here
        // The idle limit covers only the wait for a first byte; ReadHeader() then replaces it with
        // the request's own deadline.
        m_Stream.expires_after(std::chrono::milliseconds(m_Server.limits.idleTimeoutMs));
        m_Stream.async_read_some(m_Buffer.prepare(kREAD_CHUNK), [self = shared_from_this()](error_code ec, size_t n) {
            self->m_Buffer.commit(n);
            if (ec) return self->Close();
            self->ReadHeader();
        });
    }

    void ReadHeader() {
        m_State = State::ReadingHeader;
        // A parser serves one message, so each request gets a new one. Bytes beyond that message
        // stay in m_Buffer for the next round.
        m_Parser.emplace();
        m_Server.Configure(*m_Parser);
        // One deadline for headers and body together, counted from the request's first byte.
        m_Stream.expires_at(SteadyClock::now() + std::chrono::milliseconds(m_Server.limits.requestTimeoutMs));
        http::async_read_header(m_Stream, m_Buffer, *m_Parser,
                                [self = shared_from_this()](error_code ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(error_code ec) {
        if (ec) return OnReadError(ec);
        m_State = State::ReadingBody;
        const auto& h = m_Parser->get();
        m_Version = h.version();
        // Checked before the body is read and before 100 Continue is sent, so a client that waits
        // for permission gets the refusal without sending its body.
        if (auto refusal = Impl::CheckHeader(*m_Parser)) return Refuse(refusal->status, refusal->why);
        if (m_Parser->is_done()) return Dispatch();
        if (beast::iequals(h[http::field::expect], "100-continue")) {
            // Static because the write finishes after this function has returned. The size leaves
            // out the terminating zero byte.
            static const char kCONTINUE[] = "HTTP/1.1 100 Continue\r\n\r\n";
            return asio::async_write(m_Stream, asio::buffer(kCONTINUE, sizeof kCONTINUE - 1),
                                     [self = shared_from_this()](error_code ec, size_t) {
                                         if (ec) return self->Close();
                                         self->ReadBody();
                                     });
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(m_Stream, m_Buffer, *m_Parser, [self = shared_from_this()](error_code ec, size_t) {
            if (ec) return self->OnReadError(ec);
            self->Dispatch();
        });
    }

    void OnReadError(const error_code& ec) {
        if (auto refusal = Impl::ReadFailure(ec)) return Refuse(refusal->status, refusal->why);
        Close();
    }

    // Turns the parsed message into a Request and runs its handler on the pool, so a handler that
    // blocks doesn't hold up an I/O thread. The result is posted back to the strand, since the
    // stream and the members may be touched only there.
    void Dispatch() {
        m_State = State::Handling;
        auto message = m_Parser->release();
        m_Parser.reset();
        bool keepAlive = message.keep_alive();
        auto request = std::make_shared<Request>();
        if (auto refusal = Impl::MakeRequest(message, *request)) return Refuse(refusal->status, refusal->why);
        // HEAD is GET without the body: the handler runs as for GET, the answer's body is dropped.
        m_Head = request->method == "HEAD";
        // The handler is a pointer into the route tables, another reason these must not change
        // while the server runs.
        const Handler* handler = m_Server.Find(m_Head ? "GET" : request->method, request->path, request->matches);

        asio::post(m_Server.pool, [self = shared_from_this(), request, handler, keepAlive] {
            Response res = self->m_Server.Run(handler, *request);
            asio::post(self->m_Stream.get_executor(), [self, res = std::move(res), keepAlive]() mutable {
                self->Answer(std::move(res), keepAlive);
            });
        });
    }

    template <class Message>
    void Fill(Message& m, const Response& res, bool close) {
        FillAnswer(m, res, m_Version, close);
    }

    // Sends a file range or a string body. The closing decision is taken first, so it still holds
    // when `res` is replaced below. A stop that begins later, during the write, is noticed by
    // WaitForRequest().
    void Answer(Response res, bool keepAlive) {
        bool close = res.close || !keepAlive || m_Server.stopping;
        if (res.filePart) {
            auto m = std::make_shared<http::response<FileRangeBody>>();
            error_code ec;
            m->body().file.open(res.filePart->file.c_str(), beast::file_mode::scan, ec);
            if (!ec) {
                m->body().offset = res.filePart->offset;
                m->body().length = res.filePart->length;
                Fill(*m, res, close);
                // Set from the range, not the file's size: offset 100 and length 50 send bytes 100
                // to 149 with a Content-Length of 50.
                m->content_length(res.filePart->length);
                if (m_Head) return Write(HeadOf(*m), close);
                return Write(m, close);
            }
            // The file could not be opened. The whole response is reset, so headers meant for the
            // file, such as its type, don't go out with the 404.
            res = Response{};
            res.status = 404;
        }
        auto m = std::make_shared<http::response<http::string_body>>();
        Fill(*m, res, close);
        m->body() = std::move(res.body);
        m->prepare_payload();
        if (m_Head) return Write(HeadOf(*m), close);
        Write(m, close);
    }

    // Copies the header after Content-Length has been set, so HEAD reports the length GET would
    // send while the body stays empty.
    template <class Message>
    static std::shared_ptr<http::response<http::empty_body>> HeadOf(const Message& m) {
        return std::make_shared<http::response<http::empty_body>>(static_cast<const http::response_header<>&>(m));
    }

    // Answers and closes: the request cannot be read on from here.
    void Refuse(int status, const char* why) {
        // Leaves ReadingHeader, so that a Shutdown() arriving now doesn't cancel the refusal.
        m_State = State::Handling;
        // May still be true from an earlier HEAD on this connection, which would drop the
        // refusal's body.
        m_Head = false;
        Response res;
        res.status = status;
        res.SetContent(RefusalBody(why), "application/json");
        res.close = true;
        Answer(std::move(res), false);
    }

    template <class Body>
    void Write(std::shared_ptr<http::response<Body>> message, bool close) {
        m_State = State::Writing;
        // The serializer refers to the message without owning it, so both are shared pointers that
        // WriteSome() carries along until the last piece is out.
        auto serializer = std::make_shared<http::response_serializer<Body>>(*message);
        WriteSome(message, serializer, close);
    }

    // Writes piece by piece so the write deadline counts from the last progress: a large file
    // to a slow phone is fine, a reader that stopped is not.
    template <class Body>
    void WriteSome(std::shared_ptr<http::response<Body>> message, std::shared_ptr<http::response_serializer<Body>> serializer,
                   bool close) {
        m_Stream.expires_after(std::chrono::milliseconds(m_Server.limits.writeTimeoutMs));
        http::async_write_some(m_Stream, *serializer, [self = shared_from_this(), message, serializer, close](error_code ec, size_t) {
            if (ec) return self->Close();
            if (!serializer->is_done()) return self->WriteSome(message, serializer, close);
            if (close) return self->Linger();
            self->WaitForRequest();
        });
    }

    // Half-closes, then reads and drops what the client still sends for a moment: closing with
    // unread data would reset the connection and could destroy the answer before it is read.
    void Linger() {
        m_State = State::Closing;
        error_code ec;
        m_Stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return Close();
        // Set once for the whole drain and not renewed by Drain(), so a client that keeps sending
        // can't hold the connection longer than this.
        m_Stream.expires_after(std::chrono::milliseconds(std::min(kLINGER_MS, m_Server.limits.requestTimeoutMs)));
        Drain();
    }

    // Emptying the buffer before each read keeps it from growing. The loop ends with an error: the
    // client closed its side, or the deadline passed.
    void Drain() {
        m_Buffer.clear();
        m_Stream.async_read_some(m_Buffer.prepare(kREAD_CHUNK), [self = shared_from_this()](error_code ec, size_t) {
            if (ec) return self->Close();
            self->Drain();
        });
    }

    // Starts no further operation, so the callback that called it lets go of the connection when
    // it returns.
    void Close() {
        m_State = State::Closing;
        error_code ec;
        m_Stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        m_Stream.close();
    }

    Impl& m_Server;
    beast::tcp_stream m_Stream;
    beast::flat_buffer m_Buffer;
    std::optional<http::request_parser<http::string_body>> m_Parser;
    State m_State = State::Idle;
    unsigned m_Version = 11;
    bool m_Head = false;
};

// Keeps one accept pending at a time, and each new socket gets its own strand. The callback runs
// on the acceptor's strand, as does the closing in Stop(), so the two never overlap.
void HttpServer::Impl::Accept() {
    acceptor->async_accept(asio::make_strand(ioc), [this](error_code ec, tcp::socket socket) {
        // The second test covers a callback that was already queued when Stop() closed the
        // acceptor.
        if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
        if (ec) {
            // Out of descriptors, typically: try again shortly instead of spinning.
            ServerLog::Warning("HttpServer", "accept failed: " + ec.message());
            acceptRetry->expires_after(std::chrono::milliseconds(50));
            acceptRetry->async_wait([this](error_code e) {
                if (!e) Accept();
            });
            return;
        }
        // At the limit, sockets are still accepted and dropped at once, so clients see a close
        // instead of waiting in the listen queue.
        if (!stopping && open.load() < limits.maxConnections) {
            error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Connection>(*this, std::move(socket))->Start();
        }  // else the socket closes here, unanswered
        Accept();
    });
}

// Exact routes win over patterns, and patterns are tried in the order they were registered.
// `matches` starts with the whole path: "/a/([0-9]+)" on "/a/7" gives "/a/7" and "7". Methods
// other than GET and POST find nothing and so end as 404; callers look HEAD up as GET.
const HttpServer::Handler* HttpServer::Impl::Find(const std::string& method, const std::string& path,
                                                  std::vector<std::string>& matches) const {
    const Routes* routes = method == "GET" ? &get : method == "POST" ? &post : nullptr;
    if (!routes) return nullptr;
    if (auto it = routes->exact.find(path); it != routes->exact.end()) {
        matches = {path};
        return &it->second;
    }
    for (const auto& [pattern, handler] : routes->patterns) {
        std::smatch m;
        if (std::regex_match(path, m, pattern)) {
            // Copied as strings, because the groups in `m` only point into `path`.
            matches.assign(m.begin(), m.end());
            return &handler;
        }
    }
    return nullptr;
}

void HttpServer::Impl::Configure(Parser& parser) const {
    // Beast takes a 32-bit header limit, so a larger setting is capped instead of wrapping to a
    // small number.
    parser.header_limit(static_cast<uint32_t>(std::min<size_t>(limits.maxHeaderBytes, UINT32_MAX)));
    parser.body_limit(limits.maxBodyBytes);
}

std::optional<HttpServer::Impl::Refusal> HttpServer::Impl::CheckHeader(const Parser& parser) {
    const auto& h = parser.get();
    // Beast writes the version as major times ten plus minor, so 11 is HTTP/1.1 and 10 is
    // HTTP/1.0.
    if (h.version() != 11 && h.version() != 10) return Refusal{505, "HTTP version not supported"};
    // A body framed two ways (or by a coding we cannot undo) is how requests get smuggled.
    if (h.count(http::field::transfer_encoding) > 0 && (h.count(http::field::content_length) > 0 || !parser.chunked()))
        return Refusal{400, "bad message framing"};
    // HTTP/1.1 requires Host, and two of them would leave the target host ambiguous; a 1.0 request
    // may come without it.
    if (h.version() == 11 && h.count(http::field::host) != 1) return Refusal{400, "one Host field is required"};
    return std::nullopt;
}

// The size limits are tested first because they are HTTP errors too and would otherwise end as a
// plain 400. Timeouts and socket errors belong to other categories and get no answer.
std::optional<HttpServer::Impl::Refusal> HttpServer::Impl::ReadFailure(const error_code& ec) {
    if (ec == http::error::header_limit) return Refusal{431, "request header too large"};
    if (ec == http::error::body_limit) return Refusal{413, "request body too large"};
    // A deadline, a peer gone, or a message cut short: nobody is waiting for an answer.
    if (ec == http::error::end_of_stream || ec == http::error::partial_message || !IsHttpError(ec)) return std::nullopt;
    return Refusal{400, "malformed request"};
}

// Moves the body out of the message, so `message` is not to be used as a whole afterwards. Targets
// that don't begin with a slash, such as "*" or a full URL, are refused.
std::optional<HttpServer::Impl::Refusal> HttpServer::Impl::MakeRequest(http::request<http::string_body>& message,
                                                                       Request& request) {
    request.method = std::string(message.method_string());
    std::string target(message.target());
    if (target.empty() || target[0] != '/') return Refusal{400, "bad request target"};
    auto q = target.find('?');
    // Split at '?' before decoding, so an encoded %3F stays part of the path. A plus sign is kept
    // here, while in the query it means a space.
    request.path = Decode(target.substr(0, q), false);
    if (q != std::string::npos) ParseForm(target.substr(q + 1), request.params);
    for (const auto& f : message) request.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    request.body = std::move(message.body());
    return std::nullopt;
}

// Blocks until the handler is done. A null handler leaves an empty 404.
HttpServer::Response HttpServer::Impl::Run(const Handler* handler, const Request& request) const {
    Response res;
    if (!handler) {
        res.status = 404;
        return res;
    }
    std::string what;
    try {
        (*handler)(request, res);
        return res;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown";
    }
    // Drops whatever the handler had filled in before it threw, so no half-built answer is sent.
    res = Response{};
    res.status = 500;
    // Sees status 500 and may fill in the body; the status is set again afterwards so it can't
    // change it. It runs outside the try block, so it must not throw.
    if (onException) onException(request, res, what);
    res.status = 500;
    return res;
}

// Answers a byte string as one connection would and returns everything that would be sent, going
// on through pipelined requests until one closes, fails or is incomplete. Deadlines and stopping
// play no part, and for a file range only the header is written.
std::string HttpServer::Replay(std::string_view bytes) const {
    const Impl& s = *m_Impl;
    std::string out;
    auto write = [&out](auto& message) {
        std::ostringstream text;
        text << message;
        out += text.str();
    };
    auto answer = [&](Response res, unsigned version, bool close, bool head) {
        if (res.filePart) {  // the file's bytes are Beast's business: what is checked is the header
            res.body.clear();
            res.SetHeader("Content-Length", std::to_string(res.filePart->length));
        }
        http::response<http::string_body> m;
        FillAnswer(m, res, version, close);
        m.body() = std::move(res.body);
        // Skipped for a file range, because it would recompute Content-Length from the emptied
        // body and overwrite the real one.
        if (!res.filePart) m.prepare_payload();
        if (head || res.filePart) {
            http::response<http::empty_body> h(static_cast<const http::response_header<>&>(m));
            write(h);
        } else {
            write(m);
        }
    };
    auto refuse = [&](const Impl::Refusal& r, unsigned version) {
        Response res;
        res.status = r.status;
        res.SetContent(RefusalBody(r.why), "application/json");
        answer(std::move(res), version, true, false);
    };
    while (!bytes.empty()) {
        Impl::Parser parser;
        s.Configure(parser);
        error_code ec;
        // Beast's parser stops after the header unless asked to go on: the header is checked first.
        auto feed = [&](bool header) {
            while (!bytes.empty() && (header ? !parser.is_header_done() : !parser.is_done())) {
                size_t used = parser.put(asio::buffer(bytes.data(), bytes.size()), ec);
                bytes.remove_prefix(used);
                // Incomplete input is not a failure; the callers tell it apart by asking the
                // parser whether it is done.
                if (ec == http::error::need_more) ec = {};
                if (ec || used == 0) return;  // nothing taken from all there is: it needs more
            }
        };
        feed(true);
        if (!ec && !parser.is_header_done()) break;  // the connection would wait for the rest
        if (ec) {
            // The version is not known before the header is complete, so the refusal is written as
            // HTTP/1.1.
            if (auto r = Impl::ReadFailure(ec)) refuse(*r, 11);
            break;
        }
        unsigned version = parser.get().version();
        if (auto r = Impl::CheckHeader(parser)) {
            refuse(*r, version);
            break;
        }
        if (!parser.is_done() && beast::iequals(parser.get()[http::field::expect], "100-continue"))
            out += "HTTP/1.1 100 Continue\r\n\r\n";
        feed(false);
        if (ec) {
            if (auto r = Impl::ReadFailure(ec)) refuse(*r, version);
            break;
        }
        // The body is incomplete: a connection would go on waiting, so no answer is added, though
        // a 100 Continue may already be in the output.
        if (!parser.is_done()) break;
        auto message = parser.release();
        bool keepAlive = message.keep_alive();
        Request request;
        if (auto r = Impl::MakeRequest(message, request)) {
            refuse(*r, version);
            break;
        }
        bool head = request.method == "HEAD";
        const Handler* handler = s.Find(head ? "GET" : request.method, request.path, request.matches);
        Response res = s.Run(handler, request);
        bool close = res.close || !keepAlive;
        answer(std::move(res), version, close, head);
        if (close) break;
    }
    return out;
}

bool HttpServer::Request::HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return beast::iequals(h.first, name); });
}

// Names are compared without regard to case, and the first match wins. An absent field and an
// empty one both give an empty string; HasHeader() tells them apart.
std::string HttpServer::Request::Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (beast::iequals(k, name)) return v;
    return {};
}

HttpServer::HttpServer(HttpLimits limits, int handlerThreads) : m_Impl(std::make_unique<Impl>(limits, handlerThreads)) {}

HttpServer::~HttpServer() { Stop(); }

// Registering a literal path again replaces its handler; a pattern registered again is added
// behind the first, which keeps winning.
void HttpServer::Get(const std::string& pattern, Handler handler) {
    if (HasRegexGroup(pattern)) m_Impl->get.patterns.emplace_back(std::regex(pattern), std::move(handler));
    else m_Impl->get.exact[pattern] = std::move(handler);
}

void HttpServer::Post(const std::string& pattern, Handler handler) {
    if (HasRegexGroup(pattern)) m_Impl->post.patterns.emplace_back(std::regex(pattern), std::move(handler));
    else m_Impl->post.exact[pattern] = std::move(handler);
}

void HttpServer::SetExceptionHandler(std::function<void(const Request&, Response&, const std::string&)> handler) {
    m_Impl->onException = std::move(handler);
}

// Binds the first address the host resolves to and starts the I/O threads. On failure `error` is
// filled, the acceptor is dropped and `running` stays false, so a later Stop() returns at once.
bool HttpServer::Listen(const std::string& host, int port, bool reusePort, std::string& error) {
    Impl& s = *m_Impl;
    error_code ec;
    tcp::resolver resolver(s.ioc);
    auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
        error = "cannot resolve " + host + ": " + ec.message();
        return false;
    }
    tcp::endpoint endpoint = found.begin()->endpoint();
    s.acceptor.emplace(asio::make_strand(s.ioc));
    s.acceptRetry.emplace(s.acceptor->get_executor());
    s.acceptor->open(endpoint.protocol(), ec);
    // Both reuse options must be set before bind() to have an effect on it. Each step runs only if
    // `ec` is still clear, so the first failure is the one reported.
    if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec && reusePort) {
        int yes = 1;
        if (setsockopt(s.acceptor->native_handle(), SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0)
            ec = error_code(errno, boost::system::system_category());
    }
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot bind " + host + ":" + std::to_string(port) + ": " + ec.message();
        s.acceptor.reset();
        return false;
    }
    // Asked back from the socket, because port 0 lets the system choose one.
    s.port = s.acceptor->local_endpoint().port();
    {
        std::lock_guard lock(s.mutex);
        s.running = true;
    }
    // The guard and the first accept are in place before any thread calls run(), which would
    // return at once with nothing to do.
    s.work.emplace(s.ioc.get_executor());
    s.Accept();
    for (int i = 0; i < std::max(1, s.limits.ioThreads); ++i) s.ioThreads.emplace_back([&s] { s.ioc.run(); });
    return true;
}

int HttpServer::Port() const { return m_Impl->port; }

int HttpServer::OpenConnections() const { return m_Impl->open.load(); }

// Closes the acceptor, tells the connections, waits up to the grace period, then ends the threads.
// A second call, such as the destructor's, does nothing. `stopping` stays set, so the object can't
// serve again.
void HttpServer::Stop() {
    Impl& s = *m_Impl;
    {
        std::lock_guard lock(s.mutex);
        if (!s.running) return;
        s.running = false;
    }
    s.stopping = true;
    // Closed before anything else, so new connections are refused rather than left queued.
    std::promise<void> closed;
    asio::post(s.acceptor->get_executor(), [&s, &closed] {
        error_code ec;
        s.acceptor->close(ec);
        s.acceptRetry->cancel();
        closed.set_value();
    });
    // The wait relies on the I/O threads still running. Since connections are created on the same
    // strand, none can appear after it, and the list taken next is complete.
    closed.get_future().wait();
    std::vector<std::shared_ptr<Connection>> live;
    {
        std::lock_guard lock(s.mutex);
        for (auto& [raw, weak] : s.connections)
            if (auto c = weak.lock()) live.push_back(std::move(c));
    }
    for (auto& c : live) c->Shutdown();
    live.clear();  // outside the lock: the last reference closes the connection, which takes it
    std::unique_lock lock(s.mutex);
    // Connections that finish wake this through `drained`. When the grace period ends first, the
    // remaining ones are abandoned as the I/O context stops.
    s.drained.wait_for(lock, std::chrono::milliseconds(std::max(0, s.limits.stopGraceMs)), [&s] { return s.open.load() == 0; });
    lock.unlock();
    s.work.reset();
    s.ioc.stop();
    for (auto& t : s.ioThreads) t.join();
    s.ioThreads.clear();
    s.pool.stop();
    // Tasks still queued are dropped, but a handler already running is waited for, so a blocked
    // one delays the return beyond the grace period.
    s.pool.join();
}

// Turns %XX into one byte and leaves a malformed or cut-off escape as it stands: "100%" and "%4G"
// come out unchanged. "a%20b+c" gives "a b c" when plusIsSpace is set and "a b+c" otherwise.
std::string HttpServer::Decode(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

// Adds the pairs of a query or form to what `into` already holds. "a=1&&b" gives a with "1" and b
// with an empty value; the empty piece is skipped, as is a pair with an empty key.
void HttpServer::ParseForm(const std::string& text, Params& into) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            std::string pair = text.substr(start, end - start);
            auto eq = pair.find('=');
            // Decoded after splitting, so an encoded & or = stays part of the key or value. Only
            // the first '=' separates: "a=b=c" has the value "b=c".
            std::string key = Decode(pair.substr(0, eq), true);
            std::string value = eq == std::string::npos ? std::string() : Decode(pair.substr(eq + 1), true);
            if (!key.empty()) into.emplace(std::move(key), std::move(value));
        }
        // After the last piece this is one past the text's size, which ends the loop.
        start = end + 1;
    }
}
