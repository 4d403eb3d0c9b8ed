/*
 * Reports earned rewards to the game server as signed JSON calls. Send and SendVideo read the user
 * id, draw a new transaction id, sign the joined fields and pass the body to the local Post, which
 * reports the outcome through PlatformPump. With no user id nothing is sent, and done(false)
 * follows on the next frame. The done callback must be callable, since it is invoked without a
 * check.
 */
#include "platform/RewardCallback.h"

#include "engine/Log.h"
#include "engine/meta/Json.h"
#include "platform/PlatformPump.h"
#include "platform/StandInSigner.h"

namespace {
constexpr int kITEM_CLOVER = 2000;

void Post(const std::string& url, const Json& body, std::function<void(bool)> done) {
    HttpRequest::Options o;
    o.method = "POST";
    o.url = url;
    o.body = body.dump();
    o.contentType = "application/json";
    PlatformPump::Send(std::move(o), [done = std::move(done), url](HttpRequest& r) {
        // Only status 200 counts as taken; another 2xx answer is reported as false.
        bool ok = r.Error().empty() && r.Status() == 200;
        if (!ok) Log::Warning("RewardCallback", url + ": the game server did not take the call: " + r.Error());
        done(ok);
    });
}
}

void RewardCallback::Send(const std::string& network, int amount, std::function<void(bool)> done) const {
    const std::string uid = userId ? userId() : std::string();
    if (uid.empty()) {
        Log::Warning("RewardCallback::Send", "no signed-in account to credit");
        return PlatformPump::Post([done] { done(false); });
    }
    const std::string transaction = StandInSigner::NewTransactionHex();
    // The order of the fields is part of the signature: network "n", user "u1", transaction "T"
    // and amount 5 sign "n:u1:T:2000:5".
    const std::string signedText =
        network + ":" + uid + ":" + transaction + ":" + std::to_string(kITEM_CLOVER) + ":" + std::to_string(amount);
    Json body = {{"network", network}, {"uid", uid}, {"transaction", transaction}, {"item", kITEM_CLOVER},
                 {"amount", amount},   {"signature", StandInSigner::Sign(key, signedText)}};
    Post(url + "/callback/offerwall", body, std::move(done));
}

void RewardCallback::SendVideo(const std::string& network, const std::string& placement, std::function<void(bool)> done) const {
    const std::string uid = userId ? userId() : std::string();
    if (uid.empty()) {
        Log::Warning("RewardCallback::SendVideo", "no signed-in account to report");
        return PlatformPump::Post([done] { done(false); });
    }
    const std::string transaction = StandInSigner::NewTransactionHex();
    // The signed text ends in the placement here, with no item or amount.
    Json body = {{"network", network},
                 {"uid", uid},
                 {"transaction", transaction},
                 {"placement", placement},
                 {"signature", StandInSigner::Sign(key, network + ":" + uid + ":" + transaction + ":" + placement)}};
    Post(url + "/callback/video", body, std::move(done));
}
