#pragma once
#include "core/ZpLayer.h"
#include "engine/Routine.h"

#include <vector>

class UIScrollView;
class UIScriptLogSlot;

// The reading log: every line read so far in this play, oldest first, in pooled slots. The
// story is paused while it is open.
class UIScriptLog : public ZpLayer {
    NM_TYPE(UIScriptLog)
public:
    static constexpr float kINTERVAL_HEIGHT = 20;

    void Initialization() override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    void OnBtnClose();

    const std::vector<UIScriptLogSlot*>& Slots() const { return m_List; }

private:
    Routine LayoutNextFrame();
    void Layout();

    Ref<UIScrollView> m_ScrollView;
    std::vector<UIScriptLogSlot*> m_List;
};
