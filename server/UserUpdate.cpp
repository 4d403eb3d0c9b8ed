/*
 * Applies a client's packet to the stored account record, all or nothing. Apply edits a copy: the
 * delivery identifier goes first, then each other member is looked up in Members and passed by
 * ApplyMember to the code for its kind, which changes the copy and builds the answer. Bad input
 * throws a Refusal, which Apply turns into an error with the original record. EconomyGuard then
 * judges the old record against the new one before the change is accepted. Separate entry points
 * make a new record, copy server-wide mail into an account's box and leave out underscore members
 * for display.
 */
#include "UserUpdate.h"

#include "ServerError.h"
#include "WireCheck.h"
#include "engine/meta/RecordJson.h"
#include "shared/FOLLOWING_DATA.h"
#include "shared/MAIL_DATA.h"
#include "shared/ROUND_DATA.h"
#include "shared/SYNTHESIS_DATA.h"
#include "shared/WireConstants.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

namespace {

constexpr int64_t kINT32_MAX = std::numeric_limits<int32_t>::max();
constexpr int64_t kINT64_MAX = std::numeric_limits<int64_t>::max();
constexpr size_t kMAX_TEXT = 1024;
// Text limits count bytes, not characters: a nick of three-byte UTF-8 letters may have 85 of them.
constexpr size_t kMAX_NICK = 256;
constexpr size_t kMAX_REWARDS = 64;
constexpr size_t kKEPT_PAYLOADS = 64;

// A refusal raised while applying; caught in Apply, so it never leaves this file.
struct Refusal {
    int code;
    std::string message;
};

// `where` is the path to the bad value, such as "ITEM.101", and leads the message. Being noreturn,
// it lets the readers below end in a refusal without returning a value.
[[noreturn]] void Refuse(int code, const std::string& where, const std::string& what) {
    throw Refusal{code, where + ": " + what};
}

int64_t ReadInteger(const Json& v, int64_t max, const std::string& where) {
    // Unsigned values come first: one above the int64 range would turn negative in get<int64_t>()
    // and be reported as negative instead of too large.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(max)) Refuse(ServerError::kOUT_OF_RANGE, where, "too large");
        return static_cast<int64_t>(v.get<uint64_t>());
    }
    if (v.is_number_integer()) {
        int64_t n = v.get<int64_t>();
        if (n < 0) Refuse(ServerError::kOUT_OF_RANGE, where, "negative");
        if (n > max) Refuse(ServerError::kOUT_OF_RANGE, where, "too large");
        return n;
    }
    Refuse(ServerError::kWRONG_TYPE, where, "not an integer");
}

// A count or stamp that may also come as decimal text (item counts, "INVESTIGATION_DT").
int64_t ReadIntegerOrText(const Json& v, int64_t max, const std::string& where) {
    if (!v.is_string()) return ReadInteger(v, max, where);
    const auto& s = v.get_ref<const std::string&>();
    // Tested before the general check so that "-5" is refused as negative and not as malformed
    // text.
    if (!s.empty() && s[0] == '-' && WireCheck::DecimalKey(std::string_view(s).substr(1), kINT64_MAX))
        Refuse(ServerError::kOUT_OF_RANGE, where, "negative");
    // Two passes tell malformed from too large: with an int32 limit, "3000000000" passes this one
    // and fails the next as out of range.
    if (!WireCheck::DecimalKey(s, kINT64_MAX)) Refuse(ServerError::kWRONG_TYPE, where, "not a decimal number");
    auto n = WireCheck::DecimalKey(s, max);
    if (!n) Refuse(ServerError::kOUT_OF_RANGE, where, "too large");
    return *n;
}

std::string ReadText(const Json& v, size_t maxBytes, const std::string& where) {
    if (!v.is_string()) Refuse(ServerError::kWRONG_TYPE, where, "not a text");
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() > maxBytes) Refuse(ServerError::kTEXT_TOO_LONG, where, "text too long");
    return s;
}

double ReadSeconds(const Json& v, const std::string& where) {
    if (!v.is_number()) Refuse(ServerError::kWRONG_TYPE, where, "not a number");
    double d = v.get<double>();
    // Infinity and NaN are refused here as well, under the same message as a negative number.
    if (!std::isfinite(d) || d < 0) Refuse(ServerError::kOUT_OF_RANGE, where, "negative");
    if (d > 9.0e15) Refuse(ServerError::kOUT_OF_RANGE, where, "too large");
    return d;
}

