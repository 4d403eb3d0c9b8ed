/*
 * Judges whether a change to a player's record is paid for and earned. The first five steps of Run
 * read the packet against the record before it and note each credit and price as a move. Balance
 * then requires the item counts to differ by exactly the sum of those moves, and Consumed does the
 * same for the spending totals. A broken rule is thrown as a Refusal, which Judge turns into an
 * error verdict. `after` also receives marks and times on the way, so after a refusal it may be
 * partly changed.
 */
#include "EconomyGuard.h"

#include "EconomyRules.h"
#include "ServerError.h"
#include "StoreReceipt.h"
#include "WireCheck.h"
#include "data/records/Constants.h"

#include <limits>
#include <map>
#include <set>

namespace {

constexpr int64_t kINT64_MAX = std::numeric_limits<int64_t>::max();
// One-time rewards already given: "TUTORIAL", "LINK", "TWITTER:301", "PROMOTION:key", …
constexpr const char* kREWARDED = "_REWARDED";
// Server time of the last investigation step, which its cool-down is counted from.
constexpr const char* kINVESTIGATED_AT = "_INVESTIGATED_AT";
// Rewarded videos the ad network reported and no step has used yet (RewardCallbacks).
constexpr const char* kVIDEO_VIEWS = "_VIDEO_VIEWS";

// How far the client's clock (the server's at its last fetch, plus its own ticks) may be off.
constexpr int64_t kCLOCK_SLACK_MS = 5 * 60 * 1000;

// Thrown by Judgement::Refuse from any depth of a step and caught in Judge.
struct Refusal {
    int code;
    std::string message;
};

// Reads a count stored as a number or as decimal text. An absent key, another type or text that
// DecimalKey refuses gives 0, so callers cannot tell "absent" from "zero" here.
int64_t IntAt(const Json& obj, const std::string& key) {
    if (!obj.is_object()) return 0;
    auto it = obj.find(key);
    if (it == obj.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) return static_cast<int64_t>(it->get<uint64_t>());
    if (it->is_string()) return WireCheck::DecimalKey(it->get_ref<const std::string&>(), kINT64_MAX).value_or(0);
    return 0;
}

// An absent or mistyped member reads as one shared empty object, so callers can search it without
// a test. Otherwise the reference points into `record` and lasts only as long as it does.
const Json& MemberOf(const Json& record, const char* name) {
    static const Json empty = Json::object();
    auto it = record.find(name);
    return it != record.end() && it->is_object() ? *it : empty;
}

bool Has(const Json& map, const std::string& key) { return map.is_object() && map.contains(key); }

// Holds the state of one judgement. It keeps references to its inputs, so they must outlive it,
// and its moves add up, so one object serves for one Run.
class Judgement {
public:
    Judgement(const Json& before, Json& after, const Json& packet, int64_t now, const EconomyContext& c)
        : m_Before(before), m_After(after), m_Packet(packet), m_Now(now), m_Context(c) {}

    // The order matters: Balance needs the moves of all the steps before it, and Consumed needs
    // the totals that Spends gathers through Debit.
    void Run() {
        Mail();
        Delivery();
        OneTimeRewards();
        Investigation();
        Spends();
        Balance();
        Consumed();
    }

    // Delivery fills `once` and Balance fills `ledger`; Judge hands this out only when no step
    // refused.
    EconomyGuard::Verdict verdict;

private:
    struct Move {
        int item;
        int64_t amount;  // positive: a credit, negative: a price
        std::string source, sourceId;
    };

    // Being noreturn, it lets the code after a failed test rely on the tested value, such as a
    // product pointer that is not null.
    [[noreturn]] static void Refuse(int code, std::string message) { throw Refusal{code, std::move(message)}; }

