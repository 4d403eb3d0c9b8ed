/*
 * Reads a sprite's atlas, name and fill settings from a template, and can size the widget to the
 * sprite's own pixels.
 */
#include "engine/ui/UISprite.h"

#include "engine/ComponentRegistry.h"
#include "engine/Template.h"
#include "engine/meta/Json.h"

NM_REGISTER_COMPONENT(UISprite);

void UISprite::ReadTemplate(const Json& j) {
    UIWidget::ReadTemplate(j);
    if (auto it = j.find("atlas"); it != j.end() && it->is_string()) atlas = AtlasData::LoadBuiltIn(it->get<std::string>());
    spriteName = TemplateValue(j, "sprite", spriteName);
    std::string t = TemplateValue(j, "spriteType", std::string());
    // A missing or unknown name leaves the current type.
    if (t == "Sliced") type = Type::Sliced;
    else if (t == "Filled") type = Type::Filled;
    else if (t == "Simple") type = Type::Simple;
    if (TemplateValue(j, "fillDirection", std::string()) == "Vertical") fillDirection = FillDirection::Vertical;
    fillAmount = TemplateValue(j, "fillAmount", fillAmount);
    invert = TemplateValue(j, "invert", invert);
    m_bPixelPerfect = TemplateValue(j, "pixelPerfect", false);
}

void UISprite::OnCreate() {
    // Done here rather than in ReadTemplate, once the atlas and sprite name are both set; it
    // replaces the width and height set before.
    if (m_bPixelPerfect) MakePixelPerfect();
}

void UISprite::MakePixelPerfect() {
    if (const UISpriteData* d = GetSpriteData()) {
        width = static_cast<float>(d->width);
        height = static_cast<float>(d->height);
    }
}
