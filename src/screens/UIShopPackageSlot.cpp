/*
 * Fills a pooled shop entry from one SHOP_DATA row: picture from the shop atlas, price text, and a
 * tap that hands the stored row to the callback. The two-argument UpdateUI has to run first,
 * because ShowPrice, the plain redraw and OnBtn all read m_Data.
 */
#include "screens/UIShopPackageSlot.h"

#include "content/ResourceManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/UIShop.h"

NM_REGISTER_COMPONENT(UIShopPackageSlot);

void UIShopPackageSlot::OnCreate() {
    BindCommon();
    if (Node* s = GetNode()->Find("Picture")) m_SpriteOfPackage = Ref<UISprite>(s->GetComponent<UISprite>());
    if (Node* l = GetNode()->Find("Price/LabelStatus")) m_LabelOfPriceStatus = Ref<UILabel>(l->GetComponent<UILabel>());
}

void UIShopPackageSlot::UpdateUI(const SHOP_DATA& data, TouchCallback callback) {
    m_Data = data;
    m_TouchCallback = std::move(callback);
    if (UISprite* s = m_SpriteOfPackage.Get()) {
        s->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Shop", ".prefab");
        s->spriteName = std::to_string(data.INDEX);
        s->MakePixelPerfect();
    }
    // With an empty map no price can match, so the label starts on the shop's buy text until
    // ShowPrice gets a map holding this row's AOS_ID.
    ShowPrice({});
    ShowEntry(m_Data);
}

void UIShopPackageSlot::ShowPrice(const Prices& prices) {
    UILabel* label = m_LabelOfPriceStatus.Get();
    if (!label) return;
    auto it = prices.find(std::to_string(m_Data.AOS_ID));
    label->SetText(it != prices.end() ? it->second : TextManager::Instance()->GetLocalText(UIShop::kTEXT_BUY));
}

void UIShopPackageSlot::UpdateUI() { UpdateObjectName(m_Data); }

void UIShopPackageSlot::OnBtn() {
    if (RefuseSoldOut(m_Data)) return;
    if (m_TouchCallback) m_TouchCallback(m_Data);
}

void UIShopPackageSlot::DisposeObject() {
    // Released before pooling, so an idle entry keeps nothing alive that the callback captured.
    m_TouchCallback = nullptr;
    ZpObject::DisposeObject();
    PoolManager::Instance()->Push<UIShopPackageSlot>(this);
}