    // Looks at the record before the update, so a mark set during this run does not count as an
    // earlier reward.
    bool Rewarded(const std::string& mark) const {
        return MemberOf(m_Before, kREWARDED).contains(mark);
    }
    void MarkRewarded(const std::string& mark) {
        // Indexing creates a null member when there is none, which the next line turns into an
        // object.
        Json& given = m_After[kREWARDED];
        if (!given.is_object()) given = Json::object();
        given[mark] = m_Now;
    }
    std::optional<int64_t> Value(int index) const { return m_Context.rules ? m_Context.rules->Value(index) : std::nullopt; }
    // Zero amounts are dropped, which keeps empty lines out of the ledger.
    void Credit(int item, int64_t qty, std::string source, std::string id) {
        if (qty != 0) m_Moves.push_back({item, qty, std::move(source), std::move(id)});
    }
    // Takes the price as a positive number: 30 is noted as a move of -30 and adds 30 to the item's
    // total in m_Spent.
    void Debit(int item, int64_t qty, std::string source, std::string id) {
        if (qty != 0) {
            m_Moves.push_back({item, -qty, std::move(source), std::move(id)});
            m_Spent[item] += qty;
        }
    }

    // A claim (OBTAIN_DT set) of a mail held unclaimed pays its REWARD once.
    void Mail() {
        auto packetMail = m_Packet.find("MAIL");
        if (packetMail == m_Packet.end() || !packetMail->is_object()) return;
        // The reward, the window and the claimed state are read from the mail held before the
        // update; the packet supplies only the claim, so it cannot alter what is paid.
        const Json& held = MemberOf(m_Before, "MAIL");
        for (auto it = packetMail->begin(); it != packetMail->end(); ++it) {
            if (!it->is_object() || !it->contains("OBTAIN_DT") || !Has(held, it.key())) continue;
            const Json& mail = held[it.key()];
            const bool claimed = IntAt(mail, "OBTAIN_DT") != 0;
            // Tested before the sent value is looked at, so a packet that writes OBTAIN_DT again
            // on a claimed mail is refused even when it sends 0.
            if (claimed) Refuse(ServerError::kMAIL_CLAIMED, "MAIL." + it.key() + ": already claimed");
            if (IntAt(*it, "OBTAIN_DT") == 0) continue;
            // A bound of 0 leaves that side open. The slack widens both ends: a mail ending at
            // 1000000 can be claimed up to 1300000.
            const int64_t from = IntAt(mail, "STDT"), until = IntAt(mail, "EDDT");
            if ((from != 0 && m_Now + kCLOCK_SLACK_MS < from) || (until != 0 && m_Now > until + kCLOCK_SLACK_MS))
                Refuse(ServerError::kMAIL_CLAIMED, "MAIL." + it.key() + ": claimed outside its window");
            if (mail.contains("REWARD") && mail["REWARD"].is_array())
                for (const Json& r : mail["REWARD"]) Credit(static_cast<int>(IntAt(r, "INDEX")), IntAt(r, "QTY"), "mail", it.key());
        }
    }

