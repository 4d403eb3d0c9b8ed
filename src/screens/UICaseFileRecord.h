#pragma once
#include "core/ZpLayer.h"

#include <vector>
#include <functional>

class UICaseFileRecordBadEndingSlot;
class UICaseFileRecordEndingSlot;
class UIGrid;
class UILabel;
class UIScrollView;

// The record of endings, in two sub-tabs: a slot per ending scene number and per bad-ending
// scene number, showing a reached one where there is one.
class UICaseFileRecord : public ZpLayer {
    NM_TYPE(UICaseFileRecord)
public:
    NM_NESTED_ENUM(kTAB, None, Ending, BadEnding)

    void Initialization() override;
    void OnEscapeEvent() override;
    // Closes the case file around this (the case file hands it in when it pushes this).
    void SetCloseCaseFile(std::function<void()> close) { m_CloseCaseFile = std::move(close); }
    void DisposeObject() override;
    void UpdateCount();
    void ShowTab(kTAB _tab);
    void OnBtnEnding() { ShowTab(kTAB::Ending); }
    void OnBtnBadEnding() { ShowTab(kTAB::BadEnding); }

    kTAB GetTab() const { return m_Tab; }
    UILabel* CountLabel() const { return m_LabelOfCount.Get(); }
    const std::vector<UICaseFileRecordEndingSlot*>& EndingSlots() const { return m_ListOfEnding; }
    const std::vector<UICaseFileRecordBadEndingSlot*>& BadEndingSlots() const { return m_ListOfBadEnding; }
    bool IsEndingGridShown() const;
    bool IsBadEndingGridShown() const;

private:
    void ReleaseEnding();
    void ReleaseBadEnding();
    void MakeEnding();
    void MakeBadEnding();
    void ShowGrid(bool _ending);

    Ref<UILabel> m_LabelOfCount;
    Ref<UIScrollView> m_ScrollView;
    Ref<UIGrid> m_GridOfEnding, m_GridOfBadEnding;
    Ref<Node> m_SpriteOfEndingBG, m_SpriteOfBadEndingBG;
    std::vector<UICaseFileRecordEndingSlot*> m_ListOfEnding;
    std::vector<UICaseFileRecordBadEndingSlot*> m_ListOfBadEnding;
    kTAB m_Tab = kTAB::None;
    std::function<void()> m_CloseCaseFile;
};
