/*
 * Loads a picture by path; the widget takes the picture's size only through MakePixelPerfect.
 */
#include "engine/ui/UITexture.h"

#include "engine/ComponentRegistry.h"
#include "engine/meta/Json.h"
#include "engine/render/Texture.h"

NM_REGISTER_COMPONENT(UITexture);

void UITexture::ReadTemplate(const Json& j) {
    UIWidget::ReadTemplate(j);
    // A value that is not a string leaves mainTexture as it was.
    if (auto it = j.find("texture"); it != j.end() && it->is_string()) mainTexture = Texture::LoadBuiltIn(it->get<std::string>());
}

void UITexture::MakePixelPerfect() {
    if (!mainTexture) return;
    width = static_cast<float>(mainTexture->Width());
    height = static_cast<float>(mainTexture->Height());
}
