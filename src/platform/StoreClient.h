#pragma once
#include <functional>
#include <string>
#include <vector>

// The app store's purchase flow as the shop uses it: one product at a time, answered once.
class StoreClient {
public:
    struct Product {
        std::string id;     // the store's product id
        std::string title;  // shown on the store's sheet
        std::string price;  // the store's price in the player's currency, ready to show ("₩3,900"); empty when unknown
    };
    struct Result {
        bool purchased = false;
        std::string transactionId;  // the store's receipt (its id, product and signature); empty unless purchased
    };
    virtual ~StoreClient() = default;
    // Asks the store what it sells of `ids`, as a store's product query does: `done` gets, once,
    // on the main thread and never inside this call, the products it lists with their prices;
    // ids it does not list are left out. The price is the store's to say, not the game's.
    virtual void QueryProducts(const std::vector<std::string>& ids, std::function<void(const std::vector<Product>&)> done) = 0;
    // Shows the store's own purchase sheet; `done` is called once, on the main thread, never
    // inside this call.
    virtual void Purchase(const Product& product, std::function<void(const Result&)> done) = 0;
};
