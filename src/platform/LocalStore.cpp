#include "platform/LocalStore.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "platform/PlatformPump.h"
#include "platform/StandInSigner.h"

#include <cstdio>

namespace {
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

void LocalStore::Purchase(const Product& product, std::function<void(const Result&)> done) {
    PlatformPump::Post([this, life = std::weak_ptr<int>(m_Life), product, done = std::move(done)] {
        if (life.expired()) return;
        if (!Sheet) {
            Log::WarningOnce("LocalStore:sheet", "LocalStore::Purchase", "no purchase sheet installed; the purchase is cancelled");
            if (done) done({});
            return;
        }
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
