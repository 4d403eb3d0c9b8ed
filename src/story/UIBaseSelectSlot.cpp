#include "story/UIBaseSelectSlot.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/Animation.h"
#include "engine/ui/BoxCollider.h"
#include "net/NetworkManager.h"
#include "story/ScriptManager.h"
#include "story/UISelect.h"

namespace {
constexpr int kTEXT_VIDEO_NOT_LOADED = 51022;
constexpr int kTEXT_BUY_SELECT = 40090;  // local text: the question never depends on the content
constexpr float kSHAKE_RANGE = 5;
}  // namespace

void UIBaseSelectSlot::OnCreate() {
    Node* n = GetNode();
    m_Animation = Ref<Animation>(n->GetComponent<Animation>());
    m_BoxCollider = Ref<BoxCollider>(n->GetComponent<BoxCollider>());
    AddHandler("OnBtn", [this] { OnBtn(); });
    SetTouchable(false);
}

void UIBaseSelectSlot::UpdateUI(const SELECT_DATA& data) {
    m_Data = data;
    m_bShake = false;
}

bool UIBaseSelectSlot::IsBought() const {
    return m_Data.QTY == 0 || DataManager::Instance()->GetItemCount(m_Data.SELECT_INDEX) > 0;
}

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
    if (m_bShake) return;
    m_bShake = true;
    m_vOriginPos = GetNode()->localPosition;
}

void UIBaseSelectSlot::Update(float) {
    if (!m_bShake) return;
    GetNode()->localPosition = {m_vOriginPos.x + Random::Range(-kSHAKE_RANGE, kSHAKE_RANGE),
                                m_vOriginPos.y + Random::Range(-kSHAKE_RANGE, kSHAKE_RANGE), m_vOriginPos.z};
}

void UIBaseSelectSlot::OnBtn() {
    if (!ScriptManager::HasInstance()) return;
    ScriptManager* sm = ScriptManager::Instance();
    DataManager* dm = DataManager::Instance();
    if (!IsBought()) {
        // A second touch (or the time-out) while the purchase is on its way would send it again.
        if (IsBuying()) return;
        if (!dm->HasItem(Constants::kITEM_CLOVER, m_Data.QTY, true)) return;
        Ref<UIBaseSelectSlot> self(this);
        int selectIndex = m_Data.SELECT_INDEX;
        AskPurchase(sm->GetScript(m_Data.INDEX_BUTTON), m_Data.QTY, [self, selectIndex] {
            // The group may have closed while the question was open.
            UIBaseSelectSlot* me = self.Get();
            if (me && me->m_Data.SELECT_INDEX == selectIndex && !me->IsBought() && !me->IsBuying()) me->Buy();
        });
        return;
    }
    if (m_Data.ADVERTISEMENT == 0) {
        sm->SelectNormalChoiceAnalytics(m_Data.SELECT_INDEX);
        sm->AddSelect(m_Data.SELECT_INDEX);
        Take();
        return;
    }
    Ref<UIBaseSelectSlot> self(this);
    int selectIndex = m_Data.SELECT_INDEX;
    auto result = [self, selectIndex](ScriptManager::kVIDEO_RESULT r) {
        UIBaseSelectSlot* me = self.Get();
        if (!me || me->m_Data.SELECT_INDEX != selectIndex || !ScriptManager::HasInstance()) return;
        if (r == ScriptManager::kVIDEO_RESULT::Rewarded) {
            ScriptManager::Instance()->AddSelect(selectIndex);
            me->Take();
        } else if (r == ScriptManager::kVIDEO_RESULT::NotLoaded) {
            if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(kTEXT_VIDEO_NOT_LOADED, 0, false);
        }
    };
    if (auto& video = ScriptManager::GetHooks().showRewardedVideo) video(kAD::Investigation, result);
    else result(ScriptManager::kVIDEO_RESULT::NotLoaded);
}

bool UIBaseSelectSlot::AskPurchase(const std::string& choiceText, int qty, std::function<void()> buy) {
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) {
        Log::Error("UIBaseSelectSlot::AskPurchase", "no common popup to confirm the purchase");
        return false;
    }
    popup->UpdateUI(TextManager::Format(TextManager::Instance()->GetLocalText(kTEXT_BUY_SELECT), {choiceText}));
    popup->ShowPrice(Constants::kITEM_CLOVER, qty);
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, std::move(buy));
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
    return true;
}

void UIBaseSelectSlot::Buy() {
    Ref<UIBaseSelectSlot> self(this);
    int selectIndex = m_Data.SELECT_INDEX;
    m_Buying.Begin();
    NetworkManager::Instance()->ReqBuySelect(selectIndex, Constants::kITEM_CLOVER, m_Data.QTY, [self, selectIndex] {
        if (ScriptManager::HasInstance()) ScriptManager::Instance()->SelectNormalPurchaseAnalytics(selectIndex);
        UIBaseSelectSlot* me = self.Get();
        // The group may have closed while the purchase was on its way (returning the
        // button ended its purchase).
        if (!me || me->m_Data.SELECT_INDEX != selectIndex) return;
        me->m_Buying.End();
        me->UpdateUI(me->m_Data);
        me->SetTouchable(true);
    });
}

void UIBaseSelectSlot::Take() {
    SELECT_DATA row = m_Data;  // closing the group returns this button and forgets its row
    GameManager::Instance()->Notify<UISelect>(UISelect::kNOTIFY::Dispose);
    if (ScriptManager::HasInstance()) ScriptManager::Instance()->SelectIndex(row.INDEX_BUTTON, row.DIR_INDEX);
}

void UIBaseSelectSlot::DisposeObject() {
    m_bShake = false;
    m_Buying.End();
    m_Data = SELECT_DATA{};
    SetTouchable(false);
    if (Animation* a = m_Animation.Get()) a->Stop();
    GetNode()->localPosition = {0, 0, 0};
    ZpObject::DisposeObject();
}
