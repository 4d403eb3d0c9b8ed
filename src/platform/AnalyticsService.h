#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One named parameter of an analytics event: a 64-bit integer or a text.
struct AnalyticsParameter {
    std::string name;
    std::variant<int64_t, std::string> value;
};

// An analytics service receiving named events; fire-and-forget.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void SetUserId(const std::string& uid) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};
