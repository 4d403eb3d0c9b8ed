/*
 * Runs the download queue against a local HTTP server and checks the order in which packets run,
 * what their callbacks receive and what the busy listener hears. Tests queue packets and then pump
 * frames until the queue is idle, because nothing starts while a packet is being added. Real
 * transfers cover the HTTP side, while HeldPacket stays unfinished until a flag is set, so overlap
 * can be counted without timing. The time-out test goes around the queue and drives HttpRequest
 * directly on a clock it moves itself.
 */
#include "engine/HttpRequest.h"
#include "net/DownloadFilePacket.h"
#include "net/DownloadManager.h"
#include "net/DownloadTextPacket.h"
#include "net/WWWGetPacket.h"
#include "support/GameFixture.h"
#include "support/TestHttpServer.h"

#include <atomic>
#include <chrono>

namespace {
class DownloadManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        http.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The body and the Authorization value are joined without a separator, so one string
            // comparison covers both. Without that header the answer is just the body.
            res.set_content(req.body + req.get_header_value("Authorization"), "text/plain");
        });
        http.server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            // The explicit length is needed: built from the bare literal, the string would end at
            // its leading zero byte and the body would be empty.
            res.set_content(std::string("\x00\x01\x02\xff", 4), "application/octet-stream");
        });
        http.server.Get("/header", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Nightmark"), "text/plain");
        });
        http.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("partial body that must not reach the caller", "text/plain");
        });
        // One byte, then nothing until the test lets it end.
        http.server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("x", 1);
                    return true;
                }
                // The wait is capped at 500 x 10 ms, about 5 s, so the handler ends even if the
                // flag is not set. Returning false then breaks the transfer off.
                for (int i = 0; i < 500 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return false;
            });
        });
        http.Start();
        dm = DownloadManager::Instance();
        // Each notification is kept in order, so tests can compare the whole sequence and notice a
        // repeated or missing one.
        dm->SetOnConnected([this](bool c) { busy.push_back(c); });
    }
    // Runs frames until the queue is idle or the deadline passes.
    void RunUntilIdle(double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // At least one frame runs even when the queue is already empty. The short sleep gives the
        // server time to answer between frames. Passing the deadline is not reported here, so the
        // checks after the call have to notice unfinished work.
        do {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while ((dm->QueueCount() > 0 || dm->IsDownloading()) && std::chrono::steady_clock::now() < end);
    }
    // Builds a packet without queueing it. Success logs tag, colon and body, as in "1:n=1"; a
    // failure logs "1:error". Just the pointer to the log is captured, so the log has to outlive
    // the packet.
    std::unique_ptr<DownloadTextPacket> Text(const std::string& path, std::vector<std::string>* log, const std::string& tag) {
        auto p = std::make_unique<DownloadTextPacket>([log, tag](const std::string& e, const std::string& t) {
            log->push_back(tag + (e.empty() ? ":" + t : ":error"));
        });
        p->SetPath(http.Url(path));
        return p;
    }
    void TearDown() override {
        // Set before the fixture comes down, so a handler waiting in /stall leaves at its next 10
        // ms check instead of using up its 5 s.
        released = true;
        GameFixture::TearDown();
    }
    // Atomic because the server's handler reads it while the test sets it. It is declared before
    // the server, so it is destroyed after it and the handler cannot outlive the flag.
    std::atomic<bool> released{false};
    TestHttpServer http;
    DownloadManager* dm = nullptr;
    std::vector<bool> busy;
};

// A transfer that ends when the test says; it notes how many ran beside it when it started.
class HeldPacket : public DownloadBasedPacket {
public:
    // The counter, the flag and the log are held by reference and shared by all packets of a test,
    // so they must live until the queue has let go of the packets.
    HeldPacket(std::string tag, bool beside, int& running, const bool& release, std::vector<std::string>& log)
        : m_Tag(std::move(tag)), m_bBeside(beside), m_Running(running), m_Release(release), m_Log(log) {}
    bool RunsBesideOthers() const override { return m_bBeside; }
    Routine Execute(std::function<void()> done) override {
        // Counted before logging, so the number includes this packet: one that runs alone logs
        // "@1", a second beside it "@2".
        ++m_Running;
        m_Log.push_back(m_Tag + "@" + std::to_string(m_Running));
        while (!m_Release) co_await NextFrame{};
        // Lowered before done is called, so a packet started as a result of done does not count
        // this one as still running.
        --m_Running;
        if (done) done();
    }

private:
    std::string m_Tag;
    bool m_bBeside;
    int& m_Running;
    const bool& m_Release;
    std::vector<std::string>& m_Log;
};
}  // namespace

