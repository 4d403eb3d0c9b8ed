#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A content package: one file with a small header, an index of asset paths and the asset
// bytes. Layout (little-endian):
//   "NMPK" | u32 format version (1) | u32 asset count |
//   per asset: u16 path length, path bytes (UTF-8), u64 offset, u64 size |
//   asset bytes (offsets count from the first byte after the index)
// A damaged or truncated file is refused on load with an error text.
class AssetBundle {
public:
    static constexpr uint32_t kFormatVersion = 1;

    // Parses a package held in memory; null with `error` set when it is damaged.
    static std::unique_ptr<AssetBundle> FromBytes(std::string name, std::string bytes, std::string* error);
    static std::unique_ptr<AssetBundle> FromFile(std::string name, const std::string& path, std::string* error);
    // Writes a package: assets in path order, so equal inputs give byte-identical files.
    static std::string Build(const std::map<std::string, std::string>& assets);

    const std::string& Name() const { return m_sName; }
    bool Contains(std::string_view path) const { return m_Index.count(std::string(path)) > 0; }
    // The asset's bytes; nullopt when the package has no such path.
    std::optional<std::string_view> LoadAsset(std::string_view path) const;
    std::optional<std::string> LoadText(std::string_view path) const;
    std::vector<std::string> AssetPaths() const;
    size_t SizeBytes() const { return m_sBytes.size(); }

    // Loaded packages by name, as the engine holds them between load and unload.
    static AssetBundle* GetLoaded(std::string_view name);
    static void Register(AssetBundle* bundle);
    static void Unregister(AssetBundle* bundle);

    ~AssetBundle();

private:
    AssetBundle() = default;
    std::string m_sName;
    std::string m_sBytes;
    size_t m_nDataStart = 0;
    std::map<std::string, std::pair<uint64_t, uint64_t>, std::less<>> m_Index;
};
