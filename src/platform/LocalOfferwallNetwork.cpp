/*
 * Simulates an offerwall with its own currency. A placement is requested, becomes ready, is shown
 * once and is then dismissed; completing the offer on the page raises m_nBalance, which
 * SpendCurrency lowers. State mostly changes during the call, while events go out through Later on
 * a following frame. When the reward is also reported to the game server, the dismissal event is
 * held back until that report has been answered.
 */
#include "platform/LocalOfferwallNetwork.h"

#include "engine/Node.h"

#include <algorithm>
#include "platform/LocalAdScreen.h"
#include "platform/PlatformPump.h"

namespace {
constexpr const char* kOFFERWALL = "Prefabs/Platform/AdOfferwall";
constexpr const char* kCURRENCY = "Clover";
}  // namespace

LocalOfferwallNetwork::LocalOfferwallNetwork(AdSimulationSettings settings) : m_Settings(std::move(settings)) {}

LocalOfferwallNetwork::~LocalOfferwallNetwork() = default;

void LocalOfferwallNetwork::Later(std::function<void(const Events&)> fn) {
    // The posted function holds a raw `this`; the weak pointer tells it whether the network still
    // exists.
    std::weak_ptr<int> life = m_Life;
    PlatformPump::Post([this, life, fn = std::move(fn)] {
        if (!life.expired()) fn(Emit());
    });
}

bool LocalOfferwallNetwork::IsContentReady(const std::string& placement) const { return m_ListOfReady.count(placement) > 0; }

void LocalOfferwallNetwork::RequestContent(const std::string& placement) {
    // Decided at the call, so settings changed before the next frame do not affect this request.
    // The placement is marked ready only when the event fires.
    bool ok = m_bConnected && m_ListOfPlacement.count(placement) && m_Settings.SECOND_OFFERWALL_AVAILABLE;
    Later([this, placement, ok](const Events& e) {
        if (!ok) {
            if (e.requestFailure) e.requestFailure(placement, m_bConnected ? "no content" : "not connected");
            return;
        }
        m_ListOfReady.insert(placement);
        if (e.requestSuccess) e.requestSuccess(placement);
        if (e.contentReady) e.contentReady(placement);
    });
}

void LocalOfferwallNetwork::ShowContent(const std::string& placement) {
    if (!IsContentReady(placement) || IsContentShowing()) return;
    m_Screen = Ref<LocalAdScreen>(LocalAdScreen::Open(kOFFERWALL));
    // Leaving before the erase keeps the placement ready when the page could not be opened, so it
    // can be shown again.
    if (!m_Screen) return;
    // Each successful request is good for one showing.
    m_ListOfReady.erase(placement);
    m_sShowing = placement;
    m_bOfferCompleted = false;
    m_Screen->SetText("Root/LabelTitle", "설문 충전소");
    m_Screen->SetText("Root/Offer/Label", "설문에 참여하고 보상 받기 · +" + std::to_string(m_Settings.SECOND_OFFERWALL_CREDITS));
    std::weak_ptr<int> life = m_Life;
    // The destructor does not close the page, so its buttons can outlive the network and must test
    // `life` first.
    m_Screen->AddHandler("OnBtnOffer", [this, life] {
        if (!life.expired()) CompleteOffer();
    });
    m_Screen->AddHandler("OnBtnClose", [this, life] {
        if (!life.expired()) Dismiss();
    });
    Later([placement](const Events& e) {
        if (e.contentShown) e.contentShown(placement);
    });
}

bool LocalOfferwallNetwork::IsContentShowing() const {
    LocalAdScreen* s = m_Screen.Get();
    return s && s->GetNode()->ActiveSelf();
}

void LocalOfferwallNetwork::CompleteOffer() {
    // Only ShowContent clears the flag, so an open page pays once however often the row is
    // pressed.
    if (!IsContentShowing() || m_bOfferCompleted) return;
    m_bOfferCompleted = true;
    // A negative setting pays nothing instead of lowering the balance.
    const int credits = std::max(0, m_Settings.SECOND_OFFERWALL_CREDITS);
    // Credited before the server has answered; the callback below takes it back if the report
    // fails.
    m_nBalance += credits;
    m_Screen->SetText("Root/Offer/Label", "완료: 창을 닫으면 보상이 들어옵니다");
    if (credits == 0 || !m_RewardCallback.Enabled()) return;
    // The network pays the game server when the currency is earned; the game learns of it only
    // after the page is dismissed, so the page waits for that call.
    ++m_nCreditsInFlight;
    m_RewardCallback.Send("second-offerwall", credits, [this, life = std::weak_ptr<int>(m_Life), credits](bool credited) {
        if (life.expired()) return;
        --m_nCreditsInFlight;
        // With 50 and an offer of 30 the balance is 80, and a refusal restores 50. If 60 was spent
        // meanwhile, 20 - 30 is held at 0.
        if (!credited) m_nBalance = std::max(0, m_nBalance - credits);
        // A refused report releases the waiting dismissal too, otherwise the game would never hear
        // that the page closed.
        if (m_nCreditsInFlight == 0 && !m_sDismissWaiting.empty()) {
            std::string placement = std::move(m_sDismissWaiting);
            // A moved-from string has no guaranteed content, and this one must be empty to mean
            // that nothing waits.
            m_sDismissWaiting.clear();
            Later([placement](const Events& e) {
                if (e.contentDismissed) e.contentDismissed(placement);
            });
        }
    });
}

void LocalOfferwallNetwork::Dismiss() {
    if (!IsContentShowing()) return;
    m_Screen->Close();
    m_Screen.Reset();
    std::string placement = m_sShowing;
    // The page is already gone for the player; only the event waits, and CompleteOffer's callback
    // sends it.
    if (m_nCreditsInFlight > 0) {
        m_sDismissWaiting = placement;
        return;
    }
    Later([placement](const Events& e) {
        if (e.contentDismissed) e.contentDismissed(placement);
    });
}

void LocalOfferwallNetwork::GetCurrencyBalance() {
    // Connection and balance are read when the event fires, so changes made since the call are
    // included.
    Later([this](const Events& e) {
        if (!m_bConnected) {
            if (e.currencyBalanceFailed) e.currencyBalanceFailed("not connected");
        } else if (e.currencyBalance) {
            e.currencyBalance(kCURRENCY, m_nBalance);
        }
    });
}

void LocalOfferwallNetwork::SpendCurrency(int amount) {
    bool ok = m_bConnected && amount > 0 && amount <= m_nBalance;
    // Taken at the call, not with the event, so a second spend in the same frame sees the rest:
    // from 50, spending 30 twice succeeds once and then fails.
    if (ok) m_nBalance -= amount;
    Later([this, ok](const Events& e) {
        if (ok && e.spendCurrency) e.spendCurrency(kCURRENCY, m_nBalance);
        if (!ok && e.spendCurrencyFailed) e.spendCurrencyFailed("balance too low");
    });
}
