/*
 * Finds the economy rules for a content version and keeps them, so that a package is not parsed
 * again for each request. ForVersion tries the package of that version first and then the shared
 * folder; Forget empties both caches. One mutex guards them.
 */
#include "EconomyTables.h"

#include "ServerLog.h"
#include "ServerRecord.h"

EconomyTables::EconomyTables(std::filesystem::path contentRoot, std::filesystem::path tablesFolder)
    : m_Root(std::move(contentRoot)), m_Folder(std::move(tablesFolder)) {}

std::shared_ptr<const EconomyRules> EconomyTables::ForVersion(int version) {
    // Held while a package is read too, so two requests for a new version do not both parse it;
    // the second waits and finds it cached.
    std::lock_guard lock(m_Mutex);
    if (!m_Root.empty()) {
        auto it = m_ByVersion.find(version);
        if (it != m_ByVersion.end()) return it->second;
        // A version published later is looked for again; a damaged one is not read on every update.
        const auto folder = m_Root / ServerRecord::kPLATFORM / std::to_string(version);
        std::shared_ptr<const EconomyRules> rules;
        if (std::filesystem::exists(folder)) {
            std::string error;
            rules = EconomyRules::FromPackage(folder / "scripts", error);
            if (!rules) ServerLog::Error("EconomyTables", "content version " + std::to_string(version) + ": " + error);
            m_ByVersion[version] = rules;
        }
        // Without usable rules from the package, the plain folder is tried next, if one is set.
        if (rules || m_Folder.empty()) return rules;
    }
    if (!m_FromFolder && !m_Folder.empty()) {
        std::string error;
        m_FromFolder = EconomyRules::FromFolder(m_Folder, error);
        if (!m_FromFolder) ServerLog::Error("EconomyTables", error);
    }
    return m_FromFolder;
}

// Requests still holding old rules keep them alive through their shared_ptr.
void EconomyTables::Forget() {
    std::lock_guard lock(m_Mutex);
    m_ByVersion.clear();
    m_FromFolder.reset();
}

int EconomyTables::CurrentVersion(const Json& serverRecord) {
    if (!serverRecord.is_object()) return 0;
    const Json* versions = nullptr;
    if (auto p = serverRecord.find("PLATFORM_DATA"); p != serverRecord.end() && p->is_object())
        if (auto a = p->find(ServerRecord::kPLATFORM); a != p->end() && a->is_object())
            if (auto v = a->find("VERSION"); v != a->end() && v->is_object()) versions = &*v;
    if (!versions) return 0;
    // Starts below zero so that a version code of 0 can still win.
    int bestCode = -1, bundle = 0;
    for (auto it = versions->begin(); it != versions->end(); ++it) {
        if (!it->is_object()) continue;
        int code = it->value("VERSION_CODE", 0);
        if (code > bestCode) {
            bestCode = code;
            bundle = it->value("BUNDLE_VERSION", 0);
        }
    }
    return bundle;
}
