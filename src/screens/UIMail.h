#pragma once
#include "core/ZpLayer.h"
#include "data/records/MAIL_DATA.h"

#include <vector>

class UIGrid;
class UILabel;
class UIMailSlot;
class UIScrollView;

// The mailbox: the player's mail in pooled slots, redrawn from the merged mailbox on every
// Refresh. Expired mail is cleared on the server before the list is first shown.
class UIMail : public ZpLayer {
    NM_TYPE(UIMail)
public:
    NM_NESTED_ENUM(kNOTIFY, Refresh)

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    void UpdateMailList();
    void UpdateCount();
    void OnBtnObtainAll();
    void OnBtnRemoveAll();
    void OnBtnClose();

    const std::vector<UIMailSlot*>& Slots() const { return m_List; }
    UILabel* CountLabel() const { return m_LabelOfCount.Get(); }
    bool IsContentShown() const;
    bool IsEmptyShown() const;
    // Whether 모두 받기 (else 모두 삭제) can be pressed: something to take (to delete) is there.
    bool IsButtonUsable(bool obtainAll) const;

private:
    void ReleaseSlots();
    static bool IsRemovable(const MAIL_DATA& m);
    static void SetUsable(Node* button, bool usable);

    Ref<Node> m_RootOfPopup;
    Ref<UIScrollView> m_ScrollView;
    Ref<UIGrid> m_Grid;
    Ref<Node> m_RootOfEmpty;
    Ref<Node> m_BtnObtainAll, m_BtnRemoveAll;
    Ref<UILabel> m_LabelOfCount;
    std::vector<UIMailSlot*> m_List;
};
