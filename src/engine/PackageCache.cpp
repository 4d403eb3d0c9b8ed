#include "engine/PackageCache.h"

#include "engine/FileUtil.h"

#include <cstdio>
#include <string>

namespace {
std::string& RootPath() {
    static std::string root;
    return root;
}
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

void PackageCache::SetRoot(const std::string& root) {
    RootPath() = root;
    if (!root.empty()) FileUtil::MakeDirs(root);
}

const std::string& PackageCache::Root() { return RootPath(); }

bool PackageCache::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

bool PackageCache::IsValidHash(std::string_view hash) {
    if (hash.size() != 32) return false;
    for (char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

std::string PackageCache::PathFor(std::string_view name, std::string_view hash) {
    return FileUtil::Join(FileUtil::Join(Root(), name), Lower(hash));
}

bool PackageCache::IsCached(std::string_view name, std::string_view hash) {
    if (!IsReady() || !IsValidName(name) || !IsValidHash(hash)) return false;
    return FileUtil::Exists(PathFor(name, hash));
}

bool PackageCache::Store(std::string_view name, std::string_view hash, const std::string& file, const std::string& md5OfFile,
                         std::string* error) {
    if (!IsValidName(name) || !IsValidHash(hash)) {
        FileUtil::Remove(file);
        if (error) *error = "refused package name or hash";
        return false;
    }
    if (md5OfFile != Lower(hash)) {
        FileUtil::Remove(file);
        if (error) *error = "package " + std::string(name) + " does not match its hash";
        return false;
    }
    std::string target = PathFor(name, hash);
    FileUtil::MakeDirs(FileUtil::Join(Root(), name));
    if (std::rename(file.c_str(), target.c_str()) != 0) {
        FileUtil::Remove(file);
        if (error) *error = "cannot store package " + std::string(name);
        return false;
    }
    return true;
}

void PackageCache::ClearCachedVersions(std::string_view name) {
    if (!IsReady() || !IsValidName(name)) return;
    FileUtil::Remove(FileUtil::Join(Root(), name));
}
