/*
 * Draws one text choice on top of the common slot behaviour of its base class. OnCreate finds the
 * child widgets, and UpdateUI sets the caption, the free or paid look and the price from the row
 * it is given. The fatal mark depends on state kept by ScriptManager.
 */
#include "story/UISelectText.h"

#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "story/ScriptManager.h"

NM_REGISTER_COMPONENT(UISelectText);

namespace {
template <class T>
Ref<T> At(Node* root, std::string_view path) {
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}
}  // namespace

void UISelectText::OnCreate() {
    UIBaseSelectSlot::OnCreate();
    Node* n = GetNode();
    m_SpriteBG = At<UISprite>(n, "BG");
    m_LabelOfText = At<UILabel>(n, "LabelText");
    m_RootOfCharge = Ref<Node>(n->Find("Charge"));
    m_RootOfPrice = Ref<Node>(n->Find("Price"));
    m_LabelOfPrice = At<UILabel>(n, "Price/Label");
}

void UISelectText::UpdateUI(const SELECT_DATA& data) {
    // Has to come before IsFatal, which reads the inherited m_Data and not the argument.
    UIBaseSelectSlot::UpdateUI(data);
    if (UILabel* l = m_LabelOfText.Get()) {
        std::string text = ScriptManager::HasInstance() ? ScriptManager::Instance()->GetScript(data.INDEX_BUTTON) : std::string();
        // Offered again after its bad ending: the choice that led there carries a blood-red mark.
        if (IsFatal()) text = "[B23A48]×[-] " + text;
        l->SetText(text);
    }
    bool paid = data.QTY != 0;
    if (UISprite* bg = m_SpriteBG.Get()) bg->GetNode()->SetActive(!paid);
    if (Node* c = m_RootOfCharge.Get()) c->SetActive(paid);
    // A price of 3 shows "x3" until bought; afterwards the paid look stays and only the tag goes.
    bool showPrice = paid && !IsBought();
    if (Node* p = m_RootOfPrice.Get()) p->SetActive(showPrice);
    if (UILabel* l = m_LabelOfPrice.Get()) l->SetText(showPrice ? "x" + std::to_string(data.QTY) : std::string());
}

bool UISelectText::IsFatal() const {
    // The zero test keeps a blank row from matching a FatalSelect of 0.
    return ScriptManager::HasInstance() && m_Data.SELECT_INDEX != 0 && ScriptManager::Instance()->FatalSelect() == m_Data.SELECT_INDEX;
}
