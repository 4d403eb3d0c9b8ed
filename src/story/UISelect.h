#pragma once
#include "engine/Routine.h"
#include "story/PendingRequest.h"
#include "engine/meta/Enum.h"
#include "story/UIBaseStageLayers.h"
#include "story/UIBaseSelectSlot.h"
#include "story/UISelectImage.h"
#include "story/records/SELECT_DATA.h"

#include <vector>

class UISprite;

// The choice layer: a column of text buttons (timed or not) or two pictures. Taking a choice
// records it and hands the story back to the director at its branch.
class UISelect : public UIBaseSelect<SELECT_DATA> {
    NM_TYPE(UISelect)
public:
    NM_NESTED_ENUM(kTYPE, None = 0, Default = 1, TimeAttack = 2, Image = 3)
    NM_NESTED_ENUM(kNOTIFY, Dispose = 0, TimeOut = 1, ShakeOn = 2)

    static constexpr float kSELECT_TOP_POS = -100;
    // The column stands on the talk box (its lowest button just above the name tag), so the
    // buttons stay clear of the speaker's face above; the root sits at y 250.
    static constexpr float kSELECT_BOTTOM_POS = -440;
    static constexpr float kSELECT_POS_X = 55;
    static constexpr float kSELECT_CELL_SIZE = 100;
    static constexpr float kSELECT_ANIMATION_DELAY = 0.25f;
    // The timed group's bar sits this far above the top of its first button's cell.
    static constexpr float kTIMER_GAP = 14;

    // The first timed row makes a timed group, else the first picture row a picture group.
    static kTYPE GetSelectType(const std::vector<SELECT_DATA>& rows);

    void Initialization() override;
    void UpdateUI(int selectCode, const std::vector<SELECT_DATA>& rows) override;
    void Notify(const EnumValue& value) override;
    void FinishDirection() override;
    // Hiding also returns the buttons and pops the timer.
    void Hide() override;
    void OnSelected(UISelectImage* image, const SELECT_DATA& row);

    kTYPE Type() const { return m_Type; }
    const std::vector<UIBaseSelectSlot*>& Slots() const { return m_ListOfSelect; }
    UISelectImage* SelectImage() const { return m_SelectImage.Get(); }
    // A picture's purchase was sent and has not been answered.
    bool IsBuying() const { return m_Buying.IsPending(); }

private:
    Routine ShowSelect();
    void Close();
    void ReleaseAll();
    void OnTimeOut();
    void TakeImage(const SELECT_DATA& row);
    void CheckAchievements();

    Ref<UISprite> m_SpriteOfBG;
    Ref<Node> m_RootOfSelect;
    std::vector<UIBaseSelectSlot*> m_ListOfSelect;
    Ref<UISelectImage> m_SelectImage;
    kTYPE m_Type = kTYPE::None;
    RoutineId m_ShowRoutine = 0;
    PendingRequest m_Buying;
};
