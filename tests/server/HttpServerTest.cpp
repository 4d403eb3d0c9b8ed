// The HTTP layer on its own, spoken to byte by byte: framing, limits, deadlines, stopping.
#include "HttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// One TCP connection to the server, for writing exactly the bytes a test wants.
class RawClient {
public:
    // A failed connect leaves m_Fd at -1, which Connected(), Send() and Read() all test, so a
    // refused connection is an ordinary result here and not an error.
    explicit RawClient(int port) {
        m_Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(m_Fd);
            m_Fd = -1;
        }
    }
    // Closing the socket is also how a test gives a connection slot back to the server, as
    // held.pop_back() does in the cap test.
    ~RawClient() {
        if (m_Fd >= 0) close(m_Fd);
    }
    bool Connected() const { return m_Fd >= 0; }
    // True only if the kernel took every byte in one call, which doesn't mean the server has read
    // them. MSG_NOSIGNAL makes a write to a closed connection return an error; without it SIGPIPE
    // would end the test process.
    bool Send(const std::string& bytes) {
        return m_Fd >= 0 && ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What arrives within `limit`; stops early when the server closes (`Closed()` then tells)
    // or, given `until`, once that text has arrived.
    std::string Read(std::chrono::milliseconds limit, const std::string& until = {}) {
        std::string got;
        // The end is fixed once on entry, so bytes that keep trickling in can't stretch the wait
        // beyond `limit`.
        auto end = Clock::now() + limit;
        while (m_Fd >= 0 && !m_Closed) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{m_Fd, POLLIN, 0};
            // A timeout ends the read with what has arrived so far and leaves m_Closed false.
            if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buffer[8192];
            ssize_t n = ::recv(m_Fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed, and later reads then return empty at once.
            if (n <= 0) m_Closed = true;
            else got.append(buffer, static_cast<size_t>(n));
            // The search runs over everything gathered, so a text split across two recv calls is
            // still found. Bytes that came in behind it are returned too.
            if (!until.empty() && got.find(until) != std::string::npos) break;
        }
        return got;
    }
    bool Closed() const { return m_Closed; }

private:
    int m_Fd = -1;
    // Set only inside Read(), so a test has to read before Closed() can tell it anything.
    bool m_Closed = false;
};

