#pragma once
#include "EconomyGuard.h"
#include "engine/meta/Json.h"

#include <cstdint>
#include <string>

// Applying an update packet to a stored user record: a pure function of (record, packet, now).
// The stored record keeps the wire layout (item maps, index maps, the mail map, ROUND and
// FOLLOWING objects or null); members starting with "_" are the server's own and never sent.
struct UpdateResult {
    int error = 0;        // ServerError; non-zero leaves `record` equal to the input
    std::string message;  // what was refused, for the log and the operator
    Json record;          // the new record
    Json answer;          // the changed parts in the record's layout, plus "DT"
    std::vector<LedgerEntry> ledger;  // the accepted count changes, in order
    std::vector<ReplayKey> once;      // identifiers this update uses up for ever
};

class UserUpdate {
public:
    // A fresh record: counts 0, maps empty, no round or resume point.
    static Json NewRecord(int64_t dt);
    // Every count change is judged by EconomyGuard against `economy`.
    static UpdateResult Apply(const Json& record, const Json& packet, int64_t now, const EconomyContext& economy = {});
    // Copies the server-wide mails valid at `now` that this record has not received yet into
    // its mailbox (each mail once per account). `serverMail` is the server record's "MAIL" map.
    static void DeliverServerMail(Json& record, const Json& serverMail, int64_t now);
    // The record as the client sees it (without the server's own members).
    static Json PublicView(const Json& record);
};
