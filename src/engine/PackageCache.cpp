/*
 * Keeps packages on disk as root/name/hash, so versions of one package sit side by side and the
 * path alone tells whether one is cached. Store takes a finished file with its MD5 from the
 * caller, compares that with the expected hash and renames the file into place. SetRoot must come
 * first, since the cache paths start from the root.
 */
#include "engine/PackageCache.h"

#include "engine/FileUtil.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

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

std::string PackageCache::Problem() {
    const std::string& root = Root();
    if (root.empty()) return "the package cache is not ready";
    std::error_code ec;
    fs::create_directories(root, ec);
    // The error from create_directories is not read, because this check decides the outcome.
    if (!fs::is_directory(root, ec)) return "the package cache " + root + " is not a folder that can be made";
    if (::access(root.c_str(), W_OK | X_OK) != 0) return "the package cache " + root + " is not writable: " + std::strerror(errno);
    return {};
}

bool PackageCache::IsValidName(std::string_view name) {
    // A name becomes one path component; with no slash allowed and "." and ".." refused, it cannot
    // lead out of the root.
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

// Consumes the file: it is renamed into the cache, or passed to FileUtil::Remove on failure.
bool PackageCache::Store(std::string_view name, std::string_view hash, const std::string& file, const std::string& md5OfFile,
                         std::string* error) {
    if (!IsValidName(name) || !IsValidHash(hash)) {
        FileUtil::Remove(file);
        if (error) *error = "refused package name or hash";
        return false;
    }
    // md5OfFile must be lower case, as Md5::HexDigest gives it, since only hash is lowered here.
    if (md5OfFile != Lower(hash)) {
        FileUtil::Remove(file);
        if (error) *error = "package " + std::string(name) + " does not match its hash";
        return false;
    }
    std::string target = PathFor(name, hash);
    FileUtil::MakeDirs(FileUtil::Join(Root(), name));
    // rename replaces an existing target file but fails across file systems, so the file must lie
    // on the same one as the cache.
    if (std::rename(file.c_str(), target.c_str()) != 0) {
        FileUtil::Remove(file);
        if (error) *error = "cannot store package " + std::string(name);
        return false;
    }
    return true;
}

void PackageCache::ClearCachedVersions(std::string_view name) {
    if (!IsReady() || !IsValidName(name)) return;
    // Names the package's own folder, the parent of its hash entries.
    FileUtil::Remove(FileUtil::Join(Root(), name));
}