    // A new mail is a shop delivery: its reward is the product's, a follow entry within its
    // limit, a store product only with a valid receipt whose transaction is new.
    void Delivery() {
        const Json& held = MemberOf(m_Before, "MAIL");
        const Json& now = MemberOf(m_After, "MAIL");
        std::vector<std::string> added;
        // New mails are found by comparing the two records, not by reading the packet.
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!Has(held, it.key())) added.push_back(it.key());
        auto purchase = m_Packet.find("PURCHASE");
        if (added.empty()) {
            // A purchase without a new mail is refused; with neither, the update has no delivery
            // to judge.
            if (purchase != m_Packet.end()) Refuse(ServerError::kRECEIPT_REFUSED, "PURCHASE: a delivery comes with its mail");
            return;
        }
        if (added.size() != 1) Refuse(ServerError::kMAIL_REFUSED, "MAIL: one delivery per update");
        // The expected shape is one product holding one delivery, as in {"7": {"K": "receipt"}}:
        // product 7, delivery key K.
        if (purchase == m_Packet.end() || !purchase->is_object() || purchase->size() != 1 || !purchase->begin()->is_object() ||
            purchase->begin()->size() != 1)
            Refuse(ServerError::kMAIL_REFUSED, "PURCHASE: one product with one delivery");
        const std::string productKey = purchase->begin().key();
        const std::string deliveryKey = purchase->begin()->begin().key();
        // The keys are the product's earlier deliveries, so the size of this object is the number
        // of times it was taken.
        const Json& deliveredBefore = MemberOf(MemberOf(m_Before, "PURCHASE"), productKey.c_str());
        if (deliveredBefore.contains(deliveryKey)) Refuse(ServerError::kRECEIPT_REFUSED, "PURCHASE." + productKey + ": delivery exists");
        const Json& mail = now[added[0]];
        const auto* product = m_Context.rules ? m_Context.rules->ProductOf(static_cast<int>(
                                                    WireCheck::DecimalKey(productKey, std::numeric_limits<int32_t>::max()).value_or(-1)))
                                              : nullptr;
        if (!product) Refuse(ServerError::kMAIL_REFUSED, "PURCHASE." + productKey + ": no such product");
        std::vector<EconomyRules::Item> reward;
        if (mail.contains("REWARD") && mail["REWARD"].is_array())
            for (const Json& r : mail["REWARD"]) reward.push_back({static_cast<int>(IntAt(r, "INDEX")), IntAt(r, "QTY")});
        // The lists are compared item by item in order, so the right items in another order are
        // refused too.
        if (reward != product->items) Refuse(ServerError::kMAIL_REFUSED, "MAIL." + added[0] + ": reward is not the product's");
        // Delivery credits nothing itself. The goods are paid by Mail in a later update, once this
        // mail is part of the record before it.
        if (IntAt(mail, "OBTAIN_DT") != 0) Refuse(ServerError::kMAIL_REFUSED, "MAIL." + added[0] + ": delivered claimed");
        if (product->follow) {
            // With a limit of 3, two earlier deliveries make 2 + 1 = 3 and pass, three make 4 and
            // are refused. A limit of 0 means no limit.
            if (product->maxPurchase > 0 && static_cast<int64_t>(deliveredBefore.size()) + 1 > product->maxPurchase)
                Refuse(ServerError::kPURCHASE_LIMIT, "PURCHASE." + productKey + ": taken " + std::to_string(deliveredBefore.size()) +
                                                         " of " + std::to_string(product->maxPurchase) + " times");
        } else {
            const Json& text = (*purchase->begin())[deliveryKey];
            const std::string receiptText = text.is_string() ? text.get<std::string>() : std::string();
            auto receipt = StoreReceipt::Verify(receiptText, m_Context.storeKey);
            const Json& sent = m_Packet["MAIL"][added[0]];
            // The receipt must name this very product, and the mail must carry the same receipt
            // text as the purchase entry.
            if (!receipt || receipt->productId != productKey || sent.value("TRANSACTION_ID", std::string()) != receiptText)
                Refuse(ServerError::kRECEIPT_REFUSED, "PURCHASE." + productKey + ": no valid store receipt");
            // Nothing is looked up here: the id is passed out in the verdict for the caller to
            // check as used once.
            verdict.once.push_back({"transaction", receipt->transactionId});
        }
        // The in-record list only catches a quick retry; the permanent table decides.
        if (auto payload = m_Packet.find("PAYLOAD"); payload != m_Packet.end() && payload->is_string())
            verdict.once.push_back({"payload", payload->get<std::string>()});
    }

