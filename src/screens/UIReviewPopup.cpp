/*
 * Fills a popup with one randomly drawn row of the review table and opens a URL once the review
 * request has been answered. Initialization binds the widgets and then calls UpdateUI, which also
 * copies the platform data that OnBtnReview later takes the URL from. An empty table, an answered
 * request and the escape event all close the popup through OnEscapeEvent.
 */
#include "screens/UIReviewPopup.h"

#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/TextManager.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "data/records/TableRecords.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "net/NetworkManager.h"
#include "services/AnalyticsManager.h"

#include <string>

NM_REGISTER_COMPONENT(UIReviewPopup);

namespace {
// A missing node or component gives an empty handle, so a layout without one of the parts loses
// only that part; UpdateUI tests each handle before using it.
template <class T>
Ref<T> FindWidget(Node* root, const char* path) {
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}
}  // namespace

void UIReviewPopup::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_SpriteOfChar = FindWidget<UISprite>(n, "Root/Char");
    m_Label = FindWidget<UILabel>(n, "Root/Label");
    m_LabelYesButton = FindWidget<UILabel>(n, "Root/BtnYes/Label");
    m_LabelNoButton = FindWidget<UILabel>(n, "Root/BtnNo/Label");
    AddHandler("OnBtnReview", [this] { OnBtnReview(); });
    AddHandler("OnEscapeEvent", [this] { OnEscapeEvent(); });
    // Comes last because it writes into the widgets bound above.
    UpdateUI();
}

void UIReviewPopup::OnEscapeEvent() { GameManager::Instance()->Pop<UIReviewPopup>(); }

void UIReviewPopup::UpdateUI() {
    m_Data = DataManager::Instance()->ServerData().PLATFORM_DATA;
    auto rows = UtilManager::Instance()->ParseToBundleData<REVIEW_DATA>(kBUNDLE::Scripts, "Scripts/REVIEW", ".json");
    if (rows.empty()) {
        // Nothing to ask with: close rather than show an empty question.
        Log::WarningOnce("UIReviewPopup:empty", "UIReviewPopup::UpdateUI", "Scripts/REVIEW has no rows");
        OnEscapeEvent();
        return;
    }
    // Relies on the empty check above: without rows there is no index to draw.
    const REVIEW_DATA& row = rows[Random::Range(0, static_cast<int>(rows.size()))];
    // Kept as a member because the analytics call in OnBtnReview needs it later. A code of 7 also
    // selects the atlas "Atlas/Char_7" below.
    m_CharCode = row.CHAR_CODE;
    TextManager* text = TextManager::Instance();
    if (UILabel* l = m_Label.Get()) l->SetText(text->GetBundleText(row.STRING));
    if (UILabel* l = m_LabelYesButton.Get()) l->SetText(text->GetBundleText(row.ANS_YES));
    if (UILabel* l = m_LabelNoButton.Get()) l->SetText(text->GetBundleText(row.ANS_NO));
    if (UISprite* s = m_SpriteOfChar.Get()) {
        s->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/Char_" + std::to_string(m_CharCode), ".prefab");
        s->spriteName = "char";
        s->MakePixelPerfect();
    }
}

void UIReviewPopup::OnBtnReview() {
    // The answer may arrive after the popup has gone, so the callback holds a handle and does
    // nothing if it no longer resolves. Closing comes last there, since the code and the URL are
    // still read from the popup.
    Ref<UIReviewPopup> self(this);
    NetworkManager::Instance()->ReqReview([self] {
        UIReviewPopup* me = self.Get();
        if (!me) return;
        AnalyticsManager::Instance()->Review(me->m_CharCode);
        if (!me->m_Data.URL.empty()) Application::OpenURL(me->m_Data.URL);
        me->OnEscapeEvent();
    });
}
