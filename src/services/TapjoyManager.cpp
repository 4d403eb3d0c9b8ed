/*
 * Runs an offerwall that pays in a virtual currency and turns the earned balance into a reward.
 * initialization connects, registers the events and creates the placement; Show then displays
 * ready content, or requests it and lets contentReady display it. After dismissal the balance is
 * queried, and currencyBalance spends it and passes the same amount to the reward callback.
 */
#include "services/TapjoyManager.h"

#include "engine/Log.h"
#include "platform/PlatformServices.h"

namespace {
constexpr const char* kWhere = "TapjoyManager";
}

OfferwallNetwork* TapjoyManager::Network() const { return m_bInitialized ? PlatformServices::Offerwall() : nullptr; }

void TapjoyManager::initialization(const std::string& _placementName) {
    OfferwallNetwork* n = PlatformServices::Offerwall();
    if (!n) {
        Log::Warning(kWhere, "no offerwall network installed; the offerwall does nothing");
        return;
    }
    m_bInitialized = true;
    if (!n->IsConnected()) n->Connect();
    Ref<TapjoyManager> self(this);
    auto on = [self](auto fn) {
        return [self, fn](auto&&... args) {
            if (TapjoyManager* me = self.Get()) fn(me, args...);
        };
    };
    OfferwallNetwork::Events e;
    e.currencyBalance = on([](TapjoyManager* me, const std::string&, int balance) {
        if (balance <= 0) return;
        // Spending the whole balance keeps the next query from rewarding it again: a balance of 30
        // is spent and 30 goes to the callback.
        if (OfferwallNetwork* n = me->Network()) n->SpendCurrency(balance);
        if (me->m_RewardCallback) me->m_RewardCallback(balance);
    });
    e.currencyBalanceFailed = on([](TapjoyManager*, const std::string&) {});
    e.spendCurrency = on([](TapjoyManager*, const std::string&, int) {});
    e.spendCurrencyFailed = on([](TapjoyManager*, const std::string& error) { Log::Warning(kWhere, "spend failed: " + error); });
    e.requestSuccess = on([](TapjoyManager*, const std::string&) {});
    e.requestFailure = on([](TapjoyManager* me, const std::string&, const std::string& error) {
        Log::Warning(kWhere, "content request failed: " + error);
        me->LoadAds(false);
    });
    e.contentReady = on([](TapjoyManager* me, const std::string& placement) {
        // Content is shown only while a Show is waiting, and only for this manager's placement.
        if (!me->m_bShowRequest || placement != me->m_Placement) return;
        if (OfferwallNetwork* n = me->Network()) n->ShowContent(placement);
    });
    e.contentShown = on([](TapjoyManager* me, const std::string&) { me->LoadAds(false); });
    e.contentDismissed = on([](TapjoyManager* me, const std::string&) {
        me->m_bShowRequest = false;
        if (OfferwallNetwork* n = me->Network()) n->GetCurrencyBalance();
    });
    e.purchaseRequest = on([](TapjoyManager*, const std::string&, const std::string&) {});
    e.rewardRequest = on([](TapjoyManager*, const std::string&, const std::string&, int) {});
    // Set before CreatePlacement, so reports about the placement find their handlers.
    n->SetEvents(std::move(e));
    m_Placement = _placementName;
    n->CreatePlacement(_placementName);
}

void TapjoyManager::Show(std::function<void(int)> _rewardCallback) {
    OfferwallNetwork* n = Network();
    if (!n) return;
    LoadAds(true);
    m_RewardCallback = std::move(_rewardCallback);
    // Ready content is shown at once without raising the request flag, which only the contentReady
    // route needs.
    if (n->IsContentReady(m_Placement)) {
        n->ShowContent(m_Placement);
        return;
    }
    if (!n->IsConnected()) n->Connect();
    m_bShowRequest = true;
    n->RequestContent(m_Placement);
}

void TapjoyManager::OnDestroy() {
    // Replaces the handlers with an empty set; without initialization none were registered.
    if (m_bInitialized)
        if (OfferwallNetwork* n = PlatformServices::Offerwall()) n->SetEvents({});
}
