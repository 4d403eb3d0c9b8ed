/*
 * Fills a log card with a speaker and words, and sizes its background and touch area to them.
 * OnCreate caches the widgets and their starting positions, UpdateUI sets the texts and stretches
 * the background, and FitCollider then sets the size that Height reports. Disposal returns the
 * slot to the pool, so UpdateUI sets text, colour, visibility and position afresh for each entry.
 */
#include "story/UIScriptLogSlot.h"

#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

NM_REGISTER_COMPONENT(UIScriptLogSlot);

namespace {
// Card margin around the words, in UI units.
constexpr float kPadY = 22;
}

void UIScriptLogSlot::OnCreate() {
    Node* n = GetNode();
    if (Node* l = n->Find("LabelName")) {
        m_LabelOfName = Ref<UILabel>(l->GetComponent<UILabel>());
        // Kept because UpdateUI moves the talk label: a reused slot has to start from this place,
        // not from where the last entry left it.
        m_vNamePosition = l->localPosition;
    }
    if (Node* l = n->Find("LabelTalk")) {
        m_LabelOfTalk = Ref<UILabel>(l->GetComponent<UILabel>());
        m_vTalkPosition = l->localPosition;
    }
    if (Node* b = n->Find("BG")) m_SpriteOfBG = Ref<UISprite>(b->GetComponent<UISprite>());
    m_BoxCollider = Ref<BoxCollider>(n->GetComponent<BoxCollider>());
}

void UIScriptLogSlot::UpdateUI(const SCRIPT_LOG_DATA& data) {
    UILabel* name = m_LabelOfName.Get();
    UILabel* talk = m_LabelOfTalk.Get();
    if (!name || !talk) return;
    std::string speaker = data.CHAR_CODE != 0 ? TextManager::Instance()->GetBundleText(data.CHAR_CODE) : std::string();
    name->SetText(speaker);
    name->color = data.CHAR_CODE == 1 || data.CHAR_CODE == 2 ? kCOLOR_OF_HEROINE : kCOLOR_OF_OTHER;
    name->GetNode()->SetActive(!speaker.empty());
    // Narration has no name: its words move up into the name's place.
    talk->GetNode()->localPosition = speaker.empty() ? m_vNamePosition : m_vTalkPosition;
    talk->SetText(data.SCRIPT);
    if (UISprite* bg = m_SpriteOfBG.Get()) {
        // The words must be set by now, as their measured height gives the lower edge. With the
        // name at y -20, the talk at -60 and a text height of 50, top is 2 and bottom is -132, so
        // the card is 134 high and centred on -65.
        float top = m_vNamePosition.y + kPadY;
        float bottom = talk->GetNode()->localPosition.y - talk->MeasuredHeight() - kPadY;
        bg->SetDimensions(bg->width, top - bottom);
        bg->GetNode()->localPosition = {bg->GetNode()->localPosition.x, (top + bottom) / 2, 0};
    }
}

void UIScriptLogSlot::FitCollider(float screenWidth, float extraHeight) {
    BoxCollider* c = m_BoxCollider.Get();
    if (!c) return;
    c->FitToWidgets();
    c->center.x = 0;
    c->size.x = screenWidth;
    // The centre's y is left alone, so half of the extra height lies above and half below.
    c->size.y += extraHeight;
}

float UIScriptLogSlot::Height() const {
    BoxCollider* c = m_BoxCollider.Get();
    return c ? c->size.y : 0;
}

void UIScriptLogSlot::DisposeObject() {
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UIScriptLogSlot>(this);
}
