/*
 * Turns the collected asset references into errors for those the source trees cannot satisfy.
 * Check() walks the list once and sends each reference one of two ways: a ".prefab" path goes
 * through Finder::AtlasAt(), which loads the table once and keeps it, while other paths need just
 * a matching file from Finder::Find(). An atlas keeps its own error text and reported flag between
 * references, so the Finder has to live for the whole walk. Problems go to the Diagnostics, and
 * the walk carries on after each one.
 */
#include "AssetChecker.h"

#include "AssetRefs.h"
#include "ContentPacker.h"
#include "engine/FileUtil.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace pack {
namespace {

// What one atlas table offers; `error` says why it cannot be used.
struct Atlas {
    std::set<std::string> sprites;
    std::string error;
    // Set by Check() through the reference AtlasAt() returns, so it holds for later references to
    // the same table.
    bool reported = false;  // an unusable atlas is reported once, not once per sprite
};

// Resolves package paths against the source trees and caches parsed atlas tables, failed ones
// included, so a bad table is neither read nor parsed twice.
class Finder {
public:
    explicit Finder(const std::vector<std::string>& sources) : m_Sources(sources) {}

    // The source file holding `path` of package kind `kind`, or nullopt.
    std::optional<fs::path> Find(const std::string& kind, const std::string& path) const {
        std::string folder = ContentPacker::AssetFolderOf(kind);
        if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return std::nullopt;
        // The package folder is cut off because a source tree holds the file under the kind's name
        // instead: root, kind, then the rest.
        std::string rel = path.substr(folder.size());
        // A path with ".." anywhere in it counts as not found, so a lookup cannot climb out of the
        // kind's folder.
        if (rel.empty() || rel.find("..") != std::string::npos) return std::nullopt;
        // The trees are tried in the order given, and the first one holding the file wins.
        for (const auto& root : m_Sources) {
            fs::path file = fs::path(root) / kind / rel;
            // With an error_code the test does not throw; a root that cannot be read simply does
            // not hold the file.
            std::error_code ec;
            if (fs::is_regular_file(file, ec)) return file;
        }
        return std::nullopt;
    }

    Atlas& AtlasAt(const std::string& kind, const std::string& path) {
        auto key = kind + ":" + path;
        auto it = m_Atlases.find(key);
        if (it != m_Atlases.end()) return it->second;
        // The entry is made before the checks, so the early returns below leave their error in the
        // cache. References into a std::map stay valid when later atlases are added.
        Atlas& a = m_Atlases[key];
        auto file = Find(kind, path);
        if (!file) {
            a.error = "which no package holds";
            return a;
        }
        auto text = FileUtil::ReadText(file->string());
        // Parsing without exceptions gives a discarded value on bad JSON. An unreadable file is
        // parsed as empty text and ends the same way, in the error below.
        auto table = nlohmann::json::parse(text ? *text : std::string(), nullptr, false);
        if (table.is_discarded() || !table.is_object() || !table.contains("sheet") || !table["sheet"].is_string() ||
            !table.contains("sprites") || !table["sprites"].is_array()) {
            a.error = "whose table " + file->string() + " is not an atlas table";
            return a;
        }
        // The sheet is named from the bundle target directory, so it lies in the same kind.
        std::string sheet = table["sheet"].get<std::string>();
        if (!Find(kind, sheet)) {
            a.error = "whose sheet " + sheet + " no package holds";
            return a;
        }
        // Entries without a string name are passed over; a reference to such a sprite is then
        // reported as not held.
        for (const auto& s : table["sprites"])
            if (s.is_object() && s.contains("name") && s["name"].is_string()) a.sprites.insert(s["name"].get<std::string>());
        return a;
    }

private:
    std::vector<std::string> m_Sources;
    std::map<std::string, Atlas> m_Atlases;
};

const char* KindWord(const std::string& package) {
    if (package == "BGM" || package == "Effect") return "sound";
    if (package == "Voice") return "voice";
    return "picture";
}

// Where a hand-made file goes in a source tree: the package's folder, then the path after
// the package's name ("Textures/BG/HARBOR.png" -> "BG/HARBOR.png").
std::string TreePathOf(const std::string& package, const std::string& path) {
    std::string marker = package + "/";
    if (path.compare(0, marker.size(), marker) == 0) return path;
    size_t at = path.find("/" + marker);
    // The +1 drops the slash that was matched in front of the package name. A path that does not
    // contain the package's folder gets it put in front: "Ads/A.png" in package "P" becomes
    // "P/Ads/A.png".
    return at == std::string::npos ? marker + path : path.substr(at + 1);
}

}  // namespace

void AssetChecker::Check(const ContentTree& tree, const std::vector<std::string>& sources, Diagnostics& diag) {
    Finder finder(sources);
    for (const AssetRef& ref : CollectAssetRefs(tree)) {
        // The client's own requests have no row; they are reported against the package folder.
        std::string file = ref.file.empty() ? ref.package : ref.file;
        std::string where = " (package " + ref.package + (ref.file.empty() ? ", used by the client)" : ")");
        // The suffix is 7 characters long, and the size must exceed that, so a bare ".prefab" is
        // treated as an ordinary file.
        if (ref.path.size() > 7 && ref.path.compare(ref.path.size() - 7, 7, ".prefab") == 0) {
            Atlas& atlas = finder.AtlasAt(ref.package, ref.path);
            if (!atlas.error.empty()) {
                // exchange() returns the old flag while setting it, so the first reference reports
                // the atlas and later ones stay silent.
                if (!std::exchange(atlas.reported, true))
                    diag.Error(file, ref.line, "names the atlas " + ref.path + where + ", " + atlas.error);
            } else if (!ref.sprite.empty() && !atlas.sprites.count(ref.sprite)) {
                diag.Error(file, ref.line, "names the sprite \"" + ref.sprite + "\" of " + ref.path + where + ", which that atlas does not hold");
            }
            // The atlas branch ends here, since AtlasAt() has already looked for the table and its
            // sheet.
            continue;
        }
        if (!finder.Find(ref.package, ref.path))
            diag.Error(file, ref.line, "names the " + std::string(KindWord(ref.package)) + " " + ref.path + where +
                                           ", which no package holds; make it with `nightmark-pack assets SRC -o LIST && artgen content LIST ART`, "
                                           "or put a hand-made file at " + TreePathOf(ref.package, ref.path) + " in a source tree");
    }
}

}  // namespace pack
