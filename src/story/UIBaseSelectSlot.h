#pragma once
#include "core/ZpObject.h"
#include "engine/meta/Math.h"
#include "story/ChoiceTransaction.h"
#include "story/records/SELECT_DATA.h"

#include <functional>

class Animation;
class BoxCollider;

// One text button of a choice: its entrance, its touch area, and what a touch does (the choice
// transaction: buy a paid row, watch a video for an advertisement row, else take it).
class UIBaseSelectSlot : public ZpObject {
public:
    void OnCreate() override;
    void Update(float dt) override;
    virtual void UpdateUI(const SELECT_DATA& data);
    void OnBtn();
    void DisposeObject() override;

    // Shows the button and starts its entrance animation.
    void PlayEntrance();
    bool IsEntering() const;
    void SetTouchable(bool on);
    bool IsTouchable() const;
    void StartShake();
    // Not paid, or paid and owned for good.
    bool IsBought() const;
    // A purchase of this row was sent and has not been answered.
    bool IsBuying() const { return m_Choice.IsBuying(); }
    const SELECT_DATA& Data() const { return m_Data; }
    // Closes the choice group this button belongs to once its answer is taken (the group hands it in).
    void SetCloseGroup(std::function<void()> closeGroup) { m_CloseGroup = std::move(closeGroup); }

protected:
    Ref<Animation> m_Animation;
    Ref<BoxCollider> m_BoxCollider;
    SELECT_DATA m_Data;
    bool m_bShake = false;
    Vector3 m_vOriginPos;

private:
    void Take();
    ChoiceTransaction m_Choice;
    std::function<void()> m_CloseGroup;
};
