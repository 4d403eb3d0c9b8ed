/*
 * Shows one conditional package from the shop table and turns the player's answer into an
 * analytics event and a layer change. Initialization picks the row and fills the widgets once.
 * After that, accepting pops the popup and pushes the shop, while the close button and the back
 * key share the declining path.
 */
#include "screens/UIShopSpecialPopup.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UtilManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "screens/UIShop.h"
#include "services/AnalyticsManager.h"

NM_REGISTER_COMPONENT(UIShopSpecialPopup);

void UIShopSpecialPopup::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    if (Node* l = n->Find("Root/LabelName")) m_LabelOfName = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* s = n->Find("Root/Picture")) m_SpriteOfPackage = Ref<UISprite>(s->GetComponent<UISprite>());
    AddHandler("OnBtn", [this] { OnBtn(); });
    AddHandler("OnBtnClose", [this] { OnEscapeEvent(); });
    // The offer shows the package the shop lists only while it is on offer.
    for (const SHOP_DATA& data : UtilManager::Instance()->ParseToBundleData<SHOP_DATA>(kBUNDLE::Scripts, "Scripts/SHOP", ".json")) {
        // Both flags must be non-zero. The first row in table order that passes is shown and the
        // loop stops there, so later matching rows are ignored; with no match the widgets keep
        // what the prefab gave them.
        if (data.ACTIVE == 0 || data.ACTIVE_CONDITION == 0) continue;
        if (UILabel* l = m_LabelOfName.Get()) l->SetText(TextManager::Instance()->GetBundleText(data.INDEX));
        if (UISprite* s = m_SpriteOfPackage.Get()) {
            s->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Shop", ".prefab");
            s->spriteName = std::to_string(data.INDEX);
            s->MakePixelPerfect();
        }
        break;
    }
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::Popup);
}

void UIShopSpecialPopup::OnBtn() {
    AnalyticsManager::Instance()->BannerShopConditionY();
    // The popup leaves before the shop is pushed, and nothing after this line uses a member.
    GameManager::Instance()->Pop<UIShopSpecialPopup>();
    GameManager::Instance()->Push<UIShop>(Constants::kPREFAB_UI_SHOP);
}

void UIShopSpecialPopup::OnEscapeEvent() {
    AnalyticsManager::Instance()->BannerShopConditionN();
    GameManager::Instance()->Pop<UIShopSpecialPopup>();
}
