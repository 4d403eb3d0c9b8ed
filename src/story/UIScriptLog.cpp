/*
 * Builds one pooled slot for each logged line when the layer opens, then stacks the slots
 * downwards after a frame has passed. Pausing the director on opening and resuming it on disposal
 * form a pair, so closing has to end in DisposeObject or the story stays paused. m_List keeps the
 * slots in log order and drives both the stacking and their return to the pool.
 */
#include "story/UIScriptLog.h"

#include "core/Constants.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIScrollView.h"
#include "story/ScriptDirector.h"
#include "story/UIScript.h"
#include "story/UIScriptLogSlot.h"

NM_REGISTER_COMPONENT(UIScriptLog);

void UIScriptLog::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
    Node* scroll = GetNode()->Find("Root/ScrollView");
    m_ScrollView = Ref<UIScrollView>(scroll ? scroll->GetComponent<UIScrollView>() : nullptr);
    ScriptDirector* d = ScriptDirector::Current();
    if (d) d->NotifyDirector(EnumValue(UIScript::kNOTIFY::Pause));
    PoolManager* pool = PoolManager::Instance();
    if (!pool->HasType<UIScriptLogSlot>()) pool->Create<UIScriptLogSlot>(Constants::kPREFAB_UI_LOG_SCRIPT_SLOT, 0);
    if (d && scroll)
        for (const SCRIPT_LOG_DATA& entry : d->GetLogs()) {
            UIScriptLogSlot* slot = pool->Pop<UIScriptLogSlot>(scroll);
            if (!slot) break;
            slot->UpdateUI(entry);
            slot->Show();
            m_List.push_back(slot);
        }
    // Slots are stacked a frame later, once their contents have settled.
    StartRoutine(LayoutNextFrame());
}

Routine UIScriptLog::LayoutNextFrame() {
    co_await NextFrame{};
    Layout();
}

// Each slot is fitted before its height is read, because Height returns the collider's size. With
// fitted heights of 120 and 90, the first two slots land at y -400 and -520 and a third at -610.
void UIScriptLog::Layout() {
    float y = -400;
    float screenWidth = GameManager::Instance()->GameScreenSize.x > 0 ? GameManager::Instance()->GameScreenSize.x : 720;
    for (UIScriptLogSlot* slot : m_List) {
        slot->FitCollider(screenWidth, kINTERVAL_HEIGHT);
        slot->GetNode()->localPosition = {0, y, 0};
        y -= slot->Height();
    }
    if (UIScrollView* s = m_ScrollView.Get()) s->ResetPosition();
}

void UIScriptLog::OnBtnClose() { GameManager::Instance()->Pop<UIScriptLog>(); }

void UIScriptLog::OnEscapeEvent() { OnBtnClose(); }

void UIScriptLog::DisposeObject() {
    // Comes first so that a layout still waiting for its frame cannot run on slots that are
    // already back in the pool.
    StopAllRoutines();
    for (UIScriptLogSlot* slot : m_List) slot->DisposeObject();
    m_List.clear();
    if (ScriptDirector* d = ScriptDirector::Current()) d->NotifyDirector(EnumValue(UIScript::kNOTIFY::Resume));
    ZpObject::DisposeObject();
}