const Json& RequireObject(const Json& v, const std::string& where) {
    if (!v.is_object()) Refuse(ServerError::kWRONG_TYPE, where, "not an object");
    return v;
}

std::string Key(const std::string& key, int64_t max, const std::string& where) {
    if (!WireCheck::DecimalKey(key, max)) Refuse(ServerError::kBAD_KEY, where, "key \"" + key + "\" is not decimal");
    return key;
}

// Gives the member as an object to edit in place. operator[] adds a missing member as null, and
// anything that is not an object is replaced by an empty one.
Json& MapOf(Json& record, const std::string& member) {
    Json& m = record[member];
    if (!m.is_object()) m = Json::object();
    return m;
}

// Item map: code -> absolute count; a null entry removes the code (answered as count 0).
Json ApplyItemMap(Json& stored, const Json& value, const std::string& where) {
    Json answer = Json::object();
    // Null for the whole map clears it, and the answer still names every code that was there with
    // count 0, so the client learns what went.
    if (value.is_null()) {
        for (auto it = stored.begin(); it != stored.end(); ++it) answer[it.key()] = 0;
        stored = Json::object();
        return answer;
    }
    RequireObject(value, where);
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string at = where + "." + it.key();
        Key(it.key(), kINT32_MAX, at);
        if (it.value().is_null()) {
            stored.erase(it.key());
            answer[it.key()] = 0;
            continue;
        }
        int64_t n = ReadIntegerOrText(it.value(), kINT32_MAX, at);
        // Counts replace the stored value and are not added to it: 5 stored and 3 sent leaves 3. A
        // sent 0 stays as an entry, while null removes it.
        stored[it.key()] = n;
        answer[it.key()] = n;
    }
    return answer;
}

// Index map (decimal key -> time stamp), or the promotion map (text key -> time stamp).
Json ApplyStampMap(Json& stored, const Json& value, bool textKeys, const std::string& where) {
    Json answer = Json::object();
    // Unlike the item map, removed entries are not named in the answer, neither here nor for a
    // single null below; it lists just the stamps that were set.
    if (value.is_null()) {
        stored = Json::object();
        return answer;
    }
    RequireObject(value, where);
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string at = where + "." + it.key();
        // Promotion keys are free text, limited only by being non-empty and at most kMAX_TEXT
        // bytes; index keys must be decimal and fit an int32.
        if (textKeys) {
            if (it.key().empty()) Refuse(ServerError::kBAD_KEY, at, "empty key");
            if (it.key().size() > kMAX_TEXT) Refuse(ServerError::kTEXT_TOO_LONG, at, "key too long");
        } else {
            Key(it.key(), kINT32_MAX, at);
        }
        if (it.value().is_null()) {
            stored.erase(it.key());
            continue;
        }
        int64_t stamp = ReadInteger(it.value(), kINT64_MAX, at);
        stored[it.key()] = stamp;
        answer[it.key()] = stamp;
    }
    return answer;
}

// How a stored field is read and merged; WireObjectOf picks one from the field's C++ type and
// ApplyObject acts on it.
enum class Field { Int, Seconds, IndexMap };
using Schema = std::map<std::string, Field>;

// A shared record as the server stores it: what each field accepts, and the object a first
// write starts from, in the record's field order. Read off the record's fields, so the client's
// record and the server cannot drift apart.
struct WireObject {
    Schema schema;
    Json fresh = Json::object();
};

// Depends on T, so the static_assert using it fires only when a field type really reaches that
// branch; a plain false could stop every build.
template <class T> inline constexpr bool kNO_WIRE_FORM = false;

template <class R> const WireObject& WireObjectOf() {
    // Built once per record type, on first use, and shared from then on. VisitFields walks a
    // default-made record, so names, types and starting values all come from R itself.
    static const WireObject w = [] {
        WireObject o;
        const R record{};
        record.VisitFields([&o](const char* name, const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int>) {
                o.schema[name] = Field::Int;
                o.fresh[name] = value;
            } else if constexpr (std::is_same_v<T, int64_t>) {
                // A time count: the client may send it with a fraction.
                o.schema[name] = Field::Seconds;
                o.fresh[name] = value;
            } else if constexpr (std::is_same_v<T, std::vector<int>>) {
                // A list of indices travels as an index map (index -> time stamp).
                o.schema[name] = Field::IndexMap;
                o.fresh[name] = Json::object();
            } else {
                static_assert(kNO_WIRE_FORM<T>, "a field of a stored object needs a wire form here");
            }
        });
        return o;
    }();
    return w;
}

