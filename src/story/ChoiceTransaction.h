#pragma once
#include "core/Constants.h"
#include "story/PendingRequest.h"
#include "story/records/SELECT_DATA.h"

#include <functional>
#include <string>

// One touch on a choice row, always in this order: a paid row not owned yet is bought (asked in
// the common popup, then sent); an owned or free row with an advertisement is taken after a
// rewarded video; any other row is taken at once. The text buttons and the picture choice
// differ only in the steps they hand in.
class ChoiceTransaction {
public:
    struct Steps {
        kAD placement = kAD::Select;        // where the video plays
        std::function<bool()> offered;      // the row is still on screen (checked after each wait)
        std::function<void()> purchased;    // the purchase was answered, shown or not
        std::function<void()> bought;       // ... and the row is still on screen
        std::function<void()> chosen;       // a row taken without a video, before it is taken
        std::function<void()> take;         // records the row and plays its branch
    };

    void Touch(const SELECT_DATA& row, Steps steps);
    // A purchase was sent and has not been answered.
    bool IsBuying() const { return m_Buying.IsPending(); }
    void End() { m_Buying.End(); }

    // Not paid, or paid and owned for good.
    static bool IsOwned(const SELECT_DATA& row);
    // Asks before a paid choice is bought: its text and the price with the clover icon in the
    // common popup; `buy` runs on yes. False (and nothing bought) without the popup.
    static bool AskPurchase(const std::string& choiceText, int qty, std::function<void()> buy);

private:
    PendingRequest m_Buying;
};
