#include "engine/ui/UISprite.h"

#include "engine/ComponentRegistry.h"
#include "engine/meta/Json.h"

NM_REGISTER_COMPONENT(UISprite);

void UISprite::ReadTemplate(const Json& j) {
    UIWidget::ReadTemplate(j);
    if (auto it = j.find("atlas"); it != j.end() && it->is_string()) atlas = AtlasData::LoadBuiltIn(it->get<std::string>());
    spriteName = j.value("sprite", spriteName);
    std::string t = j.value("spriteType", std::string());
    if (t == "Sliced") type = Type::Sliced;
    else if (t == "Filled") type = Type::Filled;
    else if (t == "Simple") type = Type::Simple;
    if (j.value("fillDirection", std::string()) == "Vertical") fillDirection = FillDirection::Vertical;
    fillAmount = j.value("fillAmount", fillAmount);
    invert = j.value("invert", invert);
    m_bPixelPerfect = j.value("pixelPerfect", false);
}

void UISprite::OnCreate() {
    if (m_bPixelPerfect) MakePixelPerfect();
}

void UISprite::MakePixelPerfect() {
    if (const UISpriteData* d = GetSpriteData()) {
        width = static_cast<float>(d->width);
        height = static_cast<float>(d->height);
    }
}