// ROUND, FOLLOWING, SIDE_FOLLOWING, SYNTHESIS: members set fields, maps merge entry by entry,
// a null member resets its field. The answer is the whole object as it now stands.
void ApplyObject(Json& stored, const Json& value, const WireObject& wire, const std::string& where) {
    RequireObject(value, where);
    const Schema& schema = wire.schema;
    // Works on a copy. A record not yet written (null) starts from the defaults, so a first packet
    // with a single field still stores the complete object.
    Json result = stored.is_object() ? stored : wire.fresh;
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string at = where + "." + it.key();
        auto field = schema.find(it.key());
        // Only fields that VisitFields reported are accepted; a new field in the record type
        // becomes writable here without a change to this code.
        if (field == schema.end()) Refuse(ServerError::kUNKNOWN_MEMBER, at, "unknown member");
        const Json& v = it.value();
        switch (field->second) {
            case Field::Int:
                result[it.key()] = v.is_null() ? 0 : ReadInteger(v, kINT32_MAX, at);
                break;
            case Field::Seconds:
                // Whole numbers are read as integers so that large ones keep every digit; a value
                // with a fraction goes through double and is stored as such, 12.5 staying 12.5.
                if (v.is_null()) result[it.key()] = 0;
                else if (v.is_number_integer() || v.is_number_unsigned()) result[it.key()] = ReadInteger(v, kINT64_MAX, at);
                else result[it.key()] = ReadSeconds(v, at);
                break;
            case Field::IndexMap: {
                Json& map = result[it.key()];
                if (!map.is_object()) map = Json::object();
                // A null empties this map. The returned answer is dropped because the caller
                // answers with the whole object.
                ApplyStampMap(map, v, false, at);
                break;
            }
        }
    }
    // Moved in only after every member has passed, so a refusal midway leaves `stored` as it was.
    stored = std::move(result);
}

// A new mail may arrive only as a shop follow-entry delivery: an InApp mail beside a
// "PURCHASE" record and a "PAYLOAD" identifier.
Json NewDeliveryMail(const std::string& key, const Json& value, const Json& packet, const std::string& where) {
    // Both members are looked for in the packet, not in the mail. This tests presence alone; their
    // contents are checked when they are applied themselves.
    if (!packet.contains("PURCHASE") || !packet.contains("PAYLOAD"))
        Refuse(ServerError::kMAIL_REFUSED, where, "unknown mail (a new mail needs PURCHASE and PAYLOAD)");
    static const std::set<std::string> allowed = {"STDT",  "EDDT",    "MAIL_ID", "OPEN_DT", "OBTAIN_DT",
                                                  "REWARD", "PLATFORM", "TITLE",  "MESSAGE", "TYPE",
                                                  "OpenURL", "TRANSACTION_ID", "RESTORE"};
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string at = where + "." + it.key();
        const std::string& k = it.key();
        const Json& v = it.value();
        if (!allowed.count(k)) Refuse(ServerError::kUNKNOWN_MEMBER, at, "unknown member");
        // These checks also serve the lines after the loop, which read MAIL_ID as an integer and
        // hand the whole mail to ReadJson without testing types again.
        if (k == "STDT" || k == "EDDT" || k == "MAIL_ID" || k == "OPEN_DT" || k == "OBTAIN_DT") ReadInteger(v, kINT64_MAX, at);
        else if (k == "TYPE") ReadInteger(v, kINT32_MAX, at);
        else if (k == "RESTORE") {
            if (!v.is_boolean()) Refuse(ServerError::kWRONG_TYPE, at, "not a boolean");
        } else if (k == "REWARD") {
            if (!v.is_array()) Refuse(ServerError::kWRONG_TYPE, at, "not an array");
            if (v.size() > kMAX_REWARDS) Refuse(ServerError::kOUT_OF_RANGE, at, "too many rewards");
            for (size_t i = 0; i < v.size(); ++i) {
                std::string ri = at + "[" + std::to_string(i) + "]";
                RequireObject(v[i], ri);
                // Reward entries may hold only INDEX and QTY, both non-negative int32 numbers.
                // Neither is required here, so an empty object passes.
                for (auto r = v[i].begin(); r != v[i].end(); ++r) {
                    if (r.key() != "INDEX" && r.key() != "QTY") Refuse(ServerError::kUNKNOWN_MEMBER, ri + "." + r.key(), "unknown member");
                    ReadInteger(r.value(), kINT32_MAX, ri + "." + r.key());
                }
            }
        } else {
            ReadText(v, kMAX_TEXT, at);
        }
    }
    if (value.value("TYPE", Json(-1)) != static_cast<int>(kMAIL_TYPE::InApp))
        Refuse(ServerError::kMAIL_REFUSED, where, "a delivered mail must be of type InApp");
    // Dereferenced without a test: ApplyMail has already checked the key with the same limit.
    // Another caller must do so too.
    int64_t id = *WireCheck::DecimalKey(key, kINT64_MAX);
    if (value.contains("MAIL_ID") && value["MAIL_ID"].get<int64_t>() != id)
        Refuse(ServerError::kMAIL_REFUSED, where, "MAIL_ID differs from its key");
    // The mail is stored in the form WriteJson gives MAIL_DATA, not as the client sent it, and
    // takes its id from the key even when MAIL_ID was left out.
    MAIL_DATA mail;
    nm_json::ReadJson(value, mail);
    mail.MAIL_ID = id;
    return nm_json::WriteJson(mail);
}

