/*
 * Turns a shop entry into one user-data update holding both the mail and the purchase record, then
 * updates the local count and the screens in the completion callback.
 */
#include "screens/ShopDelivery.h"

#include "core/GameManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "net/NetworkManager.h"
#include "screens/MailText.h"
#include "screens/UIShop.h"

void ShopDelivery::Deliver(const SHOP_DATA& data, const std::string& message, const std::string& transactionId) {
    NetworkManager* nm = NetworkManager::Instance();
    TextManager* tm = TextManager::Instance();
    // One time value serves as the mail's id, the key of both records and the time of the local
    // delivery count, which ties the three together.
    const int64_t t = nm->GetCurrentUTCTime();
    const std::string key = std::to_string(t), product = std::to_string(data.AOS_ID);
    Json reward = Json::array();
    for (const ITEM_DATA& item : data.ITEM) reward.push_back({{"INDEX", item.INDEX}, {"QTY", item.QTY}});
    Json p;
    p["MAIL"][key] = {{"MAIL_ID", t},
                      {"TITLE", tm->GetBundleText(610013)},
                      {"MESSAGE", message},
                      {"REWARD", reward},
                      {"TYPE", static_cast<int>(kMAIL_TYPE::InApp)},
                      {"TRANSACTION_ID", transactionId},
                      {"RESTORE", false}};
    p["PURCHASE"][product][key] = transactionId;
    p["PAYLOAD"] = UtilManager::Instance()->GetNewGuid();
    // The callback captures copies because `data` is a reference that may no longer be valid when
    // the answer arrives.
    const int index = data.INDEX;
    nm->ReqUpdateUserData(p, [product, t, index] {
        DataManager::Instance()->AddPurchaseDelivery(product, t);
        // The popup may be absent; the count and the shop's refresh do not depend on it.
        if (UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>()) {
            TextManager* texts = TextManager::Instance();
            popup->UpdateUI(MailText::Format(texts->GetBundleText(50003), {texts->GetBundleText(index)}));
            popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, nullptr);
        }
        GameManager::Instance()->Notify<UIShop>(UIShop::kNOTIFY::Refresh);
    }, true);
}
