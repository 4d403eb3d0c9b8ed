/*
 * Shows the name and description of one bad ending, both looked up by scene number. Initialization
 * finds the labels, UpdateUI fills them, and the close button and the escape event share one way
 * out, OnBtnClose.
 */
#include "screens/UICaseFileRecordBadEndingPopup.h"

#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UILabel.h"
#include "screens/CaseFileText.h"

NM_REGISTER_COMPONENT(UICaseFileRecordBadEndingPopup);

void UICaseFileRecordBadEndingPopup::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    if (Node* l = n->Find("Root/LabelName")) m_LabelOfName = Ref<UILabel>(l->GetComponent<UILabel>());
    if (Node* l = n->Find("Root/LabelDesc")) m_LabelOfDesc = Ref<UILabel>(l->GetComponent<UILabel>());
    AddHandler("OnBtnClose", [this] { OnBtnClose(); });
}

void UICaseFileRecordBadEndingPopup::UpdateUI(const BAD_ENDING_DATA& _data) {
    // The name is written only for a completed story, so otherwise the label keeps the text it
    // had; the description is written either way.
    if (DataManager::Instance()->HasCompleteStory(_data.BAD_INDEX))
        if (UILabel* l = m_LabelOfName.Get()) l->SetText(CaseFileText::BundleText("6233", _data.SCEN_NUMBER, 2));
    if (UILabel* l = m_LabelOfDesc.Get()) l->SetText(CaseFileText::BundleText("6234", _data.SCEN_NUMBER, 2));
}

void UICaseFileRecordBadEndingPopup::OnBtnClose() { GameManager::Instance()->Pop<UICaseFileRecordBadEndingPopup>(); }

void UICaseFileRecordBadEndingPopup::OnEscapeEvent() { OnBtnClose(); }
