#pragma once
#include "engine/Component.h"
#include "engine/meta/Math.h"

// Base of everything that draws: size in UI units, pivot (0..1 from the lower-left), colour,
// alpha and depth within its panel.
class UIWidget : public Component {
    NM_TYPE(UIWidget)
public:
    float width = 100;
    float height = 100;
    Vector2 pivot{0.5f, 0.5f};
    Color color;
    float alpha = 1;
    int depth = 0;

    void ReadTemplate(const Json& data) override;
    // The widget's rectangle in world (UI) units.
    Rect WorldRect() const;
    // Alpha multiplied through the widget, its panel chain.
    float FinalAlpha() const;
    void SetDimensions(float w, float h) {
        width = w;
        height = h;
    }
    // Sizes the widget to its picture (sprites, textures); nothing for plain widgets.
    virtual void MakePixelPerfect() {}
    // Bounds of the active widgets under `content` (itself included) in the local space of
    // `relativeTo`; an empty rectangle at the origin when there are none.
    static Rect CalculateRelativeBounds(const Node* relativeTo, const Node* content);
    // Plain widgets draw a rectangle of their colour only when asked to (`fill` in templates).
    bool fill = false;
};
