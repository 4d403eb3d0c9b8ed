/*
 * Turns a request path into one regular file below the root folder and fills the response with a
 * 304, a gzip body or a reference to the file on disk. The path is checked first as text, then as
 * a resolved path, and headers are written only after both, so a false result leaves the response
 * untouched. Compressed bytes come from a cache guarded by a mutex, where an entry counts only
 * while the file's time and size are unchanged.
 */
#include "WebRoot.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Already compressed, or too small to gain from it.
bool WorthCompressing(const fs::path& file, uint64_t size) {
    auto ext = file.extension().string();
    return size >= 1024 && ext != ".png" && ext != ".ogg" && ext != ".jpg" && ext != ".gz";
}

// Packs in one call: deflateBound sizes the buffer for the worst case, so a single Z_FINISH can
// end the stream. A failure gives an empty string, which a real gzip stream never is.
std::string Gzip(const std::string& bytes) {
    z_stream z{};
    // Window bits 15 plus 16 ask zlib for a gzip header and trailer instead of its own wrapper, to
    // match the Content-Encoding sent.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

bool AcceptsGzip(const HttpServer::Request& req) {
    std::string accept = req.Header("Accept-Encoding");
    for (auto& c : accept) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return accept.find("gzip") != std::string::npos;
}
}  // namespace

WebRoot::WebRoot(fs::path root) : m_Root(std::move(root)) {
    // Serve compares resolved paths with the root, so the root has to be resolved too; when that
    // fails the path stays as given.
    std::error_code ec;
    auto canonical = fs::canonical(m_Root, ec);
    if (!ec) m_Root = canonical;
}

std::string WebRoot::ContentType(const fs::path& file) {
    auto ext = file.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js") return "text/javascript; charset=utf-8";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

bool WebRoot::Serve(const HttpServer::Request& req, HttpServer::Response& res) {
    std::string rel = req.path.empty() ? std::string() : req.path.substr(1);
    if (rel.empty() || rel.back() == '/') rel += "index.html";
    // Only plain names below the folder: no "..", no hidden files, nothing that leaves it.
    if (rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos) return false;
    std::istringstream parts(rel);
    for (std::string part; std::getline(parts, part, '/');)
        if (part.empty() || part[0] == '.') return false;
    std::error_code ec;
    // Resolving follows symbolic links and fails for a missing file, so a link that leads out of
    // the folder shows its real target to the check below.
    fs::path file = fs::canonical(m_Root / rel, ec);
    if (ec || !fs::is_regular_file(file, ec)) return false;
    // Compares whole path parts, not characters: with root /srv/web, the file /srv/web2/a differs
    // at web2 and is refused.
    auto [end, _] = std::mismatch(m_Root.begin(), m_Root.end(), file.begin(), file.end());
    if (end != m_Root.end()) return false;
    uint64_t size = fs::file_size(file, ec);
    if (ec) return false;
    auto mtime = fs::last_write_time(file, ec);
    if (ec) return false;

    auto stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(mtime.time_since_epoch()).count();
    std::string etag = "\"" + std::to_string(size) + "-" + std::to_string(stamp) + "\"";
    // The names carry no version: the browser keeps the files but asks each visit (304 is cheap).
    res.SetHeader("Cache-Control", "no-cache");
    res.SetHeader("ETag", etag);
    res.SetHeader("Vary", "Accept-Encoding");
    res.SetHeader("X-Content-Type-Options", "nosniff");
    if (req.Header("If-None-Match") == etag) {
        res.status = 304;
        return true;
    }
    res.contentType = ContentType(file);
    if (AcceptsGzip(req) && WorthCompressing(file, size)) {
        if (auto gz = Gzipped(file, mtime, size)) {
            res.SetHeader("Content-Encoding", "gzip");
            res.body = *gz;
            return true;
        }
    }
    res.filePart = HttpServer::Response::FilePart{file, 0, size};
    return true;
}

// The lock is dropped while the file is read and packed, so a slow file holds up no other request;
// two requests may then pack the same file, and the later store stays. A null result is stored as
// well, which saves packing a file again that did not shrink enough.
std::shared_ptr<const std::string> WebRoot::Gzipped(const fs::path& file, fs::file_time_type mtime, uint64_t size) {
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_Packed.find(file);
        if (it != m_Packed.end() && it->second.mtime == mtime && it->second.size == size) return it->second.gzip;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::shared_ptr<const std::string> gz;
    if (in.good() || in.eof()) {
        std::string packed = Gzip(bytes);
        // Kept only when it saves a tenth or more.
        if (!packed.empty() && packed.size() < bytes.size() - bytes.size() / 10) gz = std::make_shared<const std::string>(std::move(packed));
    }
    std::lock_guard lock(m_Mutex);
    m_Packed[file] = Packed{mtime, size, gz};
    return gz;
}