    // Rewards the content names, each once per account.
    void OneTimeRewards() {
        // A repeat is only noted in m_Repeated. It becomes a refusal in Balance if an item count
        // does not add up, so a resend that raises nothing can pass.
        if (m_Packet.contains("TUTORIAL") && IntAt(m_After, "TUTORIAL") > 0 && (IntAt(m_Before, "TUTORIAL") != 0 || Rewarded("TUTORIAL"))) {
            m_Repeated = "TUTORIAL";
        } else if (m_Packet.contains("TUTORIAL") && IntAt(m_After, "TUTORIAL") > 0) {
            if (auto v = Value(Constants::kIVALUE_TUTORIAL_IMAGE_SELECT_REWARD)) {
                Credit(Constants::kITEM_CLOVER, *v, "tutorial", "");
                MarkRewarded("TUTORIAL");
            }
        }
        for (const char* member : {"TWITTER_SHARED", "FACEBOOK_SHARED"}) {
            auto shared = m_Packet.find(member);
            if (shared == m_Packet.end() || !shared->is_object()) continue;
            const std::string network = member[0] == 'T' ? "twitter" : "facebook";
            for (auto it = shared->begin(); it != shared->end(); ++it) {
                if (it->is_null()) continue;
                // Marks use the lower-case network name: key 301 under TWITTER_SHARED becomes
                // "twitter:301".
                const std::string mark = network + ":" + it.key();
                auto index = WireCheck::DecimalKey(it.key(), std::numeric_limits<int32_t>::max());
                // Either trace is enough, the mark or the entry itself, so a record that holds the
                // entry without a mark is not paid again.
                if (Rewarded(mark) || Has(MemberOf(m_Before, member), it.key())) m_Repeated = mark;
                else if (auto v = Value(Constants::kIVALUE_SHARE_NORMAL_ENDING); v && index && m_Context.rules->IsShareable(static_cast<int>(*index))) {
                    Credit(Constants::kITEM_CLOVER, *v, "share", mark);
                    MarkRewarded(mark);
                }
            }
        }
        if (auto promo = m_Packet.find("CROSS_PROMOTION"); promo != m_Packet.end() && promo->is_object()) {
            for (auto it = promo->begin(); it != promo->end(); ++it) {
                if (it->is_null()) continue;
                const std::string mark = "promotion:" + it.key();
                if (Rewarded(mark) || Has(MemberOf(m_Before, "CROSS_PROMOTION"), it.key())) m_Repeated = mark;
                else if (auto r = m_Context.rules ? m_Context.rules->PromotionReward(it.key()) : std::nullopt) {
                    // The promotion's item and amount come from the rules; the packet only names
                    // the key.
                    Credit(r->code, r->qty, "promotion", it.key());
                    MarkRewarded(mark);
                }
            }
        }
    }

    // An investigation step pays its journal row's reward, one step at a time, each after the
    // cool-down counted on the server's clock.
    void Investigation() {
        if (!m_Packet.contains("INVESTIGATION_QTY")) return;
        const int64_t done = IntAt(m_Before, "INVESTIGATION_QTY"), next = IntAt(m_After, "INVESTIGATION_QTY");
        // Sending the same step number again is no step and passes without a reward.
        if (next == done) return;
        // From step 4 only 5 is accepted; a jump ahead or a step back is refused.
        if (next != done + 1) Refuse(ServerError::kREWARD_REPEATED, "INVESTIGATION_QTY: steps go one at a time");
        auto reward = m_Context.rules ? m_Context.rules->JournalReward(static_cast<int>(next)) : std::nullopt;
        if (!reward) Refuse(ServerError::kREWARD_REPEATED, "INVESTIGATION_QTY: no journal step " + std::to_string(next));
        // A record without the server's own stamp falls back to INVESTIGATION_DT for its first
        // step here.
        int64_t last = m_Before.contains(kINVESTIGATED_AT) ? IntAt(m_Before, kINVESTIGATED_AT) : IntAt(m_Before, "INVESTIGATION_DT");
        // The rule's value is in seconds: 3600 becomes 3600000 ms. Without a value there is no
        // wait.
        int64_t delay = Value(Constants::kIVALUE_INVESTIGATION_DELAY).value_or(0) * 1000;
        if (last != 0 && m_Now < last + delay)
            Refuse(ServerError::kREWARD_REPEATED, "INVESTIGATION_QTY: the cool-down runs " + std::to_string((last + delay - m_Now) / 1000) +
                                                      " s more");
        // The step is started by a rewarded video, which the ad network reported to the server.
        if (IntAt(m_Before, kVIDEO_VIEWS) < 1)
            Refuse(ServerError::kVIDEO_UNVERIFIED, "INVESTIGATION_QTY: no rewarded video was reported for this step");
        // Set to zero, not lowered by one, so reported views do not pile up: three views still pay
        // for a single step.
        m_After[kVIDEO_VIEWS] = 0;
        // The next cool-down is counted from this stamp, taken from the server's clock.
        m_After[kINVESTIGATED_AT] = m_Now;
        Credit(reward->code, reward->qty, "investigation", std::to_string(next));
    }

