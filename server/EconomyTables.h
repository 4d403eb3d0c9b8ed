#pragma once
#include "EconomyRules.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

// The economy rules of the content versions the server serves: version v's tables are those of
// its "scripts" package under CONTENT_ROOT/AOS/v/, read once and kept. Without a content root
// a folder of plain tables (a content source tree) may stand in for every version.
class EconomyTables {
public:
    EconomyTables(std::filesystem::path contentRoot, std::filesystem::path tablesFolder);
    // The rules of content version `version`; null when that version has no readable tables.
    std::shared_ptr<const EconomyRules> ForVersion(int version);
    // The content version the server record names for the newest client version code, which is
    // what a signed-in client plays (older codes are sent to the store first); 0 when none.
    static int CurrentVersion(const Json& serverRecord);
    // Tables are read again on their next use (new tables published in place).
    void Forget();

private:
    std::filesystem::path m_Root;
    std::filesystem::path m_Folder;
    std::mutex m_Mutex;
    std::map<int, std::shared_ptr<const EconomyRules>> m_ByVersion;
    std::shared_ptr<const EconomyRules> m_FromFolder;
};
