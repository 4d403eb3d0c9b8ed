/*
 * Lists the side stories in pooled slots under a scrolling grid. Initialization makes sure the
 * slot pool exists and then builds the list; a Refresh notification only redraws the slots already
 * there. Each slot gets two actions that reach this layer through GameManager by type: one sends
 * Refresh, the other closes the list. m_List records the slots taken from the pool, and they are
 * given back before a rebuild and on disposal.
 */
#include "screens/UISideStory.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIScrollView.h"
#include "screens/UISideStorySlot.h"
#include "story/ScriptManager.h"

#include <cstdio>

NM_REGISTER_COMPONENT(UISideStory);

void UISideStory::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    if (Node* s = n->Find("Root/ScrollView")) m_ScrollView = Ref<UIScrollView>(s->GetComponent<UIScrollView>());
    if (Node* g = n->Find("Root/ScrollView/Grid")) m_Grid = Ref<UIGrid>(g->GetComponent<UIGrid>());
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    PoolManager* pool = PoolManager::Instance();
    // The pool outlives this layer, so it is created only when no earlier opening has done so.
    if (!pool->HasType<UISideStorySlot>()) pool->Create<UISideStorySlot>(Constants::kPREFAB_UI_SIDE_STORY_SLOT, 1);
    UpdateSlot();
}

void UISideStory::UpdateSlot() {
    // Without this a second call would append a duplicate set of slots to the old one.
    ReleaseSlots();
    if (Node* grid = m_Grid.Get() ? m_Grid->GetNode() : nullptr) {
        int i = 0;
        for (const DIRECTION_SEQ_DATA& data : ScriptManager::Instance()->SideStorySeqList()) {
            UISideStorySlot* slot = PoolManager::Instance()->Pop<UISideStorySlot>(grid);
            if (!slot) break;
            // The grid orders its children by name: keep the table's order.
            char name[16];
            // Zero padding makes text order agree with number order: 2 becomes "002" and sorts
            // before "010", whereas a bare "2" would sort after "10".
            std::snprintf(name, sizeof name, "%03d", i++);
            slot->GetNode()->SetName(name);
            slot->SetListActions([] { GameManager::Instance()->Notify<UISideStory>(kNOTIFY::Refresh); },
                                 [] { GameManager::Instance()->Pop<UISideStory>(); });
            // The actions are set before this call, so the slot is complete once it is drawn.
            slot->UpdateUI(data);
            m_List.push_back(slot);
        }
    }
    if (UIScrollView* s = m_ScrollView.Get()) s->ResetPosition();
    if (UIGrid* g = m_Grid.Get()) g->Reposition();
}

void UISideStory::Notify(const EnumValue& value) {
    if (ExtensionManager::Parse<kNOTIFY>(value) != kNOTIFY::Refresh) return;
    for (UISideStorySlot* slot : m_List) slot->UpdateUI();
}

void UISideStory::OnBtnClose() { GameManager::Instance()->Pop<UISideStory>(); }

void UISideStory::OnEscapeEvent() { OnBtnClose(); }

void UISideStory::ReleaseSlots() {
    for (UISideStorySlot* slot : m_List) slot->DisposeObject();
    m_List.clear();
}

void UISideStory::DisposeObject() {
    ReleaseSlots();
    ZpObject::DisposeObject();
}
