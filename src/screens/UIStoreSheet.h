#pragma once
#include "core/ZpLayer.h"
#include "platform/StoreClient.h"

#include <functional>

class UILabel;

// The stand-in store's purchase sheet (LocalStore::Sheet): names the product and the store's
// price, says plainly that nothing is charged, and answers once — buy, or cancel (also the back
// key).
class UIStoreSheet : public ZpLayer {
    NM_TYPE(UIStoreSheet)
public:
    static inline const std::string kPREFAB = "Prefabs/UI/Shop/UIStoreSheet";

    // Opens the sheet over every screen; `answer` gets true when the player buys.
    static void Open(const StoreClient::Product& product, std::function<void(bool)> answer);

    void Initialization() override;
    void OnEscapeEvent() override { OnBtnCancel(); }
    void DisposeObject() override;
    void OnBtnBuy();
    void OnBtnCancel();

    UILabel* ProductLabel() const { return m_LabelOfProduct.Get(); }
    UILabel* PriceLabel() const { return m_LabelOfPrice.Get(); }

private:
    void Answer(bool buy);
    Ref<UILabel> m_LabelOfProduct;
    Ref<UILabel> m_LabelOfPrice;
    std::function<void(bool)> m_Answer;
};
