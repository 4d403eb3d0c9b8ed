/*
 * Appends each event to the log file, then queues a smaller copy for the server when a base URL is
 * set. LogEvent starts SendNext only while m_bSending is false; after that each completed request
 * calls SendNext again, so one request is in flight at a time. The chain stops when the queue is
 * empty or there is no ID token.
 */
#include "platform/ServerAnalytics.h"

#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/HttpRequest.h"
#include "engine/Log.h"
#include "engine/meta/Json.h"
#include "platform/PlatformPump.h"

#include <chrono>
#include <fstream>

// Trailing slashes are dropped because SendNext appends a path that begins with one.
ServerAnalytics::ServerAnalytics(Options options) : m_Options(std::move(options)) {
    while (!m_Options.baseUrl.empty() && m_Options.baseUrl.back() == '/') m_Options.baseUrl.pop_back();
    if (m_Options.logFile.empty()) m_Options.logFile = FileUtil::Join(Application::PersistentDataPath(), "analytics.jsonl");
}

void ServerAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    Json params = Json::object();
    for (const auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);

    using namespace std::chrono;
    int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    Json line{{"time", now}, {"uid", m_sUid}, {"name", name}, {"params", params}};
    {
        std::ofstream out(m_Options.logFile, std::ios::app | std::ios::binary);
        // The replace handler turns invalid UTF-8 into a replacement character, where the default
        // handler would throw.
        out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        if (!out) Log::WarningOnce("ServerAnalytics:log", "ServerAnalytics::LogEvent", "cannot append to " + m_Options.logFile);
    }

    if (m_Options.baseUrl.empty()) return;
    m_Queue.push_back(Json{{"name", name}, {"params", params}}.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (!m_bSending) SendNext();
}

void ServerAnalytics::SendNext() {
    if (m_Queue.empty()) {
        m_bSending = false;
        return;
    }
    // Asked again for each event, so a renewed token is used from the next request on.
    std::string token = m_Options.accountIdToken ? m_Options.accountIdToken() : "";
    if (token.empty()) {
        // The sink takes signed-in accounts only; the local log has the event.
        m_Queue.clear();
        m_bSending = false;
        return;
    }
    m_bSending = true;
    HttpRequest::Options o;
    o.method = "POST";
    o.url = m_Options.baseUrl + "/analytics/event";
    o.contentType = "application/json";
    o.body = std::move(m_Queue.front());
    // The event leaves the queue before its answer is known, so a failed one is logged as a
    // warning and not sent again.
    m_Queue.pop_front();
    o.headers.push_back({"Authorization", "Bearer " + token});
    // m_Life dies with this object, so an answer that comes later finds the weak pointer expired
    // and leaves the members alone.
    PlatformPump::Send(std::move(o), [this, life = std::weak_ptr<int>(m_Life)](HttpRequest& request) {
        if (!request.Error().empty())
            Log::WarningOnce("ServerAnalytics:send", "ServerAnalytics::LogEvent", "the analytics sink did not take an event: " + request.Error());
        if (!life.expired()) SendNext();
    });
}
