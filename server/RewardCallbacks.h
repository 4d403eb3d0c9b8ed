#pragma once
#include "Storage.h"

#include <functional>
#include <string>

// Server-to-server reward calls of the ad networks (offerwall credits): the network signs each
// call with the key it shares with the server, and the server credits the account once per
// network transaction. The client's packet never carries these credits.
class RewardCallbacks {
public:
    static constexpr int64_t kMAX_AMOUNT = 100000;

    // `key` empty: every call is refused.
    RewardCallbacks(Storage& storage, std::function<int64_t()> nowMs, std::string key);

    struct Answer {
        int status = 200;
        Json body;
    };
    // Body: {"network", "uid", "transaction", "item", "amount", "signature"}; the signature is
    // SignedMessage over "network:uid:transaction:item:amount".
    Answer Credit(const std::string& body);

    // The signed text of a call (the simulated networks sign the same).
    static std::string SignedText(const std::string& network, const std::string& uid, const std::string& transaction, int item,
                                  int64_t amount);

private:
    Storage& m_Storage;
    std::function<int64_t()> m_NowMs;
    std::string m_Key;
};
