/*
 * Shows one comment line: a sprite picked by the speaker's code and a text picked by its text
 * code. OnCreate finds the widgets, UpdateUI fills and shows the line, and DisposeObject blanks it
 * and returns it to the pool.
 */
#include "screens/UICaseFileProfileComment.h"

#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/CaseFileText.h"

NM_REGISTER_COMPONENT(UICaseFileProfileComment);

void UICaseFileProfileComment::OnCreate() {
    Node* n = GetNode();
    if (Node* s = n->Find("Sprite")) m_Sprite = Ref<UISprite>(s->GetComponent<UISprite>());
    if (Node* l = n->Find("Label")) m_Label = Ref<UILabel>(l->GetComponent<UILabel>());
}

void UICaseFileProfileComment::UpdateUI(int _code, int _text) {
    if (UISprite* s = m_Sprite.Get()) s->spriteName = "incident file_z_" + CaseFileText::Digits(_code, 2) + "_Enable";
    if (UILabel* l = m_Label.Get()) l->SetText(TextManager::Instance()->GetBundleText(_text));
    Show();
}

void UICaseFileProfileComment::DisposeObject() {
    if (UILabel* l = m_Label.Get()) l->SetText("");
    ZpObject::DisposeObject();
    // Comes last, so the line is already blanked and disposed when the pool can hand it out again.
    PoolManager::Instance()->Push<UICaseFileProfileComment>(this);
}
