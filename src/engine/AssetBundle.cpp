/*
 * Reads and writes single-file asset packages and keeps a registry of loaded ones by name.
 * FromFile reads the bytes and hands them to FromBytes, which checks the header, index and asset
 * ranges before it returns a package; lookups then slice the one retained byte string.
 * Registration is a separate step for the caller, and the registry holds plain pointers that the
 * destructor withdraws.
 */
#include "engine/AssetBundle.h"

#include "engine/FileUtil.h"

#include <algorithm>
#include <cstring>

namespace {
// The readers advance pos only on success. The cast to uint8_t stops a byte of 0x80 or more from
// being sign-extended where char is signed; bytes 34 12 give 0x1234.
bool ReadU16(const std::string& b, size_t& pos, uint16_t& v) {
    if (pos + 2 > b.size()) return false;
    v = static_cast<uint16_t>(static_cast<uint8_t>(b[pos]) | (static_cast<uint8_t>(b[pos + 1]) << 8));
    pos += 2;
    return true;
}
bool ReadU32(const std::string& b, size_t& pos, uint32_t& v) {
    if (pos + 4 > b.size()) return false;
    v = 0;
    // Runs from the highest byte down, so the first byte in the file ends up lowest, whatever the
    // byte order of the machine.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[pos + static_cast<size_t>(i)]);
    pos += 4;
    return true;
}
bool ReadU64(const std::string& b, size_t& pos, uint64_t& v) {
    if (pos + 8 > b.size()) return false;
    v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[pos + static_cast<size_t>(i)]);
    pos += 8;
    return true;
}
// Writes the lowest byte first, matching the readers: 0x1234 in 2 bytes becomes 34 12.
void PutLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
// Does not own the packages. The transparent comparison lets a string_view be looked up without
// building a string.
std::map<std::string, AssetBundle*, std::less<>>& Loaded() {
    static std::map<std::string, AssetBundle*, std::less<>> m;
    return m;
}
}  // namespace

std::unique_ptr<AssetBundle> AssetBundle::FromBytes(std::string name, std::string bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<AssetBundle> {
        if (error) *error = "package " + name + ": " + why;
        return nullptr;
    };
    size_t pos = 0;
    // 12 bytes cover the magic and two u32 fields, so the two reads below cannot fail and their
    // results go unchecked.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "NMPK", 4) != 0) return fail("not a package");
    pos = 4;
    uint32_t version = 0, count = 0;
    ReadU32(bytes, pos, version);
    ReadU32(bytes, pos, count);
    if (version != kFormatVersion) return fail("format version " + std::to_string(version) + " is not supported");
    // Each index entry takes at least 18 bytes, so a huge count is damage, not a big package.
    if (count > (bytes.size() - pos) / 18) return fail("index larger than the file");
    std::unique_ptr<AssetBundle> b(new AssetBundle());
    // Ranges are collected first because the size of the data area is known only once the whole
    // index has been read.
    std::vector<std::pair<std::string, std::pair<uint64_t, uint64_t>>> entries;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t len = 0;
        uint64_t off = 0, size = 0;
        if (!ReadU16(bytes, pos, len) || pos + len > bytes.size()) return fail("truncated index");
        std::string path = bytes.substr(pos, len);
        pos += len;
        if (!ReadU64(bytes, pos, off) || !ReadU64(bytes, pos, size)) return fail("truncated index");
        entries.push_back({std::move(path), {off, size}});
    }
    b->m_nDataStart = pos;
    const uint64_t dataSize = bytes.size() - pos;
    for (auto& [path, range] : entries) {
        // Subtracting avoids overflow in offset + size: with 100 data bytes, offset 10 and size
        // 2^64-1 would wrap to 9 and pass, but here the size is compared with 90. The first test
        // keeps the subtraction from going below zero.
        if (range.first > dataSize || range.second > dataSize - range.first) return fail("asset " + path + " lies past the end");
        if (!b->m_Index.emplace(path, range).second) return fail("asset " + path + " listed twice");
    }
    // Moved last, since the failure texts above still use the name and the parsing still reads the
    // bytes.
    b->m_sName = std::move(name);
    b->m_sBytes = std::move(bytes);
    return b;
}

std::unique_ptr<AssetBundle> AssetBundle::FromFile(std::string name, const std::string& path, std::string* error) {
    auto bytes = FileUtil::ReadText(path);
    if (!bytes) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    return FromBytes(std::move(name), std::move(*bytes), error);
}

std::string AssetBundle::Build(const std::map<std::string, std::string>& assets) {
    std::string out = "NMPK";
    PutLE(out, kFormatVersion, 4);
    PutLE(out, assets.size(), 4);
    // Offsets count from the start of the data area: assets of 3 and 5 bytes get offsets 0 and 3.
    // Both loops walk the same sorted map, so the data order matches the index.
    uint64_t offset = 0;
    for (const auto& [path, data] : assets) {
        PutLE(out, path.size(), 2);
        out += path;
        PutLE(out, offset, 8);
        PutLE(out, data.size(), 8);
        offset += data.size();
    }
    for (const auto& [path, data] : assets) out += data;
    return out;
}

std::optional<std::string_view> AssetBundle::LoadAsset(std::string_view path) const {
    auto it = m_Index.find(path);
    if (it == m_Index.end()) return std::nullopt;
    // The view points into this package's own bytes and must not outlive it. FromBytes has already
    // checked the range.
    return std::string_view(m_sBytes).substr(m_nDataStart + it->second.first, it->second.second);
}

std::optional<std::string> AssetBundle::LoadText(std::string_view path) const {
    auto a = LoadAsset(path);
    if (!a) return std::nullopt;
    // Copies the bytes, so the text stays valid after the package is destroyed.
    return std::string(*a);
}

std::vector<std::string> AssetBundle::AssetPaths() const {
    std::vector<std::string> out;
    for (const auto& [p, r] : m_Index) out.push_back(p);
    return out;
}

AssetBundle* AssetBundle::GetLoaded(std::string_view name) {
    auto it = Loaded().find(name);
    return it == Loaded().end() ? nullptr : it->second;
}

void AssetBundle::Register(AssetBundle* bundle) {
    // A package registered under a name already in use replaces the earlier entry without
    // destroying that package.
    if (bundle) Loaded()[bundle->m_sName] = bundle;
}

void AssetBundle::Unregister(AssetBundle* bundle) {
    if (!bundle) return;
    auto it = Loaded().find(bundle->m_sName);
    // Erases only its own entry, so destroying a replaced package leaves its successor registered.
    if (it != Loaded().end() && it->second == bundle) Loaded().erase(it);
}

// Runs while m_sName still exists, and keeps the registry from holding a pointer to a destroyed
// package.
AssetBundle::~AssetBundle() { Unregister(this); }
