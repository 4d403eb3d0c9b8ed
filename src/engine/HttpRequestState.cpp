// What the desktop and browser transports share: the clock the time-outs run on, the frame
// loop's questions (each of which advances the transfer first), and the tests' stand-in transport.
#include "engine/HttpRequest.h"

#include <chrono>

namespace {
// Empty means that the steady clock runs. Being a static inside a function, it exists from the
// first call on, whatever order the globals of other files are set up in.
std::function<double()>& ClockOverride() {
    static std::function<double()> clock;
    return clock;
}
std::function<HttpRequest::Answer(const HttpRequest::Options&)>& TransportOverride() {
    static std::function<HttpRequest::Answer(const HttpRequest::Options&)> transport;
    return transport;
}
}  // namespace

double HttpRequest::Now() {
    if (ClockOverride()) return ClockOverride()();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Keeps the clock in force in m_Previous and puts it back at the end, so scopes nest: when B is
// opened inside A, the end of B brings A's clock back. They have to end in reverse order for that.
HttpRequest::ScopedClock::ScopedClock(std::function<double()> clock) : m_Previous(std::move(ClockOverride())) {
    ClockOverride() = std::move(clock);
}

HttpRequest::ScopedClock::~ScopedClock() { ClockOverride() = std::move(m_Previous); }

HttpRequest::ScopedTransport::ScopedTransport(std::function<Answer(const Options&)> transport)
    : m_Previous(std::move(TransportOverride())) {
    TransportOverride() = std::move(transport);
}

HttpRequest::ScopedTransport::~ScopedTransport() { TransportOverride() = std::move(m_Previous); }

std::unique_ptr<HttpRequest> HttpRequest::StartStandIn(Options& options) {
    if (!TransportOverride()) return nullptr;
    std::unique_ptr<HttpRequest> r(new HttpRequest());
    r->m_pStandIn = std::make_unique<Answer>(TransportOverride()(options));
    r->m_Options = std::move(options);
    r->m_dStart = r->m_dLastProgress = Now();
    return r;
}

void HttpRequest::PumpStandIn() {
    const Answer& a = *m_pStandIn;
    if (!m_bStandInSent) {
        m_bStandInSent = true;
        if (!a.transportError.empty()) return Settle(a.transportError);
        m_nStatus = a.status;
        if (!a.stall) m_nExpected = static_cast<int64_t>(a.body.size());
        if (!Receive(a.body, a.status) || !a.stall) return Settle({});
    }
    if (OverLimit()) Settle({});
}

bool HttpRequest::Receive(std::string_view bytes, long status) {
    if (m_Options.onData && status < 400) {
        // A server that ignores the range sends the whole file: the receiver starts over.
        bool restart = false;
        // Only the first piece can carry the restart flag; on a later one it would make the
        // receiver throw away what it has just stored.
        if (!m_bCheckedResume) {
            m_bCheckedResume = true;
            restart = m_Options.resumeFrom > 0 && status == 200;
        }
        if (!m_Options.onData(bytes, restart)) {
            m_bRefused = true;
            return false;
        }
    } else {
        // Error answers land here even with a receiver, so an error page is never written into its
        // file and can be read through Text. A body of exactly maxBodyBytes passes: with a cap of
        // 100 and 60 bytes held, a piece of 40 is kept and one of 41 is refused whole.
        if (m_sBody.size() + bytes.size() > m_Options.maxBodyBytes) {
            m_bTooLarge = true;
            return false;
        }
        m_sBody.append(bytes);
    }
    m_nReceived += static_cast<int64_t>(bytes.size());
    return true;
}

bool HttpRequest::OverLimit() {
    // Stalled: no byte for the whole stall time-out; or past the overall limit.
    double now = Now();
    // m_nLastProgressBytes starts at -1, so the first check counts as progress and the stall time
    // runs from there. With a limit of 30 s and the last new bytes seen at 12.0, the first
    // question from 42.0 on ends the transfer.
    if (m_nReceived != m_nLastProgressBytes) {
        m_nLastProgressBytes = m_nReceived;
        m_dLastProgress = now;
    }
    if (m_Options.stallTimeoutSeconds > 0 && now - m_dLastProgress >= static_cast<double>(m_Options.stallTimeoutSeconds))
        m_sLimitError = "timed out: no data for " + std::to_string(m_Options.stallTimeoutSeconds) + " s";
    else if (m_Options.totalTimeoutSeconds > 0 && now - m_dStart >= m_Options.totalTimeoutSeconds)
        m_sLimitError = "timed out: the transfer took longer than " + std::to_string(static_cast<long>(m_Options.totalTimeoutSeconds)) + " s";
    return !m_sLimitError.empty();
}

// The order of the tests matters: a limit, the cap or a refusal makes the transport fail as well,
// and its own text would hide the real reason. The HTTP status comes last, for transfers that were
// otherwise complete.
void HttpRequest::Settle(const std::string& transportError) {
    m_bDone = true;
    m_bResumed = m_Options.resumeFrom > 0 && m_nStatus == 206;
    if (!m_sLimitError.empty()) {
        m_sError = m_sLimitError;
    } else if (m_bTooLarge) {
        m_sError = "answer larger than " + std::to_string(m_Options.maxBodyBytes) + " bytes";
    } else if (m_bRefused) {
        m_sError = "the receiver refused the data";
    } else if (!transportError.empty()) {
        m_sError = transportError;
    } else if (m_nStatus >= 400) {
        m_sError = "HTTP " + std::to_string(m_nStatus);
    }
}

// True only for success. A failed transfer keeps answering false, so a caller that waits has to
// ask Error as well.
bool HttpRequest::IsDone() {
    Pump();
    return m_bDone && m_sError.empty();
}

float HttpRequest::Progress() {
    Pump();
    if (m_bDone && m_sError.empty()) return 1.0f;
    if (m_nExpected <= 0) return 0.0f;
    // 250 of 1000 bytes gives 0.25. The ratio is capped because more bytes can arrive than were
    // announced, and a failed transfer keeps its last value.
    float p = static_cast<float>(m_nReceived) / static_cast<float>(m_nExpected);
    return p > 1 ? 1 : p;
}

const std::string& HttpRequest::Error() {
    Pump();
    return m_sError;
}
