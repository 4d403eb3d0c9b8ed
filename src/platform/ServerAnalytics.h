#pragma once
#include "platform/AnalyticsService.h"

#include <deque>
#include <functional>
#include <memory>

// Analytics of this machine: every event is appended to a local JSON-lines log and, while an
// account is signed in, sent to nightmark-server's sink (/analytics/event, with its ID token),
// one {"time", "uid", "name", "params"} object per line. Events are sent one at a time, in order.
class ServerAnalytics : public AnalyticsService {
public:
    struct Options {
        std::string baseUrl;                          // empty = local log only
        std::string logFile;                          // empty = {persistent}/analytics.jsonl
        std::function<std::string()> accountIdToken;  // may be empty
    };
    explicit ServerAnalytics(Options options);

    void SetUserId(const std::string& uid) override { m_sUid = uid; }
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
    const std::string& LogFile() const { return m_Options.logFile; }

private:
    void SendNext();

    Options m_Options;
    std::string m_sUid;
    std::deque<std::string> m_Queue;  // bodies not yet sent
    bool m_bSending = false;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
