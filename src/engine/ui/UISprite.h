#pragma once
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIWidget.h"

#include <memory>
#include <string>

// A picture from an atlas by name. Sliced sprites stretch their centre and keep their border;
// filled sprites show the `fillAmount` part (progress bars).
class UISprite : public UIWidget {
    NM_TYPE(UISprite)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillDirection { Horizontal, Vertical };

    std::shared_ptr<AtlasData> atlas;
    std::string spriteName;
    Type type = Type::Simple;
    FillDirection fillDirection = FillDirection::Horizontal;
    float fillAmount = 1;
    bool invert = false;  // fill from the right (or top)

    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    void SetAtlas(const UIAtlas* a) { atlas = a ? a->data : nullptr; }
    // The sprite's entry in its atlas; null when the atlas or the name is missing.
    const UISpriteData* GetSpriteData() const { return atlas ? atlas->GetSprite(spriteName) : nullptr; }
    // Width and height become the sprite's own pixel size (nothing when it is missing).
    void MakePixelPerfect() override;

private:
    bool m_bPixelPerfect = false;
};
