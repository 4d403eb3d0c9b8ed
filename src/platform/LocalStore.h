#pragma once
#include "platform/StoreClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Stand-in store of this machine: no money moves. Its product list is the price of each product
// id it sells, as a store's console would list them. Its sheet is a screen the game installs
// (Sheet), shown with the store's own price; the player's answer there is the purchase. Without
// a sheet every purchase is cancelled. Transaction ids are "LOCAL-" plus 16 hexadecimal digits;
// the receipt handed to the game is "TRANSACTION:PRODUCT:SIGNATURE", signed with the store key
// the game server checks (without a key the receipt is unsigned, and the server refuses the
// delivery).
class LocalStore : public StoreClient {
public:
    using Prices = std::map<std::string, std::string>;  // product id → price as shown ("₩3,900")
    explicit LocalStore(std::string storeKey = {}, Prices prices = {})
        : m_sStoreKey(std::move(storeKey)), m_Prices(std::move(prices)) {}

    using SheetAnswer = std::function<void(bool buy)>;
    std::function<void(const Product& product, SheetAnswer answer)> Sheet;

    void QueryProducts(const std::vector<std::string>& ids, std::function<void(const std::vector<Product>&)> done) override;
    void Purchase(const Product& product, std::function<void(const Result&)> done) override;

private:
    std::string m_sStoreKey;
    Prices m_Prices;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
