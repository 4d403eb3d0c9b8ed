/*
 * Fills one pooled attachment cell: OnCreate finds the icon and label once, and UpdateUI
 * overwrites both each time the cell is reused.
 */
#include "screens/UIMailAttachItem.h"

#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/MailText.h"

NM_REGISTER_COMPONENT(UIMailAttachItem);

void UIMailAttachItem::OnCreate() {
    Node* n = GetNode();
    if (Node* s = n->Find("Icon")) m_SpriteOfIcon = Ref<UISprite>(s->GetComponent<UISprite>());
    if (Node* l = n->Find("LabelQTY")) m_LabelOfQTY = Ref<UILabel>(l->GetComponent<UILabel>());
}

void UIMailAttachItem::UpdateUI(int itemCode, int qty) {
    if (UISprite* s = m_SpriteOfIcon.Get()) {
        // Code 7 gives "ITEM_7". The name is set before MakePixelPerfect so that the size follows
        // the new sprite.
        s->spriteName = "ITEM_" + std::to_string(itemCode);
        s->MakePixelPerfect();
    }
    if (UILabel* l = m_LabelOfQTY.Get()) l->SetText(MailText::Format(TextManager::Instance()->GetBundleText(610008), {std::to_string(qty)}));
    Show();
}

void UIMailAttachItem::DisposeObject() {
    ZpObject::DisposeObject();
    // Pushed last, since from then on the pool may hand this cell out again.
    PoolManager::Instance()->Push<UIMailAttachItem>(this);
}
