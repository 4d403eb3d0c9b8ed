#include "screens/UIStoreSheet.h"

#include "core/GameManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"

NM_REGISTER_COMPONENT(UIStoreSheet);

void UIStoreSheet::Open(const StoreClient::Product& product, std::function<void(bool)> answer) {
    GameManager* gm = GameManager::Instance();
    // One sheet at a time: a purchase still open is cancelled by the new one.
    if (UIStoreSheet* open = gm->GetObject<UIStoreSheet>()) open->Answer(false);
    gm->Push<UIStoreSheet>(kPREFAB);
    UIStoreSheet* sheet = gm->GetObject<UIStoreSheet>();
    if (!sheet) {
        if (answer) answer(false);
        return;
    }
    if (UILabel* l = sheet->m_LabelOfProduct.Get()) l->SetText(product.title);
    // A product the store lists no price for is still named; no price line guesses one.
    if (UILabel* l = sheet->m_LabelOfPrice.Get()) {
        l->SetText(product.price);
        l->GetNode()->SetActive(!product.price.empty());
    }
    sheet->m_Answer = std::move(answer);
}

void UIStoreSheet::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    // The screen that asked for the purchase stays the top layer, so a story paused under the
    // shop stays paused.
    TopCheckable = false;
    if (Node* l = GetNode()->Find("Root/LabelProduct")) m_LabelOfProduct = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = GetNode()->Find("Root/LabelPrice")) m_LabelOfPrice = Ref<UILabel>(l->GetComponent<UILabel>());
    AddHandler("OnBtnBuy", [this] { OnBtnBuy(); });
    AddHandler("OnBtnCancel", [this] { OnBtnCancel(); });
}

void UIStoreSheet::OnBtnBuy() { Answer(true); }

void UIStoreSheet::OnBtnCancel() { Answer(false); }

void UIStoreSheet::Answer(bool buy) {
    auto answer = std::move(m_Answer);
    m_Answer = nullptr;
    GameManager::Instance()->Pop<UIStoreSheet>();
    if (answer) answer(buy);
}

void UIStoreSheet::DisposeObject() {
    // Closed by anything else (a sign-out clearing every layer): the purchase is cancelled.
    if (auto answer = std::move(m_Answer)) {
        m_Answer = nullptr;
        answer(false);
    }
    ZpObject::DisposeObject();
}