TEST_F(DownloadManagerTest, FormIsSentInOrderAndEncoded) {
    std::vector<std::string> log;
    auto p = Text("/echo", &log, "a");
    p->AddParameter("UUID", "u 1");
    p->AddParameter("PACKET", "{\"ITEM\":{\"1000\":3}}");
    p->AddParameter("NICK", "연화+");
    p->AddHeader("Authorization", "Bearer t0k");
    dm->AddPacket(std::move(p));
    EXPECT_EQ(dm->QueueCount(), 1u);
    EXPECT_FALSE(dm->IsDownloading());  // never starts inside AddPacket
    RunUntilIdle();
    ASSERT_EQ(log.size(), 1u);
    // Parameters keep the order they were added in. A space becomes %20, a literal plus becomes
    // %2B, and the Korean name goes out as percent-encoded UTF-8. The trailing "Bearer t0k" is the
    // header that the echo route appended.
    EXPECT_EQ(log[0], "a:UUID=u%201&PACKET=%7B%22ITEM%22%3A%7B%221000%22%3A3%7D%7D&NICK=%EC%97%B0%ED%99%94%2BBearer t0k");
}

TEST_F(DownloadManagerTest, PacketsRunOneAfterAnotherAndListenerHearsEachStart) {
    std::vector<std::string> log;
    for (std::string tag : {"1", "2", "3"}) {
        auto p = Text("/echo", &log, tag);
        p->AddParameter("n", tag);
        dm->AddPacket(std::move(p));
    }
    RunUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"1:n=1", "2:n=2", "3:n=3"}));
    // Each start reports true, even when the indicator is already up, while false comes once,
    // after the last packet.
    EXPECT_EQ(busy, (std::vector<bool>{true, true, true, false}));
}

TEST_F(DownloadManagerTest, PacketAddedByResultCallbackKeepsTheIndicatorUp) {
    std::vector<std::string> log;
    auto first = std::make_unique<DownloadTextPacket>([&](const std::string&, const std::string&) {
        log.push_back("first");
        // Queued from inside the result callback, so the queue is not empty when the first packet
        // finishes and no false is sent between the two.
        dm->AddPacket(Text("/echo", &log, "second"));
    });
    first->SetPath(http.Url("/echo"));
    dm->AddPacket(std::move(first));
    RunUntilIdle();
    // Nothing follows "second:" because a packet without parameters posts an empty body.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second:"}));
    EXPECT_EQ(busy, (std::vector<bool>{true, true, false}));
}

TEST_F(DownloadManagerTest, DoNotHideProgressLeavesIndicatorOnWhenItDrainsTheQueue) {
    std::vector<std::string> log;
    auto p = Text("/echo", &log, "a");
    p->SetDoNotHideProgress(true);
    dm->AddPacket(std::move(p));
    RunUntilIdle();
    // The flagged packet empties the queue without the closing false. The next packet, which has
    // no flag, sends its own true and then the false.
    EXPECT_EQ(busy, std::vector<bool>{true});
    dm->AddPacket(Text("/echo", &log, "b"));
    RunUntilIdle();
    EXPECT_EQ(busy, (std::vector<bool>{true, true, false}));
}

TEST_F(DownloadManagerTest, BytesHeadersAndErrorsReachTheirCallbacks) {
    dm->SetOnConnected(nullptr);  // runs without a listener too
    std::vector<uint8_t> bytes;
    // The body starts as "unset", and refusedBody below starts with a 9, so a callback that did
    // not run cannot be mistaken for one that delivered an empty body.
    std::string header, missingError, missingBody = "unset";
    std::vector<uint8_t> refusedBody{9};
    std::string refusedError;
    auto file = std::make_unique<DownloadFilePacket>([&](const std::string& e, const std::vector<uint8_t>& b) { bytes = b; });
    file->SetPath(http.Url("/bytes"));
    std::vector<float> progress;
    file->SetProgressCallback([&](float p) { progress.push_back(p); });
    dm->AddPacket(std::move(file));
    auto get = std::make_unique<WWWGetPacket>([&](const std::string&, const std::string& t) { header = t; });
    get->SetPath(http.Url("/header"));
    get->AddHeader("X-Nightmark", "밤");
    dm->AddPacket(std::move(get));
    auto missing = std::make_unique<WWWGetPacket>([&](const std::string& e, const std::string& t) {
        missingError = e;
        missingBody = t;
    });
    missing->SetPath(http.Url("/missing"));
    dm->AddPacket(std::move(missing));
    auto refused = std::make_unique<DownloadFilePacket>([&](const std::string& e, const std::vector<uint8_t>& b) {
        refusedError = e;
        refusedBody = b;
    });
    // No HTTP answer exists here, so the error text comes from the failed connection and not from
    // a status code as in the 404 case.
    refused->SetPath("http://127.0.0.1:1/nothing-listens-here");
    dm->AddPacket(std::move(refused));
    RunUntilIdle();
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2, 255}));
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(header, "밤");
    EXPECT_EQ(missingError, "HTTP 404");
    EXPECT_EQ(missingBody, "");  // never a partial body
    EXPECT_FALSE(refusedError.empty());
    EXPECT_TRUE(refusedBody.empty());
    EXPECT_EQ(dm->QueueCount(), 0u);
}

