#pragma once
#include <functional>
#include <string>

// The second offerwall network: placements whose content is requested, shown and dismissed,
// and a virtual-currency balance the player earns there and the game spends. Events come on
// the main thread, never inside the call that caused them.
class OfferwallNetwork {
public:
    struct Events {
        std::function<void(const std::string& currency, int balance)> currencyBalance;
        std::function<void(const std::string& error)> currencyBalanceFailed;
        std::function<void(const std::string& currency, int balance)> spendCurrency;
        std::function<void(const std::string& error)> spendCurrencyFailed;
        std::function<void(const std::string& placement)> requestSuccess;
        std::function<void(const std::string& placement, const std::string& error)> requestFailure;
        std::function<void(const std::string& placement)> contentReady, contentShown, contentDismissed;
        std::function<void(const std::string& placement, const std::string& productId)> purchaseRequest;
        std::function<void(const std::string& placement, const std::string& itemId, int quantity)> rewardRequest;
    };
    virtual ~OfferwallNetwork() = default;

    // Registers the game's events; an empty set unregisters them all.
    void SetEvents(Events events) { m_Events = std::move(events); }

    virtual bool IsConnected() const = 0;
    virtual void Connect() = 0;
    virtual void CreatePlacement(const std::string& placement) = 0;
    virtual bool IsContentReady(const std::string& placement) const = 0;
    virtual void RequestContent(const std::string& placement) = 0;
    virtual void ShowContent(const std::string& placement) = 0;
    // The content page shown by ShowContent covers the game.
    virtual bool IsContentShowing() const { return false; }
    virtual void GetCurrencyBalance() = 0;
    virtual void SpendCurrency(int amount) = 0;

protected:
    const Events& Emit() const { return m_Events; }

private:
    Events m_Events;
};