// A start of 0 means no start time, so such a mail counts as started, as does one whose start is
// exactly now: with STDT 2000 this is true at 1999 and false at 2000.
bool IsNotStartedAt(const Json& mail, int64_t now) {
    if (!mail.is_object()) return false;
    auto st = mail.find("STDT");
    return st != mail.end() && st->is_number_integer() && st->get<int64_t>() != 0 && now < st->get<int64_t>();
}

// Mail map: id -> null (delete) or the stamps "OPEN_DT" / "OBTAIN_DT" of a known mail. The
// answer names each touched mail: its whole object, or null when deleted. A mail whose start
// is still ahead is never deleted: the client may take it for expired.
Json ApplyMail(Json& stored, const Json& value, const Json& packet, int64_t now) {
    const std::string where = "MAIL";
    Json answer = Json::object();
    // Clearing the box follows the same rule as a single delete: mails still to start stay and are
    // answered whole, the others are answered as null.
    if (value.is_null()) {
        Json kept = Json::object();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (IsNotStartedAt(it.value(), now)) kept[it.key()] = answer[it.key()] = it.value();
            else answer[it.key()] = nullptr;
        }
        stored = std::move(kept);
        return answer;
    }
    RequireObject(value, where);
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string at = where + "." + it.key();
        Key(it.key(), kINT64_MAX, at);
        const Json& v = it.value();
        if (v.is_null()) {
            auto known = stored.find(it.key());
            // The delete is not refused but answered with the mail itself, which tells the client
            // that it still exists. Deleting an unknown id is answered with null like any other.
            if (known != stored.end() && IsNotStartedAt(*known, now)) {
                answer[it.key()] = *known;
                continue;
            }
            stored.erase(it.key());
            answer[it.key()] = nullptr;
            continue;
        }
        RequireObject(v, at);
        auto known = stored.find(it.key());
        // An id not in the box means a new delivery, with its stricter checks. A stored entry that
        // is not an object is treated as missing and replaced.
        if (known == stored.end() || !known->is_object()) {
            stored[it.key()] = NewDeliveryMail(it.key(), v, packet, at);
        } else {
            // Reward, dates and texts of a stored mail cannot be changed by the client; a null
            // stamp sets it back to 0.
            for (auto m = v.begin(); m != v.end(); ++m) {
                if (m.key() != "OPEN_DT" && m.key() != "OBTAIN_DT")
                    Refuse(ServerError::kUNKNOWN_MEMBER, at + "." + m.key(), "only OPEN_DT and OBTAIN_DT change");
                (*known)[m.key()] = m.value().is_null() ? 0 : ReadInteger(m.value(), kINT64_MAX, at + "." + m.key());
            }
        }
        // The full mail is answered even when just one stamp was sent.
        answer[it.key()] = stored[it.key()];
    }
    return answer;
}