    // Purchases the content prices: side stories, paid choices, renaming.
    void Spends() {
        if (auto side = m_Packet.find("SIDE_STORY"); side != m_Packet.end() && side->is_object()) {
            for (auto it = side->begin(); it != side->end(); ++it) {
                // A story already in the record costs nothing when it is sent again.
                if (it->is_null() || Has(MemberOf(m_Before, "SIDE_STORY"), it.key())) continue;
                auto index = WireCheck::DecimalKey(it.key(), std::numeric_limits<int32_t>::max());
                auto price = m_Context.rules && index ? m_Context.rules->SideStoryPrice(static_cast<int>(*index)) : std::nullopt;
                if (!price) Refuse(ServerError::kSPEND_REFUSED, "SIDE_STORY." + it.key() + ": no such side story");
                Debit(Constants::kITEM_KEY, *price, "side_story", it.key());
            }
        }
        if (auto items = m_Packet.find("ITEM"); items != m_Packet.end() && items->is_object() && m_Context.rules) {
            for (auto it = items->begin(); it != items->end(); ++it) {
                auto code = WireCheck::DecimalKey(it.key(), std::numeric_limits<int32_t>::max());
                auto price = code ? m_Context.rules->ChoicePrice(static_cast<int>(*code)) : std::nullopt;
                // Only a count going from 0 to exactly 1 is taken as buying the choice. Other
                // changes get no move here and must be explained by another source in Balance.
                if (!price || IntAt(MemberOf(m_Before, "ITEM"), it.key()) != 0 || IntAt(MemberOf(m_After, "ITEM"), it.key()) != 1) continue;
                // The two moves belong together: at a price of 30, the choice item gets +1 and
                // clover gets -30.
                Credit(static_cast<int>(*code), 1, "choice", it.key());
                Debit(Constants::kITEM_CLOVER, *price, "choice", it.key());
            }
        }
        // The first name is free; a price is due only when the record already holds a name that is
        // not empty.
        if (m_Packet.contains("NICK") && !m_Before.value("NICK", std::string()).empty()) {
            auto price = Value(Constants::kIVALUE_EXCHANGE_NICK_PRICE);
            if (!price) Refuse(ServerError::kSPEND_REFUSED, "NICK: no renaming price known");
            Debit(Constants::kITEM_KEY, *price, "rename", "");
        }
    }

