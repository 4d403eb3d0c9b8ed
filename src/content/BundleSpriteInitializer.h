#pragma once
#include "core/ZpObject.h"

class UISprite;

// Fills a sprite from an atlas of the Atlas package when its node is created, then leaves.
// Template fields: "sprite" (node path of the sprite widget, "" for this node), "atlasName",
// "spriteName", "bundleName" (not read).
class BundleSpriteInitializer : public ZpObject {
    NM_TYPE(BundleSpriteInitializer)
public:
    void ReadTemplate(const Json& data) override;
    void OnCreate() override;

    Ref<UISprite> m_Sprite;
    std::string m_sAtlasName, m_sSpriteName, m_sBundleName;

private:
    std::string m_sSpritePath;
};
