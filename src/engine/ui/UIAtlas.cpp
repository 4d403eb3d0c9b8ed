#include "engine/ui/UIAtlas.h"

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/meta/Json.h"
#include "engine/render/Texture.h"

#include <map>

NM_REGISTER_COMPONENT(UIAtlas);

const UISpriteData* AtlasData::GetSprite(std::string_view spriteName) const {
    for (const auto& s : sprites)
        if (s.name == spriteName) return &s;
    return nullptr;
}

std::shared_ptr<AtlasData> AtlasData::FromJson(const Json& table, std::shared_ptr<Texture> sheet, std::string name) {
    auto atlas = std::make_shared<AtlasData>();
    atlas->name = std::move(name);
    atlas->texture = std::move(sheet);
    auto it = table.is_object() ? table.find("sprites") : table.end();
    if (!table.is_object() || it == table.end() || !it->is_array()) return atlas;
    for (const auto& s : *it) {
        if (!s.is_object()) continue;
        UISpriteData d;
        d.name = s.value("name", std::string());
        d.x = s.value("x", 0);
        d.y = s.value("y", 0);
        d.width = s.value("w", 0);
        d.height = s.value("h", 0);
        d.solid = s.value("solid", false);
        if (auto b = s.find("border"); b != s.end() && b->is_array() && b->size() == 4) {
            d.borderLeft = (*b)[0].get<int>();
            d.borderBottom = (*b)[1].get<int>();
            d.borderRight = (*b)[2].get<int>();
            d.borderTop = (*b)[3].get<int>();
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
    Json table = text ? Json::parse(*text, nullptr, false) : Json();
    if (table.is_discarded() || !table.is_object()) {
        Log::WarningOnce("Atlas:" + base, "AtlasData::LoadBuiltIn", "no built-in atlas " + base);
    } else {
        atlas = FromJson(table, Texture::LoadBuiltIn(base), std::string(atlasName));
    }
    cache.emplace(std::string(atlasName), atlas);
    return atlas;
}

void UIAtlas::ReadTemplate(const Json& j) {
    if (auto it = j.find("atlas"); it != j.end() && it->is_string()) data = AtlasData::LoadBuiltIn(it->get<std::string>());
}
