// What the desktop and browser transports share: the clock the time-outs run on, and the
// frame loop's questions, each of which advances the transfer first.
#include "engine/HttpRequest.h"

#include <chrono>

namespace {
std::function<double()>& ClockOverride() {
    static std::function<double()> clock;
    return clock;
}
}  // namespace

double HttpRequest::Now() {
    if (ClockOverride()) return ClockOverride()();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

HttpRequest::ScopedClock::ScopedClock(std::function<double()> clock) : m_Previous(std::move(ClockOverride())) {
    ClockOverride() = std::move(clock);
}

HttpRequest::ScopedClock::~ScopedClock() { ClockOverride() = std::move(m_Previous); }

bool HttpRequest::IsDone() {
    Pump();
    return m_bDone && m_sError.empty();
}

float HttpRequest::Progress() {
    Pump();
    if (m_bDone && m_sError.empty()) return 1.0f;
    if (m_nExpected <= 0) return 0.0f;
    float p = static_cast<float>(m_nReceived) / static_cast<float>(m_nExpected);
    return p > 1 ? 1 : p;
}

const std::string& HttpRequest::Error() {
    Pump();
    return m_sError;
}