// The tests below have numbers that lean on these: 250 ms as the floor for the 300 ms request
// deadline, a body of exactly 4096 bytes, eight held connections. Change them together.
HttpLimits ShortLimits() {
    HttpLimits l;
    l.ioThreads = 2;
    l.requestTimeoutMs = 300;
    l.idleTimeoutMs = 400;
    l.writeTimeoutMs = 1000;
    l.maxHeaderBytes = 1024;
    l.maxBodyBytes = 4096;
    l.maxConnections = 8;
    l.stopGraceMs = 2000;
    return l;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after the start of a match, so overlapping matches count
    // too: "aa" is found twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A server whose /echo answers the query field "n" (after "sleep" ms) and the body's size.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override { Start(ShortLimits()); }
    void Start(HttpLimits limits) {
        m_Server = std::make_unique<HttpServer>(limits, 4);
        auto echo = [this](const HttpServer::Request& req, HttpServer::Response& res) {
            // Counted on entry, before any sleep, so a test can see that a request is in progress,
            // and a count of zero proves that no request reached the handler.
            m_Handled++;
            auto sleep = req.params.find("sleep");
            if (sleep != req.params.end()) std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(sleep->second)));
            auto n = req.params.find("n");
            // A POST to /echo?n=2 with the body "hello" answers "n=2 body=5"; the tests recognise
            // each answer by this text.
            res.SetContent("n=" + (n == req.params.end() ? std::string() : n->second) + " body=" + std::to_string(req.body.size()),
                           "text/plain");
        };
        m_Server->Get("/echo", echo);
        m_Server->Post("/echo", echo);
        std::string error;
        // Port 0 lets the system pick a free port, which Port() reports afterwards.
        ASSERT_TRUE(m_Server->Listen("127.0.0.1", 0, false, error)) << error;
    }
    // Polls for up to 200 x 10 ms = 2 s. A client's connect() can succeed before the server has
    // counted the connection, and a close is noticed late as well, so tests that depend on the
    // count must wait for it here.
    bool WaitForConnections(int n) {
        for (int i = 0; i < 200 && m_Server->OpenConnections() != n; ++i) std::this_thread::sleep_for(10ms);
        return m_Server->OpenConnections() == n;
    }
    int Port() const { return m_Server->Port(); }

    // Handlers run on the server's threads, hence the atomic. It is declared before m_Server so
    // that it is destroyed after it and outlives the handlers that use it.
    std::atomic<int> m_Handled{0};
    std::unique_ptr<HttpServer> m_Server;
};

}  // namespace

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
    RawClient c(Port());
    // The first takes longest, so answers in order of completion would come out wrong.
    ASSERT_TRUE(c.Send("GET /echo?n=1&sleep=120 HTTP/1.1\r\nHost: x\r\n\r\n"
                       "HEAD /echo?n=head HTTP/1.1\r\nHost: x\r\n\r\n"
                       "POST /echo?n=2&sleep=40 HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
                       "POST /echo?n=3 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
                       "GET /echo?n=4 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    // The last request asks for close, so this returns when the server hangs up and not after the
    // full 3 s.
    std::string got = c.Read(3s);
    EXPECT_TRUE(c.Closed());
    EXPECT_EQ(Count(got, "HTTP/1.1 200 OK"), 5u) << got;
    EXPECT_EQ(got.find("n=head"), std::string::npos) << "HEAD answered with a body";
    // "n=head body=0" is 13 characters, while the other answers here, such as "n=1 body=0", have
    // 10, so only the HEAD answer can match.
    EXPECT_EQ(Count(got, "Content-Length: 13"), 1u) << got;  // HEAD tells the length GET would have
    auto one = got.find("n=1 body=0"), two = got.find("n=2 body=5"), three = got.find("n=3 body=3"), four = got.find("n=4 body=0");
    ASSERT_NE(four, std::string::npos) << got;
    // npos is the largest value, so with `four` known to be found, the strict chain also fails if
    // any earlier answer is missing.
    EXPECT_TRUE(one < two && two < three && three < four) << got;
}

TEST_F(HttpServerTest, ReplayAnswersBytesAsAConnectionWould) {
    // The same kinds of request as over a socket, handed to the server as one string. The HTTP/1.0
    // request near the end must stop the replay, so the one after it goes unanswered.
    std::string got = m_Server->Replay("GET /echo?n=1 HTTP/1.1\r\nHost: x\r\n\r\n"
                                       "HEAD /echo?n=head HTTP/1.1\r\nHost: x\r\n\r\n"
                                       "POST /echo?n=2 HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\nhello"
                                       "POST /echo?n=3 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
                                       "GET /nowhere HTTP/1.0\r\n\r\n"
                                       "GET /echo?n=never HTTP/1.1\r\nHost: x\r\n\r\n");
    // One GET, one HEAD and two POSTs; the interim 100 and the closing 404 have status lines of
    // their own and aren't counted here.
    EXPECT_EQ(Count(got, "HTTP/1.1 200 OK"), 4u) << got;
    EXPECT_EQ(Count(got, "HTTP/1.1 100 Continue"), 1u) << got;
    EXPECT_EQ(got.find("n=head"), std::string::npos) << got;
    auto one = got.find("n=1 body=0"), two = got.find("n=2 body=5"), three = got.find("n=3 body=3"), gone = got.find("HTTP/1.0 404");
    ASSERT_NE(gone, std::string::npos) << got;
    EXPECT_TRUE(one < two && two < three && three < gone) << got;
    EXPECT_EQ(got.find("n=never"), std::string::npos) << "HTTP/1.0 without keep-alive closes";
    // A request cut short is waited for, not answered.
    EXPECT_EQ(m_Server->Replay("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhel"), "");
    // Here the blank line that ends the headers is missing, where the call above lacks two bytes
    // of the body.
    EXPECT_EQ(m_Server->Replay("GET /echo HTTP/1.1\r\nHost: x\r\n"), "");
}

TEST_F(HttpServerTest, BadFramingIsRefusedWith400AndTheConnectionClosed) {
    const std::string kPOST = "POST /echo HTTP/1.1\r\nHost: x\r\n";
    struct Case {
        const char* what;
        std::string request;
    };
    // Most of these leave it unclear where the body ends. With lengths 5 and 6 for "hello!", for
    // instance, the "!" is either body or the start of the next request, so the server must refuse
    // and not choose.
    const Case cases[] = {
        {"conflicting lengths", kPOST + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!"},
        {"conflicting list", kPOST + "Content-Length: 5, 6\r\n\r\nhello!"},
        {"length and chunked", kPOST + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"chunked and length", kPOST + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n"},
        {"coding not chunked", kPOST + "Transfer-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello"},
        {"coding alone", kPOST + "Transfer-Encoding: gzip\r\n\r\nhello"},
        {"length not a number", kPOST + "Content-Length: abc\r\n\r\n"},
        {"negative length", kPOST + "Content-Length: -1\r\n\r\n"},
        {"two numbers", kPOST + "Content-Length: 1 2\r\n\r\n"},
        {"length overflows", kPOST + "Content-Length: 99999999999999999999999\r\n\r\n"},
        {"bad chunk size", kPOST + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"},
        {"no Host", "GET /echo HTTP/1.1\r\n\r\n"},
        {"two Hosts", "GET /echo HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n"},
        {"space before colon", "GET /echo HTTP/1.1\r\nHost : x\r\n\r\n"},
        {"bad request line", "GET /echo HTTP/1.1 extra\r\nHost: x\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(Port());
        // A valid request follows each bad one; it must be neither answered nor handled.
        ASSERT_TRUE(client.Send(c.request + "GET /echo?n=after HTTP/1.1\r\nHost: x\r\n\r\n"));
        std::string got = client.Read(2s);
        // rfind with position 0 can match only at the very start, so this is a "starts with" test:
        // nothing may come before the 400.
        EXPECT_EQ(got.rfind("HTTP/1.1 400", 0), 0u) << got;
        EXPECT_TRUE(client.Closed());
        EXPECT_EQ(got.find("n=after"), std::string::npos) << "the request after a bad one was read as its own";
        // The fuzz target's way in refuses the same, and stops there.
        std::string replayed = m_Server->Replay(c.request + "GET /echo?n=after HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(replayed.rfind("HTTP/1.1 400", 0), 0u) << replayed;
        EXPECT_EQ(Count(replayed, "HTTP/1.1 "), 1u) << replayed;
    }
    // Covers both ways in, since the sockets and Replay() share the handler and its counter.
    EXPECT_EQ(m_Handled, 0);
}

TEST_F(HttpServerTest, OversizedHeadersGet431AndOversizedBodies413) {
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    // The header cases exceed 1024 bytes, once by a single long field and once by many short ones.
    // Chunk sizes are hexadecimal: 1400 is 5120 bytes, over the body limit of 4096.
    const Case cases[] = {
        {"long header", "GET /echo HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(2000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
        {"many headers", "GET /echo HTTP/1.1\r\nHost: x\r\n" + [] {
             std::string h;
             // Ten lines of 8 bytes, ninety of 9 and a hundred of 10 make 1890 bytes, though no
             // line is long by itself.
             for (int i = 0; i < 200; ++i) h += "X-" + std::to_string(i) + ": v\r\n";
             return h;
         }() + "\r\n", "HTTP/1.1 431"},
        // Refused from the declared length alone: the body never has to be sent.
        {"declared length", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n", "HTTP/1.1 413"},
        {"chunked body", "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1400\r\n" + std::string(5120, 'b') + "\r\n0\r\n\r\n",
         "HTTP/1.1 413"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(Port());
        ASSERT_TRUE(client.Send(c.request));
        std::string got = client.Read(2s);
        EXPECT_EQ(got.rfind(c.status, 0), 0u) << got.substr(0, 200);
        EXPECT_TRUE(client.Closed());
        EXPECT_EQ(m_Server->Replay(c.request).rfind(c.status, 0), 0u);
    }
    // Right at the limits still passes.
    RawClient fits(Port());
    // Exactly 4096 bytes, so the body limit is inclusive.
    ASSERT_TRUE(fits.Send("POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 4096\r\n\r\n" + std::string(4096, 'c')));
    EXPECT_NE(fits.Read(2s).find("body=4096"), std::string::npos);
    // Only the request that fits was handled; the oversized ones were refused before the handler.
    EXPECT_EQ(m_Handled, 1);
}

TEST_F(HttpServerTest, OneDeadlineCoversHeadersAndBodyHoweverSlowlyTheyTrickle) {
    // Slow headers: a line every 50 ms keeps the connection busy but not alive past 300 ms.
    RawClient headers(Port());
    auto start = Clock::now();
    ASSERT_TRUE(headers.Send("GET /echo HTTP/1.1\r\n"));
    // At most 40 x 50 ms = 2 s, beyond the 1500 ms checked below, so a server that never closes
    // fails the test and doesn't hang it. All the lines together stay under 600 bytes, so the
    // header limit can't be what closes the connection.
    for (int i = 0; i < 40 && !headers.Closed(); ++i) {
        // The result is ignored because the server may close between two lines.
        headers.Send("X-Slow-" + std::to_string(i) + ": 1\r\n");
        headers.Read(50ms);
    }
    auto headersLasted = Clock::now() - start;
    EXPECT_TRUE(headers.Closed());
    // 50 ms of slack below the 300 ms deadline; an earlier close would mean something else ended
    // the connection.
    EXPECT_GE(headersLasted, 250ms);
    EXPECT_LT(headersLasted, 1500ms);

    // A slow body under the same deadline.
    RawClient body(Port());
    start = Clock::now();
    ASSERT_TRUE(body.Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n"));
    // At most 40 of the 100 declared bytes are sent, so the body is never complete and the handler
    // must not run.
    for (int i = 0; i < 40 && !body.Closed(); ++i) {
        body.Send("x");
        body.Read(50ms);
    }
    EXPECT_TRUE(body.Closed());
    EXPECT_LT(Clock::now() - start, 1500ms);
    EXPECT_EQ(m_Handled, 0);

    // Idle keep-alive connections close after the idle limit, with or without a request first.
    RawClient silent(Port()), served(Port());
    ASSERT_TRUE(served.Send("GET /echo?n=1 HTTP/1.1\r\nHost: x\r\n\r\n"));
    start = Clock::now();
    // Returns as soon as the answer is in, well before the 400 ms idle limit, so the connection
    // must still be open on the next line.
    EXPECT_NE(served.Read(300ms, "n=1").find("n=1"), std::string::npos);
    EXPECT_FALSE(served.Closed());
    served.Read(2s);
    // Both idle periods run side by side, so this second read adds little and the total stays
    // under 1500 ms.
    silent.Read(2s);
    EXPECT_TRUE(served.Closed());
    EXPECT_TRUE(silent.Closed());
    EXPECT_LT(Clock::now() - start, 1500ms);
}

TEST_F(HttpServerTest, ConnectionsBeyondTheCapAreClosedAtOnceAndServedAgainBelowIt) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<RawClient>(Port()));
    // All eight must be counted first, or the ninth could be let in below the cap.
    ASSERT_TRUE(WaitForConnections(8));
    RawClient refused(Port());
    ASSERT_TRUE(refused.Connected());  // the kernel accepts; the server closes it unanswered
    // The server may already have closed the connection, so a failed send is acceptable.
    refused.Send("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n");
    // Empty means that not even an error status is sent.
    EXPECT_EQ(refused.Read(2s), "");
    EXPECT_TRUE(refused.Closed());

    held.pop_back();
    ASSERT_TRUE(WaitForConnections(7));
    RawClient again(Port());
    ASSERT_TRUE(again.Send("GET /echo?n=again HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_NE(again.Read(2s).find("n=again"), std::string::npos);
}

TEST_F(HttpServerTest, ExpectContinueIsAnsweredBeforeTheBody) {
    RawClient c(Port());
    ASSERT_TRUE(c.Send("POST /echo?n=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n"));
    // Compared as a whole: nothing but the interim answer may come before the body is sent.
    EXPECT_EQ(c.Read(2s, "\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(c.Send("abc"));
    EXPECT_NE(c.Read(2s, "n=1 body=3").find("n=1 body=3"), std::string::npos);
}

TEST_F(HttpServerTest, StopFinishesTheRequestInProgressAndClosesIdleConnections) {
    HttpLimits limits = ShortLimits();
    limits.requestTimeoutMs = 10000;  // so only Stop() can end the unfinished request below
    m_Server.reset();
    Start(limits);
    // One connection for each state Stop() has to deal with: a handler running, nothing sent,
    // headers incomplete, and headers complete with half the body missing.
    RawClient busy(Port()), idle(Port()), unfinished(Port()), body(Port());
    ASSERT_TRUE(unfinished.Send("GET /echo HTTP/1.1\r\nHost: x\r\n"));
    // The interim answer shows the server has read this request's headers.
    ASSERT_TRUE(body.Send("POST /echo?n=body HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
    ASSERT_NE(body.Read(2s, "\r\n\r\n").find("100 Continue"), std::string::npos);
    ASSERT_TRUE(body.Send("ab"));
    ASSERT_TRUE(WaitForConnections(4));
    ASSERT_TRUE(busy.Send("GET /echo?n=slow&sleep=300 HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Waits up to 1 s for the handler to start, so Stop() is called while it is in its 300 ms
    // sleep.
    for (int i = 0; i < 200 && m_Handled == 0; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(m_Handled, 1);
    auto start = Clock::now();
    // Stop() needs a thread of its own because the test still has to send the rest of a body while
    // it is in progress.
    std::thread stopper([this] { m_Server->Stop(); });
    // Gives Stop() time to begin, yet ends well inside the busy request's sleep.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(body.Send("cd"));  // a request whose headers came in is finished
    std::string answer = busy.Read(2s);
    EXPECT_NE(body.Read(2s, "n=body").find("n=body body=4"), std::string::npos);
    stopper.join();
    EXPECT_NE(answer.find("n=slow"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    EXPECT_TRUE(busy.Closed());
    idle.Read(100ms);
    EXPECT_TRUE(idle.Closed());
    unfinished.Read(100ms);
    EXPECT_TRUE(unfinished.Closed());
    // Below both the 2000 ms grace and the 10 s request deadline, so neither running out can
    // explain the closed connections.
    EXPECT_LT(Clock::now() - start, 1500ms);
    RawClient late(Port());
    EXPECT_FALSE(late.Connected()) << "the port still takes connections after Stop()";
}

TEST(HttpForm, FieldsAreSplitAndDecoded) {
    HttpServer::Params p;
    // Gives five fields: a twice, b, c and d. The empty piece between "&&" and the piece with no
    // name, "=skip", are dropped.
    HttpServer::ParseForm("a=1&b=%ED%95%9C+x&&c&d=%zz&a=2&=skip", p);
    EXPECT_EQ(p.count("a"), 2u);
    EXPECT_EQ(p.find("a")->second, "1");
    // The three escapes are the UTF-8 bytes of one Korean syllable, and the plus becomes a space.
    EXPECT_EQ(p.find("b")->second, "\xED\x95\x9C x");
    EXPECT_EQ(p.find("c")->second, "");
    // "zz" isn't hexadecimal, so the text is kept as it came.
    EXPECT_EQ(p.find("d")->second, "%zz");
    EXPECT_EQ(p.size(), 5u);
    // With false a plus stays a plus, while %2F is still decoded.
    EXPECT_EQ(HttpServer::Decode("/a+b%2Fc", false), "/a+b/c");
}
