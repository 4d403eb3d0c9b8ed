/*
 * Simulates a store: QueryProducts answers from the price table, and Purchase puts the installed
 * sheet between the request and a receipt. Both defer through PlatformPump and drop the callback
 * if the store is destroyed before that frame.
 */
#include "platform/LocalStore.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "platform/PlatformPump.h"
#include "platform/StandInSigner.h"

#include <cstdio>

namespace {
// Two hexadecimal digits per byte, so 8 bytes give 16 digits; the third char of the buffer holds
// the terminator.
std::string NewTransactionId() {
    std::string id = "LOCAL-";
    char hex[3];
    for (uint8_t b : Random::Bytes(8)) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        id += hex;
    }
    return id;
}
}  // namespace

void LocalStore::QueryProducts(const std::vector<std::string>& ids, std::function<void(const std::vector<Product>&)> done) {
    std::vector<Product> listed;
    for (const std::string& id : ids)
        if (auto it = m_Prices.find(id); it != m_Prices.end()) listed.push_back({id, {}, it->second});
    PlatformPump::Post([life = std::weak_ptr<int>(m_Life), listed = std::move(listed), done = std::move(done)] {
        if (!life.expired() && done) done(listed);
    });
}

void LocalStore::Purchase(const Product& asked, std::function<void(const Result&)> done) {
    // The sheet is the store's: it shows the store's price, whatever the game believed.
    Product product = asked;
    auto listed = m_Prices.find(product.id);
    // An id that is not listed still reaches the sheet, with an empty price.
    product.price = listed == m_Prices.end() ? std::string() : listed->second;
    PlatformPump::Post([this, life = std::weak_ptr<int>(m_Life), product, done = std::move(done)] {
        if (life.expired()) return;
        if (!Sheet) {
            Log::WarningOnce("LocalStore:sheet", "LocalStore::Purchase", "no purchase sheet installed; the purchase is cancelled");
            if (done) done({});
            return;
        }
        // The answer captures the key by value and not the store, so the sheet may answer after
        // the store is gone.
        Sheet(product, [done, product, key = m_sStoreKey](bool buy) {
            Result r;
            if (buy) {
                std::string body = NewTransactionId() + ":" + product.id;
                r = {true, key.empty() ? body : body + ":" + StandInSigner::Sign(key, body)};
            }
            if (done) done(r);
        });
    });
}
