#pragma once
#include "core/ZpObject.h"
#include "engine/meta/Math.h"
#include "story/PendingRequest.h"
#include "story/records/SELECT_DATA.h"

#include <functional>
#include <string>

class Animation;
class BoxCollider;

// One text button of a choice: its entrance, its touch area, and what a touch does (buy a paid
// row, watch a video for an advertisement row, else take it).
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
    bool IsBuying() const { return m_Buying.IsPending(); }
    const SELECT_DATA& Data() const { return m_Data; }
    // Asks before a paid choice is bought: its text and the price with the clover icon in the
    // common popup; `buy` runs on yes. False (and nothing bought) without the popup.
    static bool AskPurchase(const std::string& choiceText, int qty, std::function<void()> buy);

protected:
    Ref<Animation> m_Animation;
    Ref<BoxCollider> m_BoxCollider;
    SELECT_DATA m_Data;
    bool m_bShake = false;
    Vector3 m_vOriginPos;

private:
    void Take();
    void Buy();
    PendingRequest m_Buying;
};