    // Each count moves by exactly what the sources and prices above account for.
    void Balance() {
        const Json& itemsBefore = MemberOf(m_Before, "ITEM");
        const Json& itemsAfter = MemberOf(m_After, "ITEM");
        // Moves of one item are summed, so a reward of 10 and a price of 30 give an expected
        // change of -20.
        std::map<int, int64_t> expected;
        for (const Move& m : m_Moves) expected[m.item] += m.amount;
        std::set<int> codes;
        for (const auto& [code, _] : expected) codes.insert(code);
        // Items held before or after are added even without a move; their expected change is 0,
        // which is how an unexplained rise is caught.
        for (const Json* map : {&itemsBefore, &itemsAfter})
            for (auto it = map->begin(); it != map->end(); ++it)
                if (auto code = WireCheck::DecimalKey(it.key(), std::numeric_limits<int32_t>::max())) codes.insert(static_cast<int>(*code));
        for (int code : codes) {
            const std::string key = std::to_string(code);
            const int64_t delta = IntAt(itemsAfter, key) - IntAt(itemsBefore, key);
            int64_t want = expected[code];
            if (delta == want) continue;
            // The linking reward has no member of its own: it is the one rise a linked account may
            // take once without another source.
            auto link = Value(Constants::kIVALUE_CONNECT_ACCOUNT_REWARD);
            // Say 10 clover is expected, the count rises by 60 and the link reward is 50: 60 - 10
            // = 50 matches. The rise must equal the reward exactly, and the account must be
            // linked.
            if (code == Constants::kITEM_CLOVER && m_Context.linked && link && delta - want == *link) {
                if (Rewarded("LINK")) {
                    m_Repeated = "LINK";
                } else {
                    // Added to the moves for the ledger only; `expected` was summed earlier and is
                    // not changed by it.
                    Credit(code, *link, "link", "");
                    MarkRewarded("LINK");
                    continue;
                }
            }
            // Picks the error for unpaid prices. At a price of 30 with the count unchanged, 0 lies
            // 30 above -30, which is within the 30 spent, so it is a refused spend. A count that
            // falls further than expected lands here as well.
            if ((delta < want && delta < 0) || (delta > want && m_Spent[code] > 0 && delta - want <= m_Spent[code]))
                Refuse(ServerError::kSPEND_REFUSED, "ITEM." + key + ": moves by " + std::to_string(delta) + ", the prices make " +
                                                         std::to_string(want));
            if (!m_Repeated.empty())
                Refuse(ServerError::kREWARD_REPEATED, "ITEM." + key + ": " + m_Repeated + " was already rewarded");
            // What remains is a rise that does not match, whether larger or smaller than the
            // packet explains.
            Refuse(ServerError::kRAISE_UNACCOUNTED, "ITEM." + key + ": rises by " + std::to_string(delta) + ", the packet accounts for " +
                                                        std::to_string(want));
        }
        // The ledger shows the balance after each move, in the order noted: from 100, moves of +10
        // and -30 give 110 and then 80. The starting count is read only at an item's first move.
        std::map<int, int64_t> balance;
        for (const Move& m : m_Moves) {
            const std::string key = std::to_string(m.item);
            auto [it, fresh] = balance.try_emplace(m.item, IntAt(itemsBefore, key));
            it->second += m.amount;
            verdict.ledger.push_back({m.item, m.amount, it->second, m.source, m.sourceId});
        }
    }

    // The running total of what was spent moves by the prices, and only by them.
    void Consumed() {
        const Json& before = MemberOf(m_Before, "CONSUME_ITEM");
        const Json& after = MemberOf(m_After, "CONSUME_ITEM");
        // Keys from both records and from the spends are joined, so a total that is missing,
        // dropped or changed without a spend is found too.
        std::set<std::string> keys;
        for (const Json* map : {&before, &after})
            for (auto it = map->begin(); it != map->end(); ++it) keys.insert(it.key());
        for (const auto& [code, _] : m_Spent) keys.insert(std::to_string(code));
        for (const std::string& key : keys) {
            auto code = WireCheck::DecimalKey(key, std::numeric_limits<int32_t>::max());
            // A key that is not a decimal item code has no spend, so its value must stay as it
            // was.
            int64_t spent = code ? m_Spent[static_cast<int>(*code)] : 0;
            // With a total of 70 before and a spend of 30, the total after must be exactly 100.
            if (IntAt(after, key) - IntAt(before, key) != spent)
                Refuse(ServerError::kSPEND_REFUSED, "CONSUME_ITEM." + key + ": does not move with the spend of " + std::to_string(spent));
        }
    }

    const Json& m_Before;
    // The one input that is written to: it receives reward marks, the investigation stamp and the
    // reset video count.
    Json& m_After;
    const Json& m_Packet;
    int64_t m_Now;
    const EconomyContext& m_Context;
    // Kept in the order the steps added them, which the ledger's running balances follow.
    std::vector<Move> m_Moves;
    // Positive totals by item code; credits do not lower them, so Consumed compares the full
    // prices even when the same item was also earned.
    std::map<int, int64_t> m_Spent;
    std::string m_Repeated;  // a one-time reward the packet asked for again
};

}  // namespace

EconomyGuard::Verdict EconomyGuard::Judge(const Json& before, Json& after, const Json& packet, int64_t now, const EconomyContext& context) {
    Judgement j(before, after, packet, now, context);
    try {
        j.Run();
    } catch (const Refusal& r) {
        // A new verdict is returned, so ledger lines and once-only ids gathered before the refusal
        // are dropped with the judgement. Exceptions other than Refusal pass through to the
        // caller.
        Verdict v;
        v.error = r.code;
        v.message = r.message;
        return v;
    }
    return std::move(j.verdict);
}
