#pragma once
#include <functional>
#include <string>

// The app store's purchase flow as the shop uses it: one product at a time, answered once.
class StoreClient {
public:
    struct Product {
        std::string id;     // the store's product id
        std::string title;  // shown on the store's sheet
    };
    struct Result {
        bool purchased = false;
        std::string transactionId;  // the store's receipt (its id, product and signature); empty unless purchased
    };
    virtual ~StoreClient() = default;
    // Shows the store's own purchase sheet; `done` is called once, on the main thread, never
    // inside this call.
    virtual void Purchase(const Product& product, std::function<void(const Result&)> done) = 0;
};
