/*
 * Fills a pooled icon-and-amount figure: OnCreate finds its child widgets, UpdateUI sets them,
 * shows the node and plays the "Float" animation, and DisposeObject pushes it back to the pool.
 */
#include "content/UIAssetDirection.h"

#include "core/PoolManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

NM_REGISTER_COMPONENT(UIAssetDirection);

void UIAssetDirection::OnCreate() {
    if (Node* n = GetNode()->Find("Icon")) m_SpriteIcon = Ref<UISprite>(n->GetComponent<UISprite>());
    if (Node* n = GetNode()->Find("LabelQTY")) m_LabelQTY = Ref<UILabel>(n->GetComponent<UILabel>());
    AddHandler("DisposeObject", [this] { DisposeObject(); });
}

void UIAssetDirection::UpdateUI(int _itemCode, int _qty) {
    if (UISprite* icon = m_SpriteIcon.Get()) {
        icon->spriteName = "ITEM_" + std::to_string(_itemCode);
        icon->MakePixelPerfect();
    }
    // A negative number brings its own sign and zero gets none: 5 gives "+5", 0 gives "0" and -3
    // gives "-3".
    if (UILabel* label = m_LabelQTY.Get()) label->SetText((_qty > 0 ? "+" : "") + std::to_string(_qty));
    Show();
    if (auto* anim = GetNode()->GetComponent<Animation>()) anim->Play("Float");
}

void UIAssetDirection::DisposeObject() {
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UIAssetDirection>(this);
}
