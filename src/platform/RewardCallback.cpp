#include "platform/RewardCallback.h"

#include "engine/Log.h"
#include "engine/meta/Json.h"
#include "platform/PlatformPump.h"
#include "platform/StandInSigner.h"

namespace {
constexpr int kITEM_CLOVER = 2000;
}

void RewardCallback::Send(const std::string& network, int amount, std::function<void(bool)> done) const {
    const std::string uid = userId ? userId() : std::string();
    if (uid.empty()) {
        Log::Warning("RewardCallback::Send", "no signed-in account to credit");
        return PlatformPump::Post([done] { done(false); });
    }
    const std::string transaction = StandInSigner::NewTransactionHex();
    const std::string signedText =
        network + ":" + uid + ":" + transaction + ":" + std::to_string(kITEM_CLOVER) + ":" + std::to_string(amount);
    Json body = {{"network", network}, {"uid", uid}, {"transaction", transaction}, {"item", kITEM_CLOVER},
                 {"amount", amount},   {"signature", StandInSigner::Sign(key, signedText)}};
    HttpRequest::Options o;
    o.method = "POST";
    o.url = url;
    o.body = body.dump();
    o.contentType = "application/json";
    PlatformPump::Send(std::move(o), [done](HttpRequest& r) {
        bool ok = r.Error().empty() && r.Status() == 200;
        if (!ok) Log::Warning("RewardCallback::Send", "the game server did not take the credit: " + r.Error());
        done(ok);
    });
}
