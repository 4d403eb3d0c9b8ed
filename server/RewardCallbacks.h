#pragma once
#include "Storage.h"

#include <functional>
#include <optional>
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

    // Body: {"network", "uid", "transaction", "placement", "signature"}, the signature over
    // "network:uid:transaction:placement": a rewarded video watched to its end. The account
    // holds one such view until a paying step (an investigation step) uses it.
    Answer Video(const std::string& body);

    // The signed text of a call (the simulated networks sign the same).
    static std::string SignedText(const std::string& network, const std::string& uid, const std::string& transaction, int item,
                                  int64_t amount);
    static std::string SignedVideoText(const std::string& network, const std::string& uid, const std::string& transaction,
                                       const std::string& placement);
    // The record member counting verified views not used yet (0 or 1).
    static constexpr const char* kVIDEO_VIEWS = "_VIDEO_VIEWS";

private:
    // Checks the key and the common texts; an error answer, or nullopt with `body` parsed.
    std::optional<Answer> Parse(const std::string& text, Json& body, std::string& network, std::string& uid, std::string& transaction,
                                std::string& signature) const;
    Storage& m_Storage;
    std::function<int64_t()> m_NowMs;
    std::string m_Key;
};