// The stall and overall limits run on the request clock, which the test moves: no real wait.
TEST_F(DownloadManagerTest, StalledTransferEndsWithAnErrorInsteadOfHoldingTheQueue) {
    double now = 0;
    // The clock reads the local by reference, so advancing that variable is all it takes to age
    // the request.
    HttpRequest::ScopedClock clock([&] { return now; });
    HttpRequest::Options o;
    o.url = http.Url("/stall");
    auto r = HttpRequest::Start(o);
    // Each pass adds half a second, so 30 s without data take about 60 frames. The real 1 ms sleep
    // lets the first byte arrive over the socket, and the frame cap stops the loop if no limit
    // fires.
    for (int frame = 0; frame < 2000 && !r->IsDone() && r->Error().empty(); ++frame) {
        now += 0.5;
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A timed-out request has an error but is not done, so a caller that polls only IsDone would
    // wait forever.
    EXPECT_FALSE(r->IsDone());
    EXPECT_NE(r->Error().find("no data for 30 s"), std::string::npos) << r->Error();

    // A transfer that has not stalled still ends at its overall limit.
    o.stallTimeoutSeconds = 0;
    o.totalTimeoutSeconds = 20;
    auto slow = HttpRequest::Start(o);
    for (int frame = 0; frame < 2000 && !slow->IsDone() && slow->Error().empty(); ++frame) {
        now += 0.5;
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(slow->Error().find("longer than 20 s"), std::string::npos) << slow->Error();
}

// Package transfers next to each other at the front run up to kMaxTransfers at once; a text
// request behind them waits until all are done and runs alone.
TEST_F(DownloadManagerTest, PackageTransfersRunBesideEachOtherTextRequestsAlone) {
    const size_t most = DownloadManager::kMaxTransfers;
    ASSERT_GE(most, 2u);
    int running = 0;
    bool release = false;
    std::vector<std::string> log, together;
    // One package more than may run together. With a limit of 2, p1 and p2 start as "p1@1" and
    // "p2@2", and p3 has to wait.
    for (size_t i = 1; i <= most + 1; ++i) {
        std::string tag = "p" + std::to_string(i);
        dm->AddPacket(std::make_unique<HeldPacket>(tag, true, running, release, log));
        if (i <= most) together.push_back(tag + "@" + std::to_string(i));
    }
    dm->AddPacket(std::make_unique<HeldPacket>("text", false, running, release, log));
    dm->AddPacket(std::make_unique<HeldPacket>("last", true, running, release, log));
    Frames(3);
    EXPECT_EQ(log, together);
    // Running packets still count as queued: limit + 1 packages, the text request and the last
    // package make limit + 3.
    EXPECT_EQ(dm->QueueCount(), most + 3);
    release = true;
    RunUntilIdle();
    std::vector<std::string> all = together;
    // Each of these logs "@1" because it started after everything before it had ended. "last" may
    // run beside others, yet it does not overtake the text request.
    all.insert(all.end(), {"p" + std::to_string(most + 1) + "@1", "text@1", "last@1"});
    EXPECT_EQ(log, all);
    EXPECT_EQ(busy.back(), false);
}

TEST_F(DownloadManagerTest, DisposeTellsListenerAndDropsQueue) {
    std::vector<std::string> log;
    dm->AddPacket(Text("/echo", &log, "a"));
    dm->DisposeObject();
    // Disposal sends a single false even though no transfer had started. The frames that follow
    // show that the dropped packet is not run later.
    EXPECT_EQ(busy, std::vector<bool>{false});
    Frames(3);
    EXPECT_TRUE(log.empty());
}
