/*
 * Draws a single step of the journal as either a reward to win or a filled bar, with a cursor that
 * can pulse. UpdateUI sets the whole look from the table row and the stored count; later the
 * owning screen moves the step on with UpdateRewarded and DisableRewardAni. The bar's enabled flag
 * doubles as the done state that IsRewarded reports, so nothing else should switch it. Disposal
 * hands the object back to its pool.
 */
#include "screens/UIInvestigationReportReward.h"

#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/MailText.h"

#include <cmath>

NM_REGISTER_COMPONENT(UIInvestigationReportReward);

void UIInvestigationReportReward::OnCreate() {
    Node* n = GetNode();
    m_RootOfReward = Ref<Node>(n->Find("Reward"));
    if (Node* l = n->Find("Reward/LabelReward")) m_LabelOfReward = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* s = n->Find("Reward/Icon")) m_SpriteOfIcon = Ref<UISprite>(s->GetComponent<UISprite>());
    if (Node* s = n->Find("Bar")) m_SpriteOfBar = Ref<UISprite>(s->GetComponent<UISprite>());
    if (Node* s = n->Find("Cursor")) m_SpriteOfCursor = Ref<UISprite>(s->GetComponent<UISprite>());
    if (Node* l = n->Find("LabelDesc")) m_LabelOfDesc = Ref<UILabel>(l->GetComponent<UILabel>());
}

// Compares the step's index with the count of steps done. With a count of 2, steps 1 and 2 show
// the bar, step 2 also the cursor, and steps 3 to 5 their rewards. With a count of 0 the first
// step has no cursor.
void UIInvestigationReportReward::UpdateUI(const INVESTIGATION_REWARD_DATA& data) {
    m_Data = data;
    m_fTime = 0;
    int q = DataManager::Instance()->UserData().INVESTIGATION_QTY;
    if (UISprite* c = m_SpriteOfCursor.Get()) {
        c->GetNode()->SetActive(q == data.INDEX);
        c->alpha = 1;
    }
    if (UISprite* b = m_SpriteOfBar.Get()) b->SetEnabled(q >= data.INDEX);
    if (Node* r = m_RootOfReward.Get()) r->SetActive(q < data.INDEX);
    const TextManager* tm = TextManager::Instance();
    if (UILabel* l = m_LabelOfReward.Get()) l->SetText(MailText::Format(tm->GetBundleText(610008), {std::to_string(data.REWARD.QTY)}));
    if (UISprite* s = m_SpriteOfIcon.Get()) s->spriteName = "ITEM_" + std::to_string(data.REWARD.INDEX);
    if (UILabel* l = m_LabelOfDesc.Get()) {
        switch (data.INDEX) {
            case 1: l->SetText(tm->GetBundleText(51007)); break;
            case 3: l->SetText(tm->GetBundleText(51008)); break;
            case 5: l->SetText(tm->GetBundleText(51009)); break;
            case 2:
            // Cleared on purpose: a pooled step may still carry the text of its last use.
            case 4: l->SetText(""); break;
            default: break;
        }
    }
    Show();
}

bool UIInvestigationReportReward::IsRewarded() const {
    UISprite* b = m_SpriteOfBar.Get();
    return b && b->IsEnabled();
}

// Works without reading the stored count; setting the time to kANIMATION_TIME is what starts the
// pulse in Update.
void UIInvestigationReportReward::UpdateRewarded() {
    if (UISprite* b = m_SpriteOfBar.Get()) b->SetEnabled(true);
    if (UISprite* c = m_SpriteOfCursor.Get()) c->GetNode()->SetActive(true);
    if (Node* r = m_RootOfReward.Get()) r->SetActive(false);
    m_fTime = kANIMATION_TIME;
}

void UIInvestigationReportReward::DisableRewardAni() {
    m_fTime = 0;
    if (UISprite* c = m_SpriteOfCursor.Get()) {
        // The pulse may be cut off while faded, so full alpha is restored for the next time the
        // cursor shows.
        c->alpha = 1;
        c->GetNode()->SetActive(false);
    }
}

void UIInvestigationReportReward::Update(float dt) {
    if (m_fTime <= 0) return;
    // Clamping to 0 makes the last frame land on cos(0), an alpha of exactly 1. Over the 2 seconds
    // alpha goes from 1 at 2.0 left to 0.2 at 1.5, 1 at 1.0, 0.2 at 0.5 and back to 1.
    m_fTime = std::max(0.0f, m_fTime - dt);
    // Two slow pulses, ending fully shown.
    if (UISprite* c = m_SpriteOfCursor.Get()) c->alpha = 0.6f + 0.4f * std::cos(m_fTime * 3.14159265f * 2 / kANIMATION_TIME * 2);
}

bool UIInvestigationReportReward::IsCursorShown() const {
    UISprite* c = m_SpriteOfCursor.Get();
    return c && c->GetNode()->ActiveSelf();
}

bool UIInvestigationReportReward::IsRewardShown() const {
    Node* r = m_RootOfReward.Get();
    return r && r->ActiveSelf();
}

// The push comes last, after the data and the base object are reset; from then on the caller must
// not use its pointer.
void UIInvestigationReportReward::DisposeObject() {
    m_Data = INVESTIGATION_REWARD_DATA{};
    m_fTime = 0;
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UIInvestigationReportReward>(this);
}
