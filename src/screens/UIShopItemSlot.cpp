/*
 * Shows one entry of the shop table, in two kinds told apart by ADS: with 0 a touch goes to the
 * owner's callback, otherwise it starts a wait that delivers the entry when the player returns.
 * UpdateUI with data fills the whole slot and leaves the price at its default, so the owner calls
 * ShowPrice afterwards with the prices it knows. Waiting entries are kept in a set shared between
 * slots and keyed by INDEX, which outlasts the slot that started the wait. DisposeObject drops the
 * callback and returns the slot to its pool.
 */
#include "screens/UIShopItemSlot.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/MailText.h"
#include "screens/ShopDelivery.h"
#include "screens/UIShop.h"
#include "services/ZpFacebook.h"
#include "services/ZpTwitter.h"

#include <memory>
#include <set>

NM_REGISTER_COMPONENT(UIShopItemSlot);

namespace {
// Entries waiting for the player's return, so a second touch meanwhile cannot deliver twice.
std::set<int>& PendingFollows() {
    // The waits end with the layer stack that holds their focus listeners.
    static Ref<GameManager> owner;
    static std::set<int> pending;
    // A new manager means the old listeners can no longer erase their entries, so the set starts
    // afresh; otherwise those entries would stay untouchable.
    if (GameManager* gm = GameManager::Instance(); owner.Get() != gm) {
        owner = Ref<GameManager>(gm);
        pending.clear();
    }
    return pending;
}

int DescriptionCode(int itemCode) {
    switch (itemCode) {
        case Constants::kITEM_KEY: return 3004;
        case Constants::kITEM_CLOVER: return 3003;
        case Constants::kITEM_REMOVE_AD: return 3005;
        // Items without a text here give 0, the same code UpdateUI uses for an entry that contains
        // no item.
        default: return 0;
    }
}
}  // namespace

bool UIShopItemSlot::IsFollowPending(int index) { return PendingFollows().count(index) > 0; }

void UIShopItemSlot::OnCreate() {
    Node* n = GetNode();
    BindCommon();
    if (Node* l = n->Find("LabelName")) m_LabelOfName = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("LabelDesc")) m_LabelOfDesc = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("Price/LabelPrice")) m_LabelOfPrice = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("Price/LabelStatus")) m_LabelOfPriceStatus = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* s = n->Find("Icon")) m_SpriteOfItem = Ref<UISprite>(s->GetComponent<UISprite>());
}

void UIShopItemSlot::UpdateUI(const SHOP_DATA& data, TouchCallback callback) {
    m_Data = data;
    m_TouchCallback = std::move(callback);
    TextManager* tm = TextManager::Instance();
    if (UISprite* s = m_SpriteOfItem.Get()) {
        s->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Shop", ".prefab");
        s->spriteName = std::to_string(data.INDEX);
        s->MakePixelPerfect();
    }
    if (UILabel* l = m_LabelOfName.Get()) l->SetText(tm->GetBundleText(data.INDEX));
    // Only the first item is described, and an entry without items shows a quantity of 0 instead
    // of reading past the empty list.
    int qty = data.ITEM.empty() ? 0 : data.ITEM[0].QTY;
    if (UILabel* l = m_LabelOfDesc.Get()) {
        int code = data.ITEM.empty() ? 0 : DescriptionCode(data.ITEM[0].INDEX);
        l->SetText(MailText::Format(tm->GetBundleText(code), {std::to_string(qty)}));
    }
    bool follow = data.ADS != 0;
    if (UILabel* l = m_LabelOfPrice.Get()) {
        // The quantity is shown for follow entries alone; for the others this area belongs to the
        // store's price.
        l->GetNode()->SetActive(follow);
        if (follow) l->SetText(std::to_string(qty));
    }
    if (Node* icon = GetNode()->Find("Price/ItemIcon")) {
        icon->SetActive(follow && !data.ITEM.empty());
        if (UISprite* s = icon->GetComponent<UISprite>(); s && !data.ITEM.empty()) s->spriteName = "ITEM_" + std::to_string(data.ITEM[0].INDEX);
    }
    // A follow entry shows the quantity and the status together, so the status moves down by 22;
    // with the quantity hidden it returns to 0. Both cases are set because a pooled slot keeps its
    // last position.
    if (UILabel* l = m_LabelOfPriceStatus.Get()) l->GetNode()->localPosition.y = follow ? -22.0f : 0.0f;
    // An empty map replaces the price left over from the slot's previous entry with the default
    // text.
    ShowPrice({});
    ShowEntry(m_Data);
}

void UIShopItemSlot::ShowPrice(const Prices& prices) {
    UILabel* l = m_LabelOfPriceStatus.Get();
    if (!l) return;
    TextManager* tm = TextManager::Instance();
    // What a store entry costs is the store's to say; until it has, the slot invites the touch.
    auto it = prices.find(std::to_string(m_Data.AOS_ID));
    // A follow entry ignores the prices. For the others, AOS_ID 1001 is looked up as "1001": if
    // found, the store's text is shown as it came, otherwise the kTEXT_BUY text.
    if (m_Data.ADS != 0) l->SetText(tm->GetBundleText(3008));
    else l->SetText(it != prices.end() ? it->second : tm->GetLocalText(UIShop::kTEXT_BUY));
}

void UIShopItemSlot::UpdateUI() { UpdateObjectName(m_Data); }

void UIShopItemSlot::OnBtn() {
    // Checked before the two kinds part, so a refused entry neither reaches the store nor starts a
    // wait.
    if (RefuseSoldOut(m_Data)) return;
    if (m_Data.ADS == 0) {
        if (m_TouchCallback) m_TouchCallback(m_Data);
        return;
    }
    if (IsFollowPending(m_Data.INDEX)) return;
    // Marked before the listener is registered, and erased by that listener. The mark is tied to
    // the entry, so it also holds when another slot shows the same one.
    PendingFollows().insert(m_Data.INDEX);
    // Coming back counts as following: nothing can check the page. The listener outlives the
    // shop, so it holds its own copy of the entry.
    auto id = std::make_shared<Event<bool>::Id>(0);
    SHOP_DATA data = m_Data;
    *id = GameManager::Instance()->AddApplicationFocusEvent([id, data](bool focus) {
        if (!focus) return;
        // The listener works once: it removes itself on the first return, so later focus changes
        // do not deliver again.
        GameManager::Instance()->RemoveApplicationFocusEvent(*id);
        PendingFollows().erase(data.INDEX);
        // The last argument is where a purchase passes its transaction id; a follow entry has
        // none.
        ShopDelivery::Deliver(data, TextManager::Instance()->GetBundleText(610014), "");
    });
    if (m_Data.INDEX == Constants::kSHOP_FACEBOOK) ZpFacebook::Instance()->OpenURL();
    else if (m_Data.INDEX == Constants::kSHOP_TWITTER) ZpTwitter::Instance()->OpenURL();
}

void UIShopItemSlot::DisposeObject() {
    // Cleared before the slot is pooled, so an unused slot keeps no link to the shop that filled
    // it.
    m_TouchCallback = nullptr;
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UIShopItemSlot>(this);
}
