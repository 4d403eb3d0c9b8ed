#pragma once
#include "core/ZpObject.h"

class UITexture;

// Fills a texture from a content package when its node is created, then leaves. Template
// fields: "texture" (node path, "" for this node), "bundleName", "texturePath", "textureName".
class BundleTextureInitializer : public ZpObject {
    NM_TYPE(BundleTextureInitializer)
public:
    void ReadTemplate(const Json& data) override;
    void OnCreate() override;

    Ref<UITexture> m_Texture;
    std::string m_sBundleName, m_sTexturePath, m_sTextureName;

private:
    std::string m_sTexturePathInTree;
};
