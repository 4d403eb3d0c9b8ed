#pragma once
#include "engine/meta/Json.h"

#include <cstdint>
#include <string>
#include <vector>

class EconomyRules;

// One accepted change of one count: a row of the currency ledger.
struct LedgerEntry {
    int item = 0;
    int64_t delta = 0;
    int64_t balance = 0;  // the count after this change
    std::string source;   // "mail", "tutorial", "share", "link", "investigation", "promotion", "choice",
                          // "side_story", "rename", "offerwall"
    std::string sourceId;
};

// An identifier that may be used once for ever ("payload", "transaction", "offerwall").
struct ReplayKey {
    std::string kind;
    std::string id;
};

// What the server knows beside the record when it judges an update.
struct EconomyContext {
    const EconomyRules* rules = nullptr;  // null: no content to judge by, so nothing is priced or paid
    bool linked = false;                  // the account has a provider identity (the linking reward)
    std::string storeKey;                 // checks store receipts; empty = no store delivery accepted
};

// Judges the count changes of one update: every rise must come from a source in the same
// packet that the server can check, every fall must be a price the content names, and
// CONSUME_ITEM moves with the spends.
class EconomyGuard {
public:
    struct Verdict {
        int error = 0;
        std::string message;
        std::vector<LedgerEntry> ledger;
        std::vector<ReplayKey> once;
    };
    // `after` is `before` with the packet applied; the marks of one-time rewards given go into it.
    static Verdict Judge(const Json& before, Json& after, const Json& packet, int64_t now, const EconomyContext& context);
};
