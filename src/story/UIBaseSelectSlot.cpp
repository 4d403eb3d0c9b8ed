/*
 * Runs one choice button from entrance to answer. UpdateUI gives it a row, PlayEntrance shows it,
 * and a touch hands the row to ChoiceTransaction with a set of steps that call back into this
 * button or the ScriptManager. The last step, Take, closes the group and then moves the script on.
 * Buttons are pooled, so the steps hold a Ref and the row's index instead of relying on the button
 * staying as it was.
 */
#include "story/UIBaseSelectSlot.h"

#include "core/GameManager.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/Animation.h"
#include "engine/ui/BoxCollider.h"
#include "story/ScriptManager.h"

namespace {
constexpr float kSHAKE_RANGE = 5;
}  // namespace

void UIBaseSelectSlot::OnCreate() {
    Node* n = GetNode();
    m_Animation = Ref<Animation>(n->GetComponent<Animation>());
    m_BoxCollider = Ref<BoxCollider>(n->GetComponent<BoxCollider>());
    AddHandler("OnBtn", [this] { OnBtn(); });
    // A button starts untouchable; SetTouchable(true) has to be called before it accepts a touch.
    SetTouchable(false);
}

void UIBaseSelectSlot::UpdateUI(const SELECT_DATA& data) {
    m_Data = data;
    m_bShake = false;
}

bool UIBaseSelectSlot::IsBought() const { return ChoiceTransaction::IsOwned(m_Data); }

void UIBaseSelectSlot::PlayEntrance() {
    GetNode()->SetActive(true);
    if (Animation* a = m_Animation.Get()) a->Play();
}

bool UIBaseSelectSlot::IsEntering() const {
    Animation* a = m_Animation.Get();
    return a && a->IsPlaying();
}

void UIBaseSelectSlot::SetTouchable(bool on) {
    if (BoxCollider* c = m_BoxCollider.Get()) c->SetEnabled(on);
}

bool UIBaseSelectSlot::IsTouchable() const {
    BoxCollider* c = m_BoxCollider.Get();
    return c && c->IsEnabled();
}

void UIBaseSelectSlot::StartShake() {
    // A second start while shaking would store a displaced position as the origin.
    if (m_bShake) return;
    m_bShake = true;
    m_vOriginPos = GetNode()->localPosition;
}

void UIBaseSelectSlot::Update(float) {
    if (!m_bShake) return;
    // Offsets are taken from the stored origin, so an x of 100 stays between 95 and 105 however
    // long the shaking lasts.
    GetNode()->localPosition = {m_vOriginPos.x + Random::Range(-kSHAKE_RANGE, kSHAKE_RANGE),
                                m_vOriginPos.y + Random::Range(-kSHAKE_RANGE, kSHAKE_RANGE), m_vOriginPos.z};
}

void UIBaseSelectSlot::OnBtn() {
    Ref<UIBaseSelectSlot> self(this);
    int selectIndex = m_Data.SELECT_INDEX;
    ChoiceTransaction::Steps steps;
    steps.placement = kAD::Investigation;
    // The group may close (and this button return to the pool) while a step waits.
    steps.offered = [self, selectIndex] {
        UIBaseSelectSlot* me = self.Get();
        // A live button is not enough: after a return to the pool it may already show another row,
        // so the index must still match the one touched.
        return me && me->m_Data.SELECT_INDEX == selectIndex;
    };
    steps.purchased = [selectIndex] {
        if (ScriptManager::HasInstance()) ScriptManager::Instance()->SelectNormalPurchaseAnalytics(selectIndex);
    };
    steps.bought = [self] {
        UIBaseSelectSlot* me = self.Get();
        // The call is virtual, so a derived button can refresh its look for the row now owned;
        // touch is then switched on again.
        me->UpdateUI(me->m_Data);
        me->SetTouchable(true);
    };
    steps.chosen = [selectIndex] { ScriptManager::Instance()->SelectNormalChoiceAnalytics(selectIndex); };
    steps.take = [self, selectIndex] {
        // Comes before Take, whose SelectIndex call already moves the script on.
        ScriptManager::Instance()->AddSelect(selectIndex);
        self.Get()->Take();
    };
    m_Choice.Touch(m_Data, std::move(steps));
}

void UIBaseSelectSlot::Take() {
    SELECT_DATA row = m_Data;  // closing the group returns this button and forgets its row
    // Copied like the row, so the function being run does not depend on the member while the group
    // closes.
    std::function<void()> closeGroup = m_CloseGroup;
    if (closeGroup) closeGroup();
    if (ScriptManager::HasInstance()) ScriptManager::Instance()->SelectIndex(row.INDEX_BUTTON, row.DIR_INDEX);
}

void UIBaseSelectSlot::DisposeObject() {
    m_bShake = false;
    m_Choice.End();
    // Resetting the row lets the offered step above tell that the touched choice has gone.
    m_Data = SELECT_DATA{};
    SetTouchable(false);
    if (Animation* a = m_Animation.Get()) a->Stop();
    // Puts back a button that was shaking when it was returned, so its next use does not start
    // off-centre.
    GetNode()->localPosition = {0, 0, 0};
    ZpObject::DisposeObject();
}
