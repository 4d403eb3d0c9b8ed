#include "AnalyticsSink.h"

#include "ServerLog.h"
#include "WireCheck.h"

#include <fstream>

namespace {
constexpr size_t kMAX_EVENT = 16 * 1024;
constexpr int kMAX_DEPTH = 8;
}  // namespace

std::string AnalyticsSink::Append(const std::string& body, const std::string& uid, int64_t now) {
    if (body.size() > kMAX_EVENT) return "event too large";
    if (WireCheck::JsonDepth(body) > kMAX_DEPTH) return "event nested too deep";
    Json event = Json::parse(body, nullptr, false);
    if (!event.is_object()) return "event is not a JSON object";
    auto name = event.find("name");
    if (name == event.end() || !name->is_string() || name->get_ref<const std::string&>().empty() ||
        name->get_ref<const std::string&>().size() > 64)
        return "event needs a name";
    Json params = event.value("params", Json::object());
    if (!params.is_object() && !params.is_array()) return "params must be an object or an array";
    Json line{{"time", now}, {"uid", uid}, {"name", *name}, {"params", params}};
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::lock_guard lock(m_Mutex);
    std::ofstream out(m_File, std::ios::app | std::ios::binary);
    out << text;
    out.flush();
    if (!out) {
        ServerLog::Error("AnalyticsSink::Append", "cannot write " + m_File.string());
        return "sink unavailable";
    }
    return {};
}
