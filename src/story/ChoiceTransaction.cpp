/*
 * Carries one touch on a choice row through ownership, purchase and video to the step that takes
 * it. A paid row not yet owned stops after its purchase, so taking it needs another touch. The
 * waits (question, server answer, video) all resume in callbacks that carry their own copies of
 * the row or the steps and ask `offered` again before acting. m_Buying links the calls: it keeps a
 * second purchase from being sent while one is unanswered.
 */
#include "story/ChoiceTransaction.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/Log.h"
#include "net/NetworkManager.h"
#include "story/ChoiceKind.h"
#include "story/ScriptManager.h"

namespace {
constexpr int kTEXT_VIDEO_NOT_LOADED = 51022;
constexpr int kTEXT_BUY_SELECT = 40090;  // local text: the question never depends on the content
}  // namespace

bool ChoiceTransaction::IsOwned(const SELECT_DATA& row) {
    return !ChoiceKind::IsPaid(row) || DataManager::Instance()->GetItemCount(row.SELECT_INDEX) > 0;
}

void ChoiceTransaction::Touch(const SELECT_DATA& _row, Steps steps) {
    if (!ScriptManager::HasInstance()) return;
    const SELECT_DATA row = _row;  // taking may return the button or picture that holds it
    if (!IsOwned(row)) {
        // A second touch (or the time-out) while the purchase is on its way would send it again.
        if (IsBuying()) return;
        if (!DataManager::Instance()->HasItem(Constants::kITEM_CLOVER, row.QTY, true)) return;
        auto buy = [this, row, steps] {
            // The group may have closed while the question was open; `this` lives as long as
            // the row is offered.
            if (!steps.offered() || IsOwned(row) || IsBuying()) return;
            m_Buying.Begin();
            NetworkManager::Instance()->ReqBuySelect(row.SELECT_INDEX, Constants::kITEM_CLOVER, row.QTY, [this, steps] {
                // Runs even if the group has closed since, because the purchase was answered
                // either way. Nothing of `this` may be used until the check below has passed.
                if (steps.purchased) steps.purchased();
                if (!steps.offered()) return;
                m_Buying.End();
                if (steps.bought) steps.bought();
            });
        };
        AskPurchase(ScriptManager::Instance()->GetScript(row.INDEX_BUTTON), row.QTY, std::move(buy));
        return;
    }
    if (!ChoiceKind::HasAdvertisement(row)) {
        if (steps.chosen) steps.chosen();
        steps.take();
        return;
    }
    // Captures only the steps, not `this`, as the row may be gone when the video ends. A result
    // other than Rewarded or NotLoaded does nothing, so the row stays on offer.
    auto result = [steps](ScriptManager::kVIDEO_RESULT r) {
        if (!steps.offered() || !ScriptManager::HasInstance()) return;
        if (r == ScriptManager::kVIDEO_RESULT::Rewarded) {
            steps.take();
        } else if (r == ScriptManager::kVIDEO_RESULT::NotLoaded) {
            if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(kTEXT_VIDEO_NOT_LOADED, 0, false);
        }
    };
    // With no video hook installed the touch ends like a video that is not loaded: the toast shows
    // and the row is not taken.
    if (auto& video = ScriptManager::GetHooks().showRewardedVideo) video(steps.placement, result);
    else result(ScriptManager::kVIDEO_RESULT::NotLoaded);
}

bool ChoiceTransaction::AskPurchase(const std::string& choiceText, int qty, std::function<void()> buy) {
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) {
        Log::Error("ChoiceTransaction::AskPurchase", "no common popup to confirm the purchase");
        return false;
    }
    popup->UpdateUI(TextManager::Format(TextManager::Instance()->GetLocalText(kTEXT_BUY_SELECT), {choiceText}));
    popup->ShowPrice(Constants::kITEM_CLOVER, qty);
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, std::move(buy));
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
    return true;
}
