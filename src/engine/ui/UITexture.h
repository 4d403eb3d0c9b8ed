#pragma once
#include "engine/ui/UIWidget.h"

#include <memory>

class Texture;

// A whole picture (backgrounds, cut scenes, banners). An empty texture draws nothing.
class UITexture : public UIWidget {
    NM_TYPE(UITexture)
public:
    std::shared_ptr<Texture> mainTexture;

    // "texture": a built-in picture path.
    void ReadTemplate(const Json& j) override;
    void MakePixelPerfect() override;
};