// Deliveries per product id: id -> {delivery time -> transaction text}.
Json ApplyPurchase(Json& stored, const Json& value) {
    const std::string where = "PURCHASE";
    Json answer = Json::object();
    // The products are answered as null one by one, so the client can drop each of them.
    if (value.is_null()) {
        for (auto it = stored.begin(); it != stored.end(); ++it) answer[it.key()] = nullptr;
        stored = Json::object();
        return answer;
    }
    RequireObject(value, where);
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string at = where + "." + it.key();
        Key(it.key(), kINT32_MAX, at);
        if (it.value().is_null()) {
            stored.erase(it.key());
            answer[it.key()] = nullptr;
            continue;
        }
        RequireObject(it.value(), at);
        // Deliveries merge into those already stored: a product with time 100 that receives time
        // 200 then holds both. A null time removes just that delivery, and the product stays even
        // when its last one goes.
        Json& product = stored[it.key()];
        if (!product.is_object()) product = Json::object();
        for (auto d = it.value().begin(); d != it.value().end(); ++d) {
            Key(d.key(), kINT64_MAX, at + "." + d.key());
            if (d.value().is_null()) product.erase(d.key());
            else product[d.key()] = ReadText(d.value(), kMAX_TEXT, at + "." + d.key());
        }
        answer[it.key()] = product;
    }
    return answer;
}

// Refuses a delivery identifier that was already applied, otherwise remembers it with its time. It
// goes into "_PAYLOAD", which PublicView hides, and adds nothing to the answer.
void ApplyPayload(Json& record, const Json& value, int64_t now) {
    std::string id = ReadText(value, 128, "PAYLOAD");
    if (id.empty()) Refuse(ServerError::kWRONG_TYPE, "PAYLOAD", "empty");
    Json& kept = record["_PAYLOAD"];
    if (!kept.is_array()) kept = Json::array();
    for (const auto& p : kept)
        if (p.is_object() && p.value("ID", std::string()) == id)
            Refuse(ServerError::kPAYLOAD_REPEATED, "PAYLOAD", "delivery " + id + " was already applied");
    // Newest at the end: with 64 kept, the next makes 65 and the oldest is dropped, so a repeat is
    // recognised here only among the last 64.
    kept.push_back(Json{{"ID", id}, {"DT", now}});
    while (kept.size() > kKEPT_PAYLOADS) kept.erase(kept.begin());
}

// How a top-level member is applied. Several names share one kind, such as ITEM and CONSUME_ITEM.
enum class Member { ItemMap, IndexMap, PromotionMap, Round, Following, Synthesis, Mail, Purchase, Payload, Nick, Int, Stamp };

// The list of what a packet may contain; a name missing here is refused. "DT" and the underscore
// members are not in it, so a client cannot write them.
const std::map<std::string, Member>& Members() {
    static const std::map<std::string, Member> m = {
        {"ITEM", Member::ItemMap},
        {"CONSUME_ITEM", Member::ItemMap},
        {"ROUND", Member::Round},
        {"FOLLOWING", Member::Following},
        {"SIDE_FOLLOWING", Member::Following},
        {"SYNTHESIS", Member::Synthesis},
        {"MAIL", Member::Mail},
        {"SIDE_STORY", Member::IndexMap},
        {"TWITTER_SHARED", Member::IndexMap},
        {"FACEBOOK_SHARED", Member::IndexMap},
        {"CROSS_PROMOTION", Member::PromotionMap},
        {"NICK", Member::Nick},
        {"TUTORIAL", Member::Int},
        {"INVESTIGATION_QTY", Member::Int},
        {"COMPLETE_NORMAL_ENDING_COUNT", Member::Int},
        {"COMPLETE_BAD_ENDING_COUNT", Member::Int},
        {"Review", Member::Int},
        {"INVESTIGATION_DT", Member::Stamp},
        {"PURCHASE", Member::Purchase},
        {"PAYLOAD", Member::Payload},
    };
    return m;
}

