#pragma once
#include "platform/StoreClient.h"

#include <cstdint>
#include <memory>
#include <string>

// Stand-in store of this machine: no money moves. Its sheet is a screen the game installs
// (Sheet); the player's answer there is the purchase. Without a sheet every purchase is
// cancelled. Transaction ids are "LOCAL-" plus 16 hexadecimal digits; the receipt handed to
// the game is "TRANSACTION:PRODUCT:SIGNATURE", signed with the store key the game server checks
// (without a key the receipt is unsigned, and the server refuses the delivery).
class LocalStore : public StoreClient {
public:
    explicit LocalStore(std::string storeKey = {}) : m_sStoreKey(std::move(storeKey)) {}

    using SheetAnswer = std::function<void(bool buy)>;
    std::function<void(const Product& product, SheetAnswer answer)> Sheet;

    void Purchase(const Product& product, std::function<void(const Result&)> done) override;

private:
    std::string m_sStoreKey;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
