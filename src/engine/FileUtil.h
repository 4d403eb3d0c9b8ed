#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small file helpers used by the device services and the package cache.
namespace FileUtil {
// Opens a regular file without ever blocking: a FIFO, device or folder in its place is refused
// (a plain open of a FIFO waits for a writer for ever). `mode` is "rb", "wb" or "ab"; the
// write modes create the file. Null with `why` set on failure.
FILE* OpenRegular(const std::string& path, const char* mode, std::string* why = nullptr);
// The whole file; nullopt when it is missing, unreadable or not a regular file.
std::optional<std::string> ReadText(const std::string& path);
std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path);
// Temporary file, fsync, rename: a reader sees the old or the new content, never a mix.
// `mode` is the new file's permission bits (0600 for secrets).
bool WriteAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644);
bool MakeDirs(const std::string& path);
bool Exists(const std::string& path);
bool Remove(const std::string& path);  // file or folder tree
// A relative path that stays inside its root: no "..", no leading "/", no backslash or NUL.
bool IsSafeRelativePath(std::string_view path);
std::string Join(std::string_view a, std::string_view b);
}  // namespace FileUtil