// Changes `record` and puts the member's new state in `answer`. The whole `packet` is passed along
// because a new mail depends on its sibling members. It may throw halfway, so `record` has to be a
// copy the caller can discard.
void ApplyMember(Json& record, Json& answer, const std::string& name, Member kind, const Json& v, const Json& packet,
                 int64_t now) {
    switch (kind) {
        case Member::ItemMap: answer[name] = ApplyItemMap(MapOf(record, name), v, name); break;
        case Member::IndexMap: answer[name] = ApplyStampMap(MapOf(record, name), v, false, name); break;
        case Member::PromotionMap: answer[name] = ApplyStampMap(MapOf(record, name), v, true, name); break;
        case Member::Mail: answer[name] = ApplyMail(MapOf(record, name), v, packet, now); break;
        case Member::Purchase: answer[name] = ApplyPurchase(MapOf(record, name), v); break;
        case Member::Payload: ApplyPayload(record, v, now); break;
        case Member::Round:
        case Member::Following:
            // Null clears the object to null, not to its defaults; the next write then starts from
            // the defaults in ApplyObject.
            if (v.is_null()) record[name] = nullptr;
            else if (kind == Member::Round) ApplyObject(record[name], v, WireObjectOf<ROUND_DATA>(), name);
            else ApplyObject(record[name], v, WireObjectOf<FOLLOWING_DATA>(), name);
            answer[name] = record[name];
            break;
        case Member::Synthesis:
            // SYNTHESIS differs from the objects above: a reset stores its defaults, as NewRecord
            // does, yet the answer is null.
            if (v.is_null()) {
                record[name] = WireObjectOf<SYNTHESIS_DATA>().fresh;
                answer[name] = nullptr;
            } else {
                ApplyObject(record[name], v, WireObjectOf<SYNTHESIS_DATA>(), name);
                answer[name] = record[name];
            }
            break;
        case Member::Nick:
            record[name] = v.is_null() ? std::string() : ReadText(v, kMAX_NICK, name);
            answer[name] = record[name];
            break;
        case Member::Int:
            record[name] = v.is_null() ? 0 : ReadInteger(v, kINT32_MAX, name);
            answer[name] = record[name];
            break;
        case Member::Stamp:
            // Accepts decimal text as well as a number, but stores a number either way: "1500"
            // becomes 1500.
            record[name] = v.is_null() ? 0 : ReadIntegerOrText(v, kINT64_MAX, name);
            answer[name] = record[name];
            break;
    }
}

// A missing stamp, or one that is not an integer, reads as 0, which IsValidAt takes as no limit.
int64_t StampOf(const Json& mail, const char* key) {
    auto it = mail.find(key);
    return it != mail.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// Both ends count as valid: with STDT 100 and EDDT 200 the mail is valid from 100 through 200, and
// no longer at 201.
bool IsValidAt(const Json& mail, int64_t now) {
    int64_t st = StampOf(mail, "STDT"), ed = StampOf(mail, "EDDT");
    return (st == 0 || st <= now) && (ed == 0 || now <= ed);
}

}  // namespace

// The record of a new account, with `dt` as its "DT". The nullable objects stay null until their
// first write, whereas SYNTHESIS starts with its defaults. A member that should exist from the
// start needs an entry here as well as in Members.
Json UserUpdate::NewRecord(int64_t dt) {
    return Json{{"DT", dt},
                {"COMPLETE_NORMAL_ENDING_COUNT", 0},
                {"COMPLETE_BAD_ENDING_COUNT", 0},
                {"CONSUME_ITEM", Json::object()},
                {"ITEM", Json::object()},
                {"NICK", ""},
                {"MAIL", Json::object()},
                {"FOLLOWING", nullptr},
                {"SIDE_FOLLOWING", nullptr},
                {"ROUND", nullptr},
                {"SYNTHESIS", WireObjectOf<SYNTHESIS_DATA>().fresh},
                {"SIDE_STORY", Json::object()},
                {"INVESTIGATION_QTY", 0},
                {"INVESTIGATION_DT", 0},
                {"TWITTER_SHARED", Json::object()},
                {"FACEBOOK_SHARED", Json::object()},
                {"TUTORIAL", 0},
                {"CROSS_PROMOTION", Json::object()},
                {"Review", 0},
                {"PURCHASE", Json::object()}};
}

