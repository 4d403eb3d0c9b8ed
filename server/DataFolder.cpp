/*
 * Creates the data folder with its parents where needed and takes group and other access away from
 * it; a failure returns false with its reason in `error`.
 */
#include "DataFolder.h"

#include "ServerLog.h"

#include <sys/stat.h>

#include <filesystem>

bool DataFolder::Prepare(const std::string& path, std::string& error) {
    std::error_code ec;
    bool made = std::filesystem::create_directories(path, ec);
    struct stat st {};
    if (ec || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot create the data folder " + path;
        return false;
    }
    // Any group or other bit counts; only a folder that already existed brings a warning.
    if ((st.st_mode & 077) == 0) return true;
    if (!made) ServerLog::Warning("DataFolder::Prepare", path + " was open to others; now owner-only");
    if (::chmod(path.c_str(), 0700) != 0) {
        error = "cannot make the data folder " + path + " owner-only";
        return false;
    }
    return true;
}
