/*
 * Wraps POSIX and std::filesystem calls so that file failures come back as return values. Reads go
 * through OpenRegular, which checks the opened descriptor before handing out a stream, and
 * ReadBytes builds on ReadText. WriteAtomic works on a descriptor of its own and makes the new
 * content visible only by its final rename.
 */
#include "engine/FileUtil.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace FileUtil {

FILE* OpenRegular(const std::string& path, const char* mode, std::string* why) {
    std::string_view m(mode);
    // O_NONBLOCK lets the open of a FIFO return at once, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (m == "rb") flags |= O_RDONLY;
    else if (m == "wb") flags |= O_WRONLY | O_CREAT | O_TRUNC;
    else if (m == "ab") flags |= O_WRONLY | O_CREAT | O_APPEND;
    else {
        if (why) *why = "bad open mode for " + path;
        return nullptr;
    }
    // O_TRUNC would cut a file before we know it is regular: truncate after the check.
    bool truncate = (flags & O_TRUNC) != 0;
    flags &= ~O_TRUNC;
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so the file tested is the one used even if the
    // path changes in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (why) *why = path + " is not a regular file";
        return nullptr;
    }
    // Regular files never block; plain blocking reads and writes from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (truncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        if (why) *why = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // On success the stream owns the descriptor, so only the failure branch closes it. Unlike
    // fopen, fdopen does not truncate for "wb".
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        ::close(fd);
        if (why) *why = "cannot open " + path;
    }
    return f;
}

std::optional<std::string> ReadText(const std::string& path) {
    FILE* f = OpenRegular(path, "rb");
    if (!f) return std::nullopt;
    std::string text;
    struct stat st {};
    // The size is only a hint for the allocation; the loop below reads to the real end.
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart.
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return std::nullopt;
    return text;
}

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
    auto text = ReadText(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

bool WriteAtomic(const std::string& path, std::string_view bytes, unsigned mode) {
    std::error_code ec;
    fs::path target(path);
    // The error is not looked at here; if the folder is missing, the open below fails.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // In the target's own folder, because rename cannot cross file systems. The process id keeps
    // two processes from sharing a temporary file.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    // A left-over temporary file keeps its old bits; set them again.
    if (fd >= 0) ::fchmod(fd, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    size_t off = 0;
    // One write may take only part of the bytes, so the loop goes on from the offset reached.
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        off += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    bool ok = ::fsync(fd) == 0;
    // close stands first in the expression so that it runs even when fsync failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In the browser the data folder lives in memory until IndexedDB has it.
    EM_ASM(if (Module.nmSyncData) Module.nmSyncData(););
#endif
    return true;
}

bool MakeDirs(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Asks for the end state, since create_directories returns false when the folder already
    // existed.
    return fs::is_directory(path, ec);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Remove(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    // A path that does not exist is no error, so removing it succeeds.
    return !ec;
}

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Whole parts are compared: "a..b/c" passes, while "a/../b" is refused although it would
        // stay inside. A trailing slash gives an empty last part, which is accepted.
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    std::string out(a);
    // "a" and "a/" joined with "b" both give "a/b"; a slash at the start of the second part is
    // kept.
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

}  // namespace FileUtil
