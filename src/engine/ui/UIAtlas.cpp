/*
 * Builds sprite tables from JSON and pairs them with their sheet textures. LoadBuiltIn reads the
 * table text, has FromJson parse its sprites over the texture of the same base name, and keeps the
 * result by atlas name. UIAtlas only holds a shared pointer to that data.
 */
#include "engine/ui/UIAtlas.h"

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/meta/Json.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <map>

NM_REGISTER_COMPONENT(UIAtlas);

namespace {
// Sprite tables come with content packages: a value of the wrong kind reads as the default.
int IntOr(const Json& o, const char* key, int fallback) {
    auto it = o.find(key);
    // Read as double and cut towards zero, so 12.7 becomes 12.
    return it != o.end() && it->is_number() ? static_cast<int>(it->get<double>()) : fallback;
}
}  // namespace

// The first of duplicate names wins. The pointer leads into the sprites vector, so it lasts only
// until that vector changes.
const UISpriteData* AtlasData::GetSprite(std::string_view spriteName) const {
    for (const auto& s : sprites)
        if (s.name == spriteName) return &s;
    return nullptr;
}

// Does not return null: a table without a sprites array gives an atlas with no sprites. Negative
// positions and sizes become 0.
std::shared_ptr<AtlasData> AtlasData::FromJson(const Json& table, std::shared_ptr<Texture> sheet, std::string name) {
    auto atlas = std::make_shared<AtlasData>();
    atlas->name = std::move(name);
    atlas->texture = std::move(sheet);
    auto it = table.is_object() ? table.find("sprites") : table.end();
    if (!table.is_object() || it == table.end() || !it->is_array()) return atlas;
    for (const auto& s : *it) {
        if (!s.is_object()) continue;
        UISpriteData d;
        if (auto n = s.find("name"); n != s.end() && n->is_string()) d.name = n->get<std::string>();
        d.x = std::max(0, IntOr(s, "x", 0));
        d.y = std::max(0, IntOr(s, "y", 0));
        d.width = std::max(0, IntOr(s, "w", 0));
        d.height = std::max(0, IntOr(s, "h", 0));
        if (auto v = s.find("solid"); v != s.end() && v->is_boolean()) d.solid = v->get<bool>();
        // A border without exactly four entries is ignored as a whole; [4, 6, 5, 8] means left 4,
        // bottom 6, right 5, top 8.
        if (auto b = s.find("border"); b != s.end() && b->is_array() && b->size() == 4) {
            int v[4];
            for (size_t k = 0; k < 4; ++k) v[k] = (*b)[k].is_number() ? std::max(0, static_cast<int>((*b)[k].get<double>())) : 0;
            d.borderLeft = v[0], d.borderBottom = v[1], d.borderRight = v[2], d.borderTop = v[3];
        }
        atlas->sprites.push_back(std::move(d));
    }
    return atlas;
}

std::shared_ptr<AtlasData> AtlasData::LoadBuiltIn(std::string_view atlasName) {
    static std::map<std::string, std::shared_ptr<AtlasData>, std::less<>> cache;
    if (auto it = cache.find(atlasName); it != cache.end()) return it->second;
    std::string base = "Atlas/" + std::string(atlasName);
    std::shared_ptr<AtlasData> atlas;
    auto text = Resources::LoadText(base);
    // Parsing with exceptions off returns a discarded value on bad syntax, so absent and malformed
    // text share the warning below.
    Json table = text ? Json::parse(*text, nullptr, false) : Json();
    if (table.is_discarded() || !table.is_object()) {
        Log::WarningOnce("Atlas:" + base, "AtlasData::LoadBuiltIn", "no built-in atlas " + base);
    } else {
        // The atlas is made even if its sheet can't be loaded, so texture may be null.
        atlas = FromJson(table, Texture::LoadBuiltIn(base), std::string(atlasName));
    }
    // Null is kept as well, so a failed name is not read again.
    cache.emplace(std::string(atlasName), atlas);
    return atlas;
}

void UIAtlas::ReadTemplate(const Json& j) {
    // An unknown name sets data to null, while an absent key leaves it alone.
    if (auto it = j.find("atlas"); it != j.end() && it->is_string()) data = AtlasData::LoadBuiltIn(it->get<std::string>());
}
