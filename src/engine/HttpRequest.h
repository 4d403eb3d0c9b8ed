#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One HTTP transfer on libcurl's multi interface. Nothing blocks: the frame loop asks
// IsDone / Progress / Error each frame, and each question advances the transfer at most once
// per frame. A transfer that cannot connect within the connect time-out, that makes no
// progress for the stall time-out, or that outlives its overall limit ends with an error text.
// The stall and overall limits run on HttpRequest's clock, which tests replace (ScopedClock);
// tests can also put a stand-in in place of the network (ScopedTransport).
class HttpRequest {
public:
    struct Options {
        std::string method = "GET";  // GET or POST
        std::string url;
        std::string body;            // POST body
        std::string contentType;     // POST content type
        std::vector<std::pair<std::string, std::string>> headers;
        // When set, the body of a successful answer is handed here as it arrives instead of
        // being kept in memory. `restart` is true on the first bytes when a resume was asked
        // for but the server sends the whole file. Returning false ends the transfer; the
        // receiver keeps its own size cap.
        std::function<bool(std::string_view bytes, bool restart)> onData;
        // With onData: ask for the bytes from this offset on (resume).
        int64_t resumeFrom = 0;
        long connectTimeoutSeconds = DefaultConnectTimeout();
        long stallTimeoutSeconds = DefaultStallTimeout();
        double totalTimeoutSeconds = 0;  // the whole transfer; 0: no overall limit
        size_t maxBodyBytes = 64u << 20;  // a longer body in memory ends the transfer
    };

    static std::unique_ptr<HttpRequest> Start(Options options);
    // The time-outs of transfers that do not set their own (10 s to connect, 30 s without
    // progress).
    static long DefaultConnectTimeout() { return 10; }
    static long DefaultStallTimeout() { return 30; }
    // Seconds on a monotonic clock; the steady clock unless a test put its own in place.
    static double Now();
    class ScopedClock {
    public:
        explicit ScopedClock(std::function<double()> clock);
        ~ScopedClock();
        ScopedClock(const ScopedClock&) = delete;
        ScopedClock& operator=(const ScopedClock&) = delete;

    private:
        std::function<double()> m_Previous;
    };
    // A test's stand-in for the network: what a request gets instead of a transfer. The answer
    // goes through the same rules as a real one (the body cap, the receiver, the HTTP status,
    // the time-outs on HttpRequest's clock).
    struct Answer {
        long status = 200;
        std::string body;
        std::string transportError;  // set: the network failed with this text (no status, no body)
        bool stall = false;          // after the body nothing more comes: only the time-outs end it
    };
    class ScopedTransport {
    public:
        // Called once per started request, with its options.
        explicit ScopedTransport(std::function<Answer(const Options&)> transport);
        ~ScopedTransport();
        ScopedTransport(const ScopedTransport&) = delete;
        ScopedTransport& operator=(const ScopedTransport&) = delete;

    private:
        std::function<Answer(const Options&)> m_Previous;
    };
    ~HttpRequest();

    bool IsDone();
    float Progress();        // 0..1; 0 while the size is unknown
    const std::string& Error();  // empty while fine; set on a failed transfer or HTTP error status
    long Status() const { return m_nStatus; }
    const std::string& Text() const { return m_sBody; }
    std::vector<uint8_t> Bytes() const { return {m_sBody.begin(), m_sBody.end()}; }
    // Bytes received so far in this transfer, and the total expected (0 when unknown).
    int64_t Received() const { return m_nReceived; }
    int64_t Expected() const { return m_nExpected; }
    // For a resumed file transfer: whether the server sent only the rest (206).
    bool Resumed() const { return m_bResumed; }

    struct Impl;

private:
    HttpRequest() = default;
    void Pump();
    void Finish(int curlCode);
    // Shared by the transports: a piece of the answer's body under the receiver or the cap; the
    // stall and overall limits (sets m_sLimitError); the error text once the transfer ended.
    bool Receive(std::string_view bytes, long status);
    bool OverLimit();
    void Settle(const std::string& transportError);
    static std::unique_ptr<HttpRequest> StartStandIn(Options& options);
    void PumpStandIn();

    void* m_Easy = nullptr;
    void* m_Headers = nullptr;
    Options m_Options;
    std::string m_sBody;
    std::string m_sError;
    std::string m_sCurlError;
    long m_nStatus = 0;
    int64_t m_nReceived = 0;
    int64_t m_nExpected = 0;
    bool m_bDone = false;
    bool m_bResumed = false;
    bool m_bTooLarge = false;
    bool m_bRefused = false;
    bool m_bCheckedResume = false;
    double m_dStart = 0, m_dLastProgress = 0;
    int64_t m_nLastProgressBytes = -1;
    std::string m_sLimitError;
    uint64_t m_nPumpedFrame = ~0ull;
    std::unique_ptr<Answer> m_pStandIn;
    bool m_bStandInSent = false;

    friend struct Impl;
};
