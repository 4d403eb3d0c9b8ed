/*
 * Converts between the JSON text of a bundle list and a vector of name and hash pairs. Parsing is
 * all or nothing: one bad entry rejects the list, so what Parse returns holds only pairs that
 * passed PackageCache's checks, in file order.
 */
#include "engine/AssetBundleManifest.h"

#include "engine/PackageCache.h"
#include "engine/meta/Json.h"

std::optional<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view text) {
    // The last argument turns exceptions off; malformed text gives a discarded value instead.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto list = j.find("AssetBundles");
    if (list == j.end() || !list->is_array()) return std::nullopt;
    AssetBundleManifest m;
    for (const auto& e : *list) {
        if (!e.is_object() || !e.contains("Name") || !e.contains("Hash") || !e["Name"].is_string() || !e["Hash"].is_string())
            return std::nullopt;
        std::string name = e["Name"], hash = e["Hash"];
        if (!PackageCache::IsValidName(name) || !PackageCache::IsValidHash(hash)) return std::nullopt;
        m.bundles.emplace_back(std::move(name), std::move(hash));
    }
    return m;
}

std::string AssetBundleManifest::ToText() const {
    Json list = Json::array();
    for (const auto& [name, hash] : bundles) list.push_back({{"Name", name}, {"Hash", hash}});
    Json j = {{"AssetBundles", list}};
    return j.dump(1);
}

std::optional<std::string> AssetBundleManifest::HashOf(std::string_view name) const {
    // Parse lets repeated names through, and the first one wins here.
    for (const auto& [n, h] : bundles)
        if (n == name) return h;
    return std::nullopt;
}
