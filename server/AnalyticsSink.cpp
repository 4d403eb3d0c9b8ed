/*
 * Takes in one analytics event at a time and adds it as a line of JSON to a local file. Receive
 * puts an event through account, size and rate checks, then Append checks its shape and hands the
 * finished line to Write, which rotates the file first if the line would not fit. The rate buckets
 * and the file share one mutex, which TakeToken and Write each take for themselves; it is not
 * recursive, so code already holding it must not call them.
 */
#include "AnalyticsSink.h"

#include "ServerLog.h"
#include "WireCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kMAX_DEPTH = 8;
constexpr size_t kMAX_BUCKETS = 100000;  // accounts remembered for the rate; full ones are dropped first

AnalyticsSink::Reply Refuse(int status, const std::string& message) { return {status, Json{{"error", message}}}; }
}  // namespace

AnalyticsSink::AnalyticsSink(std::filesystem::path file, Authenticate authenticate, Limits limits)
    : m_File(std::move(file)), m_Authenticate(std::move(authenticate)), m_Limits(limits) {
    // A log left by an earlier run may be readable by others: mode 0644 & 077 gives 044, so it is
    // set to 0600. A file that does not exist yet is left to Write.
    struct stat st {};
    if (::stat(m_File.c_str(), &st) == 0 && (st.st_mode & 077)) ::chmod(m_File.c_str(), 0600);
}

AnalyticsSink::AnalyticsSink(std::filesystem::path file, Authenticate authenticate)
    : AnalyticsSink(std::move(file), std::move(authenticate), Limits()) {}

AnalyticsSink::Reply AnalyticsSink::Receive(const std::string& authorization, const std::string& body, int64_t now) {
    auto uid = m_Authenticate ? m_Authenticate(authorization) : std::nullopt;
    if (!uid) return Refuse(401, "sign in first");
    if (body.size() > kMAX_EVENT) return Refuse(413, "event too large");
    // The token is spent before the body is parsed, so malformed events count against the rate as
    // well.
    if (!TakeToken(*uid, now)) return Refuse(429, "too many events");
    std::string error = Append(body, *uid, now);
    // Append's text is matched word for word here; changing it there alone would turn this 503
    // into a 400.
    if (error == "sink unavailable") return Refuse(503, error);
    if (!error.empty()) return Refuse(400, error);
    return {200, Json{{"ok", true}}};
}

bool AnalyticsSink::TakeToken(const std::string& uid, int64_t now) {
    std::lock_guard lock(m_Mutex);
    if (m_Buckets.size() >= kMAX_BUCKETS && !m_Buckets.count(uid)) {
        // A bucket that has filled up again is the same as a new one.
        for (auto it = m_Buckets.begin(); it != m_Buckets.end();) {
            // Times are in milliseconds, the rate per second. With a burst of 60 and 1 per second,
            // an empty bucket counts as full after 60000 ms.
            double refilled = it->second.tokens + (now - it->second.at) / 1000.0 * m_Limits.perSecond;
            it = refilled >= m_Limits.burst ? m_Buckets.erase(it) : std::next(it);
        }
        if (m_Buckets.size() >= kMAX_BUCKETS) return false;
    }
    auto [it, fresh] = m_Buckets.try_emplace(uid, Bucket{m_Limits.burst, now});
    Bucket& b = it->second;
    // Refill is worked out on use: 10 tokens left and 2500 ms passed at 1 per second make 12.5,
    // capped at the burst.
    if (!fresh && now > b.at) b.tokens = std::min(m_Limits.burst, b.tokens + (now - b.at) / 1000.0 * m_Limits.perSecond);
    // A clock that steps back leaves `at` alone, so the same stretch of time is not credited
    // twice.
    b.at = std::max(b.at, now);
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

std::string AnalyticsSink::Append(const std::string& body, const std::string& uid, int64_t now) {
    if (body.size() > kMAX_EVENT) return "event too large";
    if (WireCheck::JsonDepth(body) > kMAX_DEPTH) return "event nested too deep";
    // With exceptions off, text that is not JSON parses to a discarded value, which the object
    // test below refuses.
    Json event = Json::parse(body, nullptr, false);
    if (!event.is_object()) return "event is not a JSON object";
    auto name = event.find("name");
    if (name == event.end() || !name->is_string() || name->get_ref<const std::string&>().empty() ||
        name->get_ref<const std::string&>().size() > 64)
        return "event needs a name";
    Json params = event.value("params", Json::object());
    if (!params.is_object() && !params.is_array()) return "params must be an object or an array";
    Json line{{"time", now}, {"uid", uid}, {"name", *name}, {"params", params}};
    if (!Write(line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n")) {
        ServerLog::Error("AnalyticsSink::Append", "cannot write " + m_File.string());
        return "sink unavailable";
    }
    return {};
}

// The caller holds m_Mutex. Files shift from the oldest down, so none is overwritten before it has
// moved: with four kept, .4 goes, .3 becomes .4, and so on until FILE becomes .1.
void AnalyticsSink::Rotate() {
    std::error_code ec;
    const std::string base = m_File.string();
    std::filesystem::remove(base + "." + std::to_string(m_Limits.keptFiles), ec);
    for (int i = m_Limits.keptFiles - 1; i >= 1; --i)
        std::filesystem::rename(base + "." + std::to_string(i), base + "." + std::to_string(i + 1), ec);
    if (m_Limits.keptFiles > 0) std::filesystem::rename(base, base + ".1", ec);
    else std::filesystem::remove(base, ec);
}

bool AnalyticsSink::Write(const std::string& line) {
    std::lock_guard lock(m_Mutex);
    std::error_code ec;
    auto size = std::filesystem::file_size(m_File, ec);
    // An empty file is not rotated, so a line longer than the whole limit still gets written.
    if (!ec && size > 0 && size + line.size() > static_cast<uintmax_t>(m_Limits.fileBytes)) Rotate();
    // The lines name accounts: owner-only, as the rest of the data folder.
    int fd = ::open(m_File.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t off = 0;
    while (off < line.size()) {
        ssize_t n = ::write(fd, line.data() + off, line.size() - off);
        if (n <= 0) break;
        off += static_cast<size_t>(n);
    }
    ::close(fd);
    return off == line.size();
}
