#pragma once
#include "engine/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Texture;

// One picture inside an atlas sheet, in sheet pixels (origin top-left, as sheets are made);
// the border is the nine-slice margin of sliced sprites.
struct UISpriteData {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool solid = false;  // one flat colour: drawn as a filled rectangle
};

// A sheet and its sprite table, shared by every sprite that uses it.
class AtlasData {
public:
    std::string name;
    std::shared_ptr<Texture> texture;
    std::vector<UISpriteData> sprites;

    const UISpriteData* GetSprite(std::string_view spriteName) const;
    // {"sprites": [{"name", "x", "y", "w", "h", "border": [l, b, r, t], "solid"}]} over a sheet.
    static std::shared_ptr<AtlasData> FromJson(const Json& table, std::shared_ptr<Texture> sheet, std::string name);
    // A built-in atlas by name: "Atlas/{name}.json" with its sheet "Atlas/{name}.png"; kept.
    static std::shared_ptr<AtlasData> LoadBuiltIn(std::string_view atlasName);
};

// The atlas component a layout object carries (what atlas loading returns).
class UIAtlas : public Component {
    NM_TYPE(UIAtlas)
public:
    std::shared_ptr<AtlasData> data;

    // "atlas": a built-in atlas name.
    void ReadTemplate(const Json& j) override;
    const UISpriteData* GetSprite(std::string_view name) const { return data ? data->GetSprite(name) : nullptr; }
};
