/*
 * Shows a promotion whose touch opens a page and whose reward is requested when the application
 * regains focus. OnBtn marks the promotion as pending, registers a focus listener that works once,
 * and then opens the URL. The listener clears the mark, reports to analytics and sends the reward
 * request, whose answer turns on the sold-out mark. The pending set is shared between slots and
 * keyed by AOS_SCHEME, so it still applies after a slot has gone back to the pool.
 */
#include "screens/UIShopAdSlot.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "net/NetworkManager.h"
#include "screens/UIShop.h"
#include "services/AnalyticsManager.h"

#include <memory>
#include <set>

NM_REGISTER_COMPONENT(UIShopAdSlot);

namespace {
// Promotions whose store page is open, so a second touch meanwhile cannot ask twice.
std::set<std::string>& PendingPromotions() {
    // The waits end with the layer stack that holds their focus listeners.
    static Ref<GameManager> owner;
    static std::set<std::string> pending;
    // An entry is erased only by its listener. Without this reset, a promotion left pending when
    // the manager was replaced would ignore touches from then on.
    if (GameManager* gm = GameManager::Instance(); owner.Get() != gm) {
        owner = Ref<GameManager>(gm);
        pending.clear();
    }
    return pending;
}
}  // namespace

void UIShopAdSlot::OnCreate() {
    Node* n = GetNode();
    BindCommon();
    if (Node* l = n->Find("Price/LabelReward")) m_LabelOfReward = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("Price/LabelStatus")) m_LabelOfRewardStatus = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* s = n->Find("Icon")) m_SpriteOfItem = Ref<UISprite>(s->GetComponent<UISprite>());
}

void UIShopAdSlot::UpdateUI(const BASE_AD_DATA& data) {
    m_Data = data;
    if (UISprite* s = m_SpriteOfItem.Get()) {
        s->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Shop", ".prefab");
        s->spriteName = data.IMAGE_NAME;
        s->MakePixelPerfect();
    }
    // The reward is a number beside an icon: ITEM_QTY 3 of ITEM_CODE 2 shows "3" next to the
    // sprite "ITEM_2".
    if (UILabel* l = m_LabelOfReward.Get()) l->SetText(std::to_string(data.ITEM_QTY));
    if (Node* icon = GetNode()->Find("Price/ItemIcon"))
        if (UISprite* s = icon->GetComponent<UISprite>()) s->spriteName = "ITEM_" + std::to_string(data.ITEM_CODE);
    if (UILabel* l = m_LabelOfRewardStatus.Get()) l->SetText(TextManager::Instance()->GetBundleText(3008));
    GetNode()->SetName("0");
    // A slot from the pool may still carry the mark set by its previous promotion's reward.
    if (Node* mark = m_RootOfSoldOut.Get()) mark->SetActive(false);
    FitTouchArea();
    Show();
}

void UIShopAdSlot::OnBtn() {
    if (IsSoldOutShown() || PendingPromotions().count(m_Data.AOS_SCHEME)) return;
    PendingPromotions().insert(m_Data.AOS_SCHEME);
    // The listener needs its own id to remove itself, but the id is known only once registration
    // returns. The shared pointer lets the listener read the value assigned afterwards.
    auto id = std::make_shared<Event<bool>::Id>(0);
    Ref<UIShopAdSlot> self(this);
    BASE_AD_DATA data = m_Data;
    *id = GameManager::Instance()->AddApplicationFocusEvent([id, self, data](bool focus) {
        // Leaving for the page reports false and is skipped; only the return counts.
        if (!focus) return;
        GameManager::Instance()->RemoveApplicationFocusEvent(*id);
        // Erased before the hook is checked, so a missing hook does not leave the promotion
        // blocked.
        PendingPromotions().erase(data.AOS_SCHEME);
        AnalyticsManager::Instance()->PromotionShop(data.AOS_SCHEME);
        const auto& escape = UIShop::GetHooks().escapeScheme;
        if (!escape) {
            Log::WarningOnce("UIShopAdSlot:escape", "UIShopAdSlot::OnBtn", "no promotion manager installed; no reward is asked for");
            return;
        }
        // Asked for whether or not the app was installed: the store page was the whole offer.
        NetworkManager::Instance()->ReqCrossPromotionReward(escape(data.AOS_SCHEME), data.AOS_SCHEME, data.ITEM_CODE, data.ITEM_QTY,
                                                            [self, data] {
                                                                UIShopAdSlot* slot = self.Get();
                                                                // The slot may have been released and filled with
                                                                // another promotion by the time the answer arrives,
                                                                // so a live handle is not enough and the scheme is
                                                                // compared too.
                                                                if (!slot || slot->m_Data.AOS_SCHEME != data.AOS_SCHEME) return;
                                                                if (Node* mark = slot->m_RootOfSoldOut.Get()) mark->SetActive(true);
                                                            });
    });
    // Opened last, so the listener is in place before the application can lose focus.
    Application::OpenURL(m_Data.AOS_URL);
}

void UIShopAdSlot::DisposeObject() {
    ZpObject::DisposeObject();
    // Pushed last, because from here on the pool may hand the slot out again.
    PoolManager::Instance()->Push<UIShopAdSlot>(this);
}
