/*
 * Declares a popup layer that is filled through UpdateUI after it has been pushed, and that pops
 * itself when closed.
 */
#pragma once
#include "core/ZpLayer.h"
#include "story/records/BAD_ENDING_DATA.h"

class UILabel;

// The name and description of a reached bad ending.
class UICaseFileRecordBadEndingPopup : public ZpLayer {
    NM_TYPE(UICaseFileRecordBadEndingPopup)
public:
    void Initialization() override;
    void OnEscapeEvent() override;
    // Reads the row during the call and keeps no copy.
    void UpdateUI(const BAD_ENDING_DATA& _data);
    void OnBtnClose();

    UILabel* NameLabel() const { return m_LabelOfName.Get(); }
    UILabel* DescLabel() const { return m_LabelOfDesc.Get(); }

private:
    Ref<UILabel> m_LabelOfName;
    Ref<UILabel> m_LabelOfDesc;
};
