/*
 * Rolls the ending credits upward over a picture and goes to the lobby when they are gone. Open
 * pushes the screen and then hands it the scene number; Initialization has by then to have filled
 * the label and worked out how far it must travel. Update spends that distance frame by frame, and
 * both its end and the back key close the screen through OnEscapeEvent. The way to the lobby lies
 * in DisposeObject, so it is taken however the screen is disposed of.
 */
#include "story/UICredit.h"

#include "content/ResourceManager.h"
#include "core/Constants.h"
#include "core/GameManager.h"
#include "core/UtilManager.h"
#include "data/records/TableRecords.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITexture.h"
#include "story/ScriptManager.h"

NM_REGISTER_COMPONENT(UICredit);

void UICredit::Open(int scenNumber) {
    GameManager* gm = GameManager::Instance();
    gm->Push<UICredit>(Constants::kPREFAB_UI_CREDIT);
    if (UICredit* credit = gm->GetObject<UICredit>()) {
        credit->UpdateUI(scenNumber);
        return;
    }
    Log::Error("UICredit::Open", "the credits cannot be shown");
    ScriptManager::ShowLobby();
}

void UICredit::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    Node* picture = n->Find("Illust");
    m_Texture = Ref<UITexture>(picture ? picture->GetComponent<UITexture>() : nullptr);
    Node* label = n->Find("Label");
    m_Label = Ref<UILabel>(label ? label->GetComponent<UILabel>() : nullptr);
    AddHandler("OnTouchFast", [this] { OnTouchFast(); });
    m_IsFast = m_bClosing = false;

    std::string text;
    for (const CREDIT_DATA& row : UtilManager::Instance()->ParseToBundleData<CREDIT_DATA>(kBUNDLE::Scripts, "Scripts/Korean/ENDINGCREDIT", ".json"))
        text += row.STRING + "\n";
    GameManager* gm = GameManager::Instance();
    float screenHeight = gm->GameScreenSize.y * gm->Ratio.y;
    float labelHeight = 0;
    if (UILabel* l = m_Label.Get()) {
        // The text goes in before the height is read, since the height depends on it.
        l->SetText(text);
        labelHeight = l->MeasuredHeight();
        // The label hangs from its top edge, which starts at the bottom of the screen.
        l->GetNode()->localPosition = {l->GetNode()->localPosition.x, -screenHeight * 0.5f, 0};
    }
    // The top edge crosses the whole screen, then the label's own height must follow it out. With
    // a screen of 1280 and a label of 3000 that is 4280 units, about 14 seconds at the default
    // speed.
    m_RemainMoveY = screenHeight + labelHeight;
}

void UICredit::UpdateUI(int sceneNumber) {
    // The number is appended as text, so scene 1 loads "Textures/Illust/90001".
    m_sIllustPath = "Textures/Illust/9000" + std::to_string(sceneNumber);
    if (UITexture* t = m_Texture.Get()) t->mainTexture = ResourceManager::Instance()->LoadBundle<Texture>(kBUNDLE::Illust, m_sIllustPath, ".png");
}

void UICredit::OnTouchFast() { m_IsFast = !m_IsFast; }

void UICredit::OnEscapeEvent() {
    // The back key and the end of the roll both arrive here; the flag lets one of them pop the
    // screen and stops Update as well.
    if (m_bClosing) return;
    m_bClosing = true;
    GameManager::Instance()->Pop<UICredit>();
}

void UICredit::Update(float dt) {
    if (m_bClosing) return;
    // At the default speed this is 5 * 60 = 300 units a second, so a frame of 0.05 seconds moves
    // the label 15 units.
    float move = (m_IsFast ? kFAST_SPEED : kDEFAULT_SPEED) * kFRAME_RATE * dt;
    if (UILabel* l = m_Label.Get()) l->GetNode()->localPosition.y += move;
    m_RemainMoveY -= move;
    if (m_RemainMoveY <= 0) OnEscapeEvent();
}

void UICredit::DisposeObject() {
    m_bClosing = true;
    if (UITexture* t = m_Texture.Get()) t->mainTexture = nullptr;
    ZpObject::DisposeObject();
    // Comes after the base class's disposal, so the lobby is asked for once this screen has
    // finished its own teardown.
    ScriptManager::ShowLobby();
}
