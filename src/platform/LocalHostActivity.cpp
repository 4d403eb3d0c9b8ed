/*
 * Carries out the host calls the game makes by method name, after checking the type and number of
 * their arguments. The reminder file is the only store for reminders: each change reads the whole
 * list, builds a new one and writes it back, so no copy in memory can go stale. Share only records
 * the picture and returns; its outcome follows later as an OnPostResult message sent to
 * "ZpFacebook".
 */
#include "platform/LocalHostActivity.h"

#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "platform/PlatformPump.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr const char* kWHERE = "LocalHostActivity";

// Null when the argument is absent or holds another type. Nothing is converted: a delay passed as
// int32_t does not match int64_t, and the call is refused.
template <class T>
const T* Arg(const std::vector<HostValue>& args, size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}
}  // namespace

LocalHostActivity::LocalHostActivity(Options options) : m_Options(std::move(options)) {
    if (m_Options.remindersFile.empty())
        m_Options.remindersFile = FileUtil::Join(Application::PersistentDataPath(), "reminders.json");
}

bool LocalHostActivity::Call(const std::string& method, const std::vector<HostValue>& args) {
    if (method == "RegistLocalPush") {
        auto id = Arg<int32_t>(args, 0);
        auto title = Arg<std::string>(args, 1);
        auto body = Arg<std::string>(args, 2);
        auto delay = Arg<int64_t>(args, 3);
        // The count is compared as well, since Arg alone would not notice surplus arguments.
        if (!id || !title || !body || !delay || args.size() != 4) return false;
        return Register(*id, *title, *body, *delay);
    }
    if (method == "UnregistLocalPush") {
        auto id = Arg<int32_t>(args, 0);
        if (!id || args.size() != 1) return false;
        return Unregister(*id);
    }
    if (method == "InitFacebook") {
        m_bFacebookInit = true;
        return true;
    }
    if (method == "ShareWithFacebook") {
        auto path = Arg<std::string>(args, 0);
        if (!path || args.size() != 1) return false;
        return Share(*path);
    }
    // False tells the caller that the method is unknown, the same answer as for wrong arguments or
    // a failed write.
    return false;
}

bool LocalHostActivity::HasLaunchIntent(const std::string& packageId) {
    return std::find(m_Options.installedApps.begin(), m_Options.installedApps.end(), packageId) != m_Options.installedApps.end();
}

Json LocalHostActivity::Reminders() const {
    // A file that cannot be read is an empty list without a warning, the normal state before the
    // first reminder.
    auto text = FileUtil::ReadText(m_Options.remindersFile);
    if (!text) return Json::array();
    Json list = Json::parse(*text, nullptr, false);
    if (!list.is_array()) {
        Log::WarningOnce("LocalHostActivity:reminders", kWHERE, m_Options.remindersFile + " is damaged; starting an empty list");
        // The damaged file stays as it is until the next Register, which writes a new list over
        // it; Unregister finds nothing to remove and does not write.
        return Json::array();
    }
    return list;
}

bool LocalHostActivity::WriteReminders(const Json& list) {
    // Titles and bodies come from the game; the replace handler substitutes invalid UTF-8, where
    // the default one would throw.
    if (FileUtil::WriteAtomic(m_Options.remindersFile, list.dump(2, ' ', false, Json::error_handler_t::replace))) return true;
    Log::Error(kWHERE, "cannot write " + m_Options.remindersFile);
    return false;
}

bool LocalHostActivity::Register(int32_t id, const std::string& title, const std::string& body, int64_t delay) {
    using namespace std::chrono;
    // Wall-clock time, because `due` must keep its meaning after a restart. A delay of 60 gives
    // now + 60000.
    int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    Json list = Reminders();
    Json kept = Json::array();
    // Copies everything except entries with this id, so the new one takes their place at the end.
    // Elements that are not objects are kept, and an object without "id" counts as id 0.
    for (auto& r : list)
        if (!(r.is_object() && r.value("id", 0) == id)) kept.push_back(r);
    kept.push_back(Json{{"id", id}, {"title", title}, {"body", body}, {"delay", delay}, {"due", now + delay * 1000}});
    return WriteReminders(kept);
}

bool LocalHostActivity::Unregister(int32_t id) {
    Json list = Reminders();
    Json kept = Json::array();
    for (auto& r : list)
        if (!(r.is_object() && r.value("id", 0) == id)) kept.push_back(r);
    if (kept.size() == list.size()) return true;  // nothing pending under that id
    return WriteReminders(kept);
}

bool LocalHostActivity::Share(const std::string& path) {
    m_ListOfShared.push_back(path);
    // Looked up at the call, so the answer does not change if the file is deleted before the
    // posted step runs.
    bool exists = FileUtil::Exists(path);
    PlatformPump::Post([this, life = std::weak_ptr<int>(m_Life), exists, path] {
        if (life.expired()) return;
        if (!exists || !ShareDialog) {
            Send("ZpFacebook", "OnPostResult", exists ? "Success" : "Error");
            return;
        }
        ShareDialog(path, [this, life](bool posted) {
            // The player may answer long after the dialog opened, so the lifetime is tested again
            // before Send.
            if (!life.expired()) Send("ZpFacebook", "OnPostResult", posted ? "Success" : "Cancel");
        });
    });
    return true;
}
