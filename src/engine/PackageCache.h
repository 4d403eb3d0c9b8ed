#pragma once
#include <string>
#include <string_view>

// The package cache: {persistent}/PackageCache/{name}/{hash}. A file enters the cache only
// after its MD5 has been checked against the hash it is stored under.
class PackageCache {
public:
    static void SetRoot(const std::string& root);
    static const std::string& Root();
    static bool IsReady() { return !Root().empty(); }
    // Why packages cannot be stored (the folder cannot be made or written, say a plain file
    // stands in its place); empty when the cache is usable. Checked afresh on every call.
    static std::string Problem();
    // Package names are lower-case words ([a-z0-9._-]); hashes 32 hexadecimal digits.
    static bool IsValidName(std::string_view name);
    static bool IsValidHash(std::string_view hash);
    static std::string PathFor(std::string_view name, std::string_view hash);
    static bool IsCached(std::string_view name, std::string_view hash);
    // Moves `file` into the cache if its MD5 is `hash`; otherwise deletes it. False with
    // `error` set when the file did not match or could not be moved.
    static bool Store(std::string_view name, std::string_view hash, const std::string& file, const std::string& md5OfFile,
                      std::string* error);
    // Removes every cached version of a package.
    static void ClearCachedVersions(std::string_view name);
};
