/*
 * Answers reward callbacks that carry a signature made with a shared key. Video and Credit take
 * the same path: Parse reads the common fields, the signature is checked over a text rebuilt from
 * the parsed values, and only then does ChangeUser edit the account's record. The edit also hands
 * storage a key made of network and transaction, so a repeated callback is answered as a success
 * that credits nothing. Storage results are turned into HTTP statuses at the end.
 */
#include "RewardCallbacks.h"

#include "ServerLog.h"
#include "SignedMessage.h"
#include "shared/WireConstants.h"

namespace {
RewardCallbacks::Answer Error(int status, const std::string& why) { return {status, Json{{"error", why}}}; }

// Accepts a string of 1 to max bytes, both ends included. `out` may be overwritten even when the
// result is false, so callers use it only after true.
bool Text(const Json& body, const char* key, size_t max, std::string& out) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return !out.empty() && out.size() <= max;
}
}  // namespace

RewardCallbacks::RewardCallbacks(Storage& storage, std::function<int64_t()> nowMs, std::string key)
    : m_Storage(storage), m_NowMs(std::move(nowMs)), m_Key(std::move(key)) {}

// The order and the colons are part of the contract with the signer: item 7 and amount 50 end the
// text with ":7:50". Any change here makes existing signatures fail.
std::string RewardCallbacks::SignedText(const std::string& network, const std::string& uid, const std::string& transaction, int item,
                                        int64_t amount) {
    return network + ":" + uid + ":" + transaction + ":" + std::to_string(item) + ":" + std::to_string(amount);
}

// Ends with the placement where the credit text has item and amount.
std::string RewardCallbacks::SignedVideoText(const std::string& network, const std::string& uid, const std::string& transaction,
                                             const std::string& placement) {
    return network + ":" + uid + ":" + transaction + ":" + placement;
}

// Returns the refusal to send, or nullopt when all four texts are filled in. The signature is only
// extracted here, as each caller signs different fields.
std::optional<RewardCallbacks::Answer> RewardCallbacks::Parse(const std::string& text, Json& body, std::string& network, std::string& uid,
                                                              std::string& transaction, std::string& signature) const {
    if (m_Key.empty()) return Error(403, "reward callbacks are not enabled on this server");
    // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
    // gets the 400 below.
    body = Json::parse(text, nullptr, false);
    if (!body.is_object()) return Error(400, "body is not a JSON object");
    if (!Text(body, "network", 32, network) || !Text(body, "uid", 128, uid) || !Text(body, "transaction", 128, transaction) ||
        !Text(body, "signature", 128, signature))
        return Error(400, "network, uid, transaction and signature are required texts");
    return std::nullopt;
}

RewardCallbacks::Answer RewardCallbacks::Video(const std::string& text) {
    Json body;
    std::string network, uid, transaction, signature, placement;
    if (auto refused = Parse(text, body, network, uid, transaction, signature)) return *refused;
    if (!Text(body, "placement", 64, placement)) return Error(400, "placement is a required text");
    // Checked before storage is touched, so a wrong signature learns nothing about whether the
    // account exists.
    if (!SignedMessage::Verify(m_Key, SignedVideoText(network, uid, transaction, placement), signature)) {
        ServerLog::Warning("RewardCallbacks::Video", "bad signature for " + uid + " from " + network);
        return Error(401, "bad signature");
    }
    bool noRecord = false;
    ReplayKey replayed;
    auto result = m_Storage.ChangeUser(
        uid, false,
        [&](Json& doc, Storage::UserWrite& write) {
            // Decided on each run: a run on a stale copy may be followed by one on the stored record.
            noRecord = !doc.is_object();
            // Returning false leaves the record unwritten; the flag tells the caller why.
            if (noRecord) return false;
            doc[kVIDEO_VIEWS] = 1;  // views are not saved up: one pays the next step
            // The leading "video" keeps these keys apart from the offerwall ones, so equal
            // transaction ids in the two callbacks do not collide.
            write.once.push_back({"video", network + ":" + transaction});
            write.time = m_NowMs();
            return true;
        },
        &replayed);
    if (noRecord) return Error(404, "no such account");
    // A repeat gets 200 as well, with credited false, since the first delivery already did the
    // work.
    if (result == Storage::WriteResult::Replayed) return {200, Json{{"credited", false}, {"repeated", true}}};
    if (result != Storage::WriteResult::Written) return Error(503, "storage failed");
    return {200, Json{{"credited", true}}};
}

RewardCallbacks::Answer RewardCallbacks::Credit(const std::string& text) {
    Json body;
    std::string network, uid, transaction, signature;
    if (auto refused = Parse(text, body, network, uid, transaction, signature)) return *refused;
    auto amount = body.find("amount");
    auto item = body.find("item");
    // Floating-point numbers and numeric strings are refused, because the signed text is rebuilt
    // from integers.
    if (amount == body.end() || !amount->is_number_integer() || item == body.end() || !item->is_number_integer())
        return Error(400, "item and amount are required integers");
    const int64_t qty = amount->get<int64_t>();
    const int code = item->get<int>();
    if (!SignedMessage::Verify(m_Key, SignedText(network, uid, transaction, code, qty), signature)) {
        ServerLog::Warning("RewardCallbacks::Credit", "bad signature for " + uid + " from " + network);
        return Error(401, "bad signature");
    }
    // Comes after the signature check, so even a correctly signed callback can credit only this
    // one item, within the bounds.
    if (qty <= 0 || qty > kMAX_AMOUNT || code != WireConstants::kITEM_CLOVER) return Error(400, "only 1 to 100000 clovers are credited");
    int64_t now = m_NowMs();
    bool noRecord = false;
    int64_t balance = 0;
    ReplayKey replayed;
    auto result = m_Storage.ChangeUser(
        uid, false,
        [&](Json& doc, Storage::UserWrite& write) {
            // Decided on each run: a run on a stale copy may be followed by one on the stored record.
            noRecord = !doc.is_object();
            if (noRecord) return false;
            Json& items = doc["ITEM"];
            // A missing or malformed item table is replaced by an empty one, so the count starts
            // from zero.
            if (!items.is_object()) items = Json::object();
            const std::string key = std::to_string(code);
            int64_t before = items.contains(key) && items[key].is_number_integer() ? items[key].get<int64_t>() : 0;
            // The count must fit a signed 32-bit integer, at most 2147483647. From 2147483600 a
            // credit of 47 passes, while 48 is refused and nothing is written.
            if (before + qty > std::numeric_limits<int32_t>::max()) return false;
            balance = before + qty;
            items[key] = balance;
            // The ledger entry carries both the change and the resulting balance, and travels with
            // the same write as the new count.
            write.ledger.push_back({code, qty, balance, "offerwall", network + ":" + transaction});
            write.once.push_back({"offerwall", network + ":" + transaction});
            write.time = now;
            return true;
        },
        &replayed);
    // Must come before the Unchanged test: a missing record also makes the edit return false, and
    // would otherwise be reported as an overflow.
    if (noRecord) return Error(404, "no such account");
    if (result == Storage::WriteResult::Replayed) return {200, Json{{"credited", false}, {"repeated", true}}};
    // With a missing record ruled out, the 32-bit limit is the edit's one remaining reason to
    // return false.
    if (result == Storage::WriteResult::Unchanged) return Error(409, "the count would overflow");
    if (result != Storage::WriteResult::Written) return Error(503, "storage failed");
    return {200, Json{{"credited", true}, {"balance", balance}}};
}
