// What both digests (the desktop's libcrypto one and the browser's own) build on Update and
// HexDigest: one buffer, one file.
#include "engine/FileUtil.h"
#include "engine/Md5.h"

#include <cstdio>
#include <vector>

std::string Md5::Of(std::string_view bytes) {
    Md5 m;
    m.Update(bytes.data(), bytes.size());
    return m.HexDigest();
}

std::string Md5::OfFile(const std::string& path) {
    FILE* f = FileUtil::OpenRegular(path, "rb");
    if (!f) return {};
    Md5 m;
    std::vector<char> buf(1 << 16);
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) m.Update(buf.data(), n);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    return bad ? std::string() : m.HexDigest();
}
