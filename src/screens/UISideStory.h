#pragma once
#include "core/ZpLayer.h"

#include <vector>

class UIGrid;
class UIScrollView;
class UISideStorySlot;

// The side-story list: every side story of the direction table in table order, in pooled slots.
class UISideStory : public ZpLayer {
    NM_TYPE(UISideStory)
public:
    NM_NESTED_ENUM(kNOTIFY, Refresh)

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    void UpdateSlot();
    void OnBtnClose();

    const std::vector<UISideStorySlot*>& Slots() const { return m_List; }

private:
    void ReleaseSlots();

    Ref<UIScrollView> m_ScrollView;
    Ref<UIGrid> m_Grid;
    std::vector<UISideStorySlot*> m_List;
};
