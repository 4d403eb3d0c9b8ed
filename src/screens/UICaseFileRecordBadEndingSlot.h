/*
 * Declares a list entry that keeps its own bad-ending row between UpdateUI and a press, and
 * returns itself to a pool on disposal.
 */
#pragma once
#include "core/ZpObject.h"
#include "story/records/BAD_ENDING_DATA.h"

class UILabel;

// One bad ending of the record (pooled); a reached one opens its details.
class UICaseFileRecordBadEndingSlot : public ZpObject {
    NM_TYPE(UICaseFileRecordBadEndingSlot)
public:
    void OnCreate() override;
    void UpdateUI(const BAD_ENDING_DATA& _data);
    void OnBtn();
    void DisposeObject() override;

    const BAD_ENDING_DATA& GetData() const { return m_Data; }
    bool IsLockShown() const;
    UILabel* NumLabel() const { return m_LabelOfNum.Get(); }
    UILabel* NameLabel() const { return m_LabelOfName.Get(); }

private:
    Ref<Node> m_RootOfLock;
    Ref<Node> m_RootOfUnlock;
    Ref<UILabel> m_LabelOfNum;
    Ref<UILabel> m_LabelOfName;
    // Replaced by each UpdateUI and reset on disposal, so it is meaningful only between the two.
    BAD_ENDING_DATA m_Data;
};
