#pragma once
#include "engine/Object.h"
#include "platform/AdSimulationSettings.h"
#include "platform/RewardCallback.h"
#include "platform/OfferwallNetwork.h"

#include <memory>
#include <set>
#include <string>

class LocalAdScreen;

// The second offerwall network of this machine, simulated after the settings: a placement's
// content is a page with one offer; completing it earns SECOND_OFFERWALL_CREDITS of the
// network's currency, which stays in the balance until the game spends it.
class LocalOfferwallNetwork : public OfferwallNetwork {
public:
    explicit LocalOfferwallNetwork(AdSimulationSettings settings = {});
    ~LocalOfferwallNetwork() override;

    AdSimulationSettings& Settings() { return m_Settings; }
    // Credits go to the game server first when set (see RewardCallback).
    void SetRewardCallback(RewardCallback callback) { m_RewardCallback = std::move(callback); }

    bool IsConnected() const override { return m_bConnected; }
    void Connect() override { m_bConnected = true; }
    void CreatePlacement(const std::string& placement) override { m_ListOfPlacement.insert(placement); }
    bool IsContentReady(const std::string& placement) const override;
    void RequestContent(const std::string& placement) override;
    void ShowContent(const std::string& placement) override;
    void GetCurrencyBalance() override;
    void SpendCurrency(int amount) override;

    // What the player sees and does (tests, automation).
    bool IsContentShowing() const override;
    void CompleteOffer();
    void Dismiss();
    int Balance() const { return m_nBalance; }

private:
    void Later(std::function<void(const Events&)> fn);

    AdSimulationSettings m_Settings;
    RewardCallback m_RewardCallback;
    bool m_bConnected = false;
    std::set<std::string> m_ListOfPlacement;
    std::set<std::string> m_ListOfReady;
    std::string m_sShowing;
    bool m_bOfferCompleted = false;
    int m_nBalance = 0;
    int m_nCreditsInFlight = 0;
    std::string m_sDismissWaiting;  // placement whose dismissal waits for a credit call
    Ref<LocalAdScreen> m_Screen;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
