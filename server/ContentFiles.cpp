/*
 * Turns a version and a relative path into a real file under the content root. The constructor
 * resolves the root once; Resolve then checks the path's text segment by segment, resolves links
 * and tests the result against the root. Both checks count: the first refuses dot segments and
 * control characters, the second catches links that lead elsewhere.
 */
#include "ContentFiles.h"

#include "ServerLog.h"
#include "WireCheck.h"

namespace fs = std::filesystem;

ContentFiles::ContentFiles(fs::path root) {
    if (root.empty()) return;
    std::error_code ec;
    m_Root = fs::canonical(root, ec);
    if (ec) {
        ServerLog::Error("ContentFiles", "content root " + root.string() + " not found; no content served");
        m_Root.clear();
    }
}

std::optional<fs::path> ContentFiles::Resolve(const std::string& version, const std::string& path) const {
    if (m_Root.empty() || !WireCheck::DecimalKey(version, 999999999)) return std::nullopt;
    if (path.empty() || path.size() > 1024) return std::nullopt;
    fs::path relative;
    size_t start = 0;
    // `<=` gives a trailing slash one more, empty segment: for "a/" the second round starts at 2,
    // the size, and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment[0] == '.') return std::nullopt;
        for (unsigned char c : segment)
            if (c < 0x20 || c == '\\' || c == 0x7f) return std::nullopt;
        relative /= segment;
        start = end + 1;
    }
    std::error_code ec;
    fs::path file = fs::canonical(m_Root / "AOS" / version / relative, ec);
    if (ec) return std::nullopt;
    // canonical() resolved every link, so a prefix test now holds for the real location.
    auto rootText = m_Root.string() + "/";
    // The slash at the end of rootText keeps a sibling such as /data/content2 from matching
    // /data/content.
    if (file.string().compare(0, rootText.size(), rootText) != 0) return std::nullopt;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::string ContentFiles::ContentType(const fs::path& file) {
    auto ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}