UpdateResult UserUpdate::Apply(const Json& record, const Json& packet, int64_t now, const EconomyContext& economy) {
    UpdateResult result;
    // A refusal hands the record back unchanged; only then is it copied.
    if (!packet.is_object()) {
        result.error = ServerError::kPACKET_NOT_OBJECT;
        result.message = "PACKET: not an object";
        result.record = record;
        return result;
    }
    if (!record.is_object()) {
        result.error = ServerError::kSTORAGE;
        result.message = "stored record is not an object";
        result.record = record;
        return result;
    }
    // All edits go to this copy. `record` stays untouched, both to be returned on a refusal and to
    // be compared with the result by EconomyGuard.
    Json next = record;
    Json answer = Json::object();
    try {
        // A repeated delivery is told apart first: its mail already exists by then.
        if (auto payload = packet.find("PAYLOAD"); payload != packet.end()) ApplyPayload(next, *payload, now);
        for (auto it = packet.begin(); it != packet.end(); ++it) {
            // Already applied above; a second pass would find its own identifier and refuse the
            // packet as repeated.
            if (it.key() == "PAYLOAD") continue;
            auto member = Members().find(it.key());
            if (member == Members().end()) Refuse(ServerError::kUNKNOWN_MEMBER, it.key(), "unknown member");
            ApplyMember(next, answer, it.key(), member->second, it.value(), packet, now);
        }
    } catch (const Refusal& r) {
        // Members applied before the refused one are lost with `next`, so a packet never takes
        // effect in part.
        result.error = r.code;
        result.message = r.message;
        result.record = record;
        return result;
    } catch (const Json::exception& e) {
        // JSON type errors are blamed on the stored record, because packet values are checked by
        // the readers before use. An example is a kept payload whose "ID" is not a text.
        result.error = ServerError::kSTORAGE;
        result.message = std::string("stored record is malformed: ") + e.what();
        result.record = record;
        return result;
    }
    // Runs last because it needs the finished record: a packet can be well-formed in every member
    // and still be refused here. What it returns for the ledger and the identifiers used once is
    // passed on only when it accepts.
    EconomyGuard::Verdict verdict = EconomyGuard::Judge(record, next, packet, now, economy);
    if (verdict.error != 0) {
        result.error = verdict.error;
        result.message = std::move(verdict.message);
        result.record = record;
        return result;
    }
    // A packet cannot set "DT", so this is the record's own value, or 0 when it has none.
    answer["DT"] = next.value("DT", Json(0));
    result.ledger = std::move(verdict.ledger);
    result.once = std::move(verdict.once);
    result.record = std::move(next);
    result.answer = std::move(answer);
    return result;
}

// Copies each server-wide mail that is valid now into the account's box, at most once. Safe
// repetition rests on "_SERVER_MAIL", which lists the ids already handed out, so a mail the player
// deleted does not come back. The record is changed in place.
void UserUpdate::DeliverServerMail(Json& record, const Json& serverMail, int64_t now) {
    if (!serverMail.is_object() || !record.is_object()) return;
    Json& delivered = record["_SERVER_MAIL"];
    if (!delivered.is_array()) delivered = Json::array();
    Json& box = MapOf(record, "MAIL");
    for (auto it = serverMail.begin(); it != serverMail.end(); ++it) {
        const Json& mail = it.value();
        auto key = WireCheck::DecimalKey(it.key(), kINT64_MAX);
        // Skipped mails are not marked as delivered, so one whose start is still ahead can be
        // handed out by a later call.
        if (!key || !mail.is_object() || !IsValidAt(mail, now)) continue;
        std::string platform = mail.value("PLATFORM", std::string());
        // A mail without a platform is for everyone; otherwise only "AOS" is delivered.
        if (!platform.empty() && platform != "AOS") continue;
        if (std::find(delivered.begin(), delivered.end(), Json(it.key())) != delivered.end()) continue;
        // The mail's original key is noted, not the id its copy gets. If the copy moved from 1000
        // to 1001, the next call must still recognise 1000.
        delivered.push_back(it.key());
        // A personal mail made in the same millisecond keeps its id; this copy takes the next free one.
        int64_t id = *key;
        while (box.contains(std::to_string(id))) ++id;
        Json copy = mail;
        // The id inside the mail has to follow the key it is stored under, which may have moved on
        // from the original.
        copy["MAIL_ID"] = id;
        box[std::to_string(id)] = std::move(copy);
    }
}

// Copies the record without members whose names begin with an underscore, here "_PAYLOAD" and
// "_SERVER_MAIL". New server-only data stays hidden if its name starts the same way. A record that
// is not an object gives an empty one.
Json UserUpdate::PublicView(const Json& record) {
    Json view = Json::object();
    if (!record.is_object()) return view;
    for (auto it = record.begin(); it != record.end(); ++it)
        if (it.key().empty() || it.key()[0] != '_') view[it.key()] = it.value();
    return view;
}
