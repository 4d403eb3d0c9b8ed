#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The asset "AssetBundleManifest" of a manifest package: every package of a content version
// with its 128-bit content hash, in order. Stored as
//   {"AssetBundles": [{"Name": "scripts", "Hash": "32 hex digits"}, ...]}
struct AssetBundleManifest {
    static constexpr std::string_view kAssetName = "AssetBundleManifest";
    std::vector<std::pair<std::string, std::string>> bundles;

    // Null when the text is not a manifest; entries with unsafe names or malformed hashes
    // make the whole manifest invalid.
    static std::optional<AssetBundleManifest> Parse(std::string_view text);
    std::string ToText() const;
    std::optional<std::string> HashOf(std::string_view name) const;
};
