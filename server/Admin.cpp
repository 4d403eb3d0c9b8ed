/*
 * Carries out one administration command on the server's storage and reports the result as text
 * and an exit code. The command line is split into words and options, the storage is opened, and
 * the first word selects a branch. Branches that change the server record share one helper, which
 * runs the edit inside the storage's update call; those for a single account call the storage
 * directly. Arguments are checked before an edit begins, so a malformed command changes no record.
 * The exit code is 0 when done, 1 when the storage fails and 2 for a wrong command line or a
 * refused edit.
 */
#include "Admin.h"

#include "ServerRecord.h"
#include "Storage.h"
#include "UserUpdate.h"
#include "WireCheck.h"
#include "engine/meta/RecordJson.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

namespace {

// Wall-clock time, because it is compared and combined with start and end times that are also
// milliseconds since 1970.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Options "--name value" (repeatable) and the remaining words, in order.
struct Args {
    // A multimap, so that a repeated --reward keeps all its values; equal keys stay in the order
    // they were given.
    std::multimap<std::string, std::string> options;
    std::vector<std::string> words;
    // When this is not empty, parsing stopped at that point and the other two members are
    // incomplete.
    std::string error;

    // For options that are given once: with repeats, find does not promise which one it returns.
    // The fallback stands in for a missing option only; one given as empty text comes back empty.
    std::string Get(const std::string& name, const std::string& fallback = {}) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
    bool Has(const std::string& name) const { return options.count(name) > 0; }
};

// For example, send-mail --to u1 --title Hi gives the one word send-mail and the options to=u1 and
// title=Hi. The word after an option is taken as its value whatever it looks like, even when it
// starts with "--".
Args Parse(const std::vector<std::string>& in) {
    Args a;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i].rfind("--", 0) == 0) {
            // The one option without a value. It is handled before the lookup below, which does
            // not list it, and is stored with a filler value so that Has finds it.
            if (in[i] == "--all") {
                a.options.emplace("all", "1");
                continue;
            }
            // An option no command reads is a mistyped one: refused rather than ignored.
            static const std::set<std::string> known = {"db",      "data-dir", "start", "end",   "type",    "format", "image", "aos-url",
                                                        "ios-url", "platform", "to",    "title", "message", "reward", "url"};
            // A new option has to be added to this set as well as to the branch that reads it. The
            // set serves all commands together, so an option that belongs to another command
            // passes here.
            if (!known.count(in[i].substr(2))) {
                a.error = "unknown option " + in[i];
                return a;
            }
            if (i + 1 >= in.size()) {
                a.error = in[i] + " needs a value";
                return a;
            }
            a.options.emplace(in[i].substr(2), in[i + 1]);
            // Steps over the value, which would otherwise be collected as a word.
            ++i;
        } else {
            a.words.push_back(in[i]);
        }
    }
    return a;
}

// The limit matters where the result is narrowed afterwards: callers that convert to int pass
// INT32_MAX.
std::optional<int64_t> Number(const std::string& text, int64_t max = std::numeric_limits<int64_t>::max()) {
    return WireCheck::DecimalKey(text, max);
}

// A time option: milliseconds since 1970, or "now", "now+N" or "now-N" with N ending in s, m, h or d.
std::optional<int64_t> Stamp(const std::string& text, int64_t now) {
    if (text.rfind("now", 0) != 0) return Number(text);
    if (text.size() == 3) return now;
    // The text is longer than "now" here, so index 3 exists.
    const char sign = text[3], unit = text.back();
    // Milliseconds in one unit; 0 marks a letter that is not a unit and is refused on the next
    // line.
    const int64_t scale = unit == 's' ? 1000 : unit == 'm' ? 60'000 : unit == 'h' ? 3'600'000 : unit == 'd' ? 86'400'000 : 0;
    // The shortest valid form has six characters, such as "now+5m"; "now+m" has five and no
    // number.
    if ((sign != '+' && sign != '-') || scale == 0 || text.size() < 6) return std::nullopt;
    // Cuts off the four characters "now+" and the unit: "now+90m" leaves "90", which gives 90 *
    // 60,000 = 5,400,000 ms. The limit holds the product to half the int64 range, so that adding
    // it to the present time cannot overflow.
    auto n = Number(text.substr(4, text.size() - 5), std::numeric_limits<int64_t>::max() / scale / 2);
    if (!n) return std::nullopt;
    return sign == '+' ? now + *n * scale : now - *n * scale;
}

// A variable that is set but empty counts as not set. The last resort is a relative path, so it
// depends on the folder the command is started in.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/nightmark/server";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/nightmark/server";
    return "nightmark-data";
}

}  // namespace

void Admin::Usage(std::ostream& out) {
    out << "nightmark-server admin [--db URL | --data-dir DIR] COMMAND …\n"
           "  show-server                          print the server record\n"
           "  set-version CODE BUNDLE              client version CODE needs content version BUNDLE\n"
           "  remove-version CODE\n"
           "  set-essential CODE                   lowest client version allowed\n"
           "  set-review CODE                      client version under store review\n"
           "  set-url URL                          store page for updating\n"
           "  set-maintenance --start MS --end MS [--type N] [--format TEXT]   (--type 0 ends it)\n"
           "  (a time MS is milliseconds since 1970, or now, now+N or now-N with N ending in s, m, h or d)\n"
           "  add-notice --image URL [--aos-url URL] [--ios-url URL] [--start MS] [--end MS] [--platform P]\n"
           "  withdraw-notice ID\n"
           "  send-mail (--to UID | --all) --title T --message M [--type 0|1|2] [--start MS] [--end MS]\n"
           "            [--reward CODE:QTY]… [--url URL]\n"
           "  withdraw-mail ID                     stop delivering a server-wide mail\n"
           "  show-user UID                        print an account's record\n"
           "  revoke UID                           end every session of an account now (ID and refresh tokens)\n"
           "  ledger UID                           print an account's count changes, oldest first\n";
}

int Admin::Run(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args a = Parse(argv);
    if (!a.error.empty()) {
        err << a.error << "\n";
        return 2;
    }
    if (a.words.empty()) {
        Usage(err);
        return 2;
    }
    // The data folder only serves to build the default database URL: --data-dir /srv/nm gives
    // sqlite:/srv/nm/nightmark.db. When --db is given it has no effect.
    std::string dataDir = a.Get("data-dir", DefaultDataDir());
    std::string url = a.Get("db", "sqlite:" + (std::filesystem::path(dataDir) / "nightmark.db").string());
    // SQLite can create its database file but not the folder around it, so the folder is made
    // first. A bare file name, as in "sqlite:game.db", has an empty parent, and "." is used for
    // it. Other kinds of URL are left alone.
    if (url.rfind("sqlite:", 0) == 0) std::filesystem::create_directories(std::filesystem::path(url.substr(7)).parent_path().empty() ? "." : std::filesystem::path(url.substr(7)).parent_path());
    std::string error;
    auto storage = Storage::Open(url, error, 1);
    if (!storage) {
        err << error << "\n";
        return 1;
    }
    const std::string cmd = a.words[0];
    const std::vector<std::string> rest(a.words.begin() + 1, a.words.end());
    // Read once, so that all times in a command start from the same instant: "now" and "now+1h"
    // are exactly 3,600,000 ms apart.
    int64_t now = NowMs();
    // Returns the exit code as well, so that a branch can refuse and leave in one statement.
    auto bad = [&](const std::string& why) {
        err << cmd << ": " << why << "\n";
        return 2;
    };
    // Edits the server record; `edit` returns an error text, empty when the edit is made.
    auto editServer = [&](const std::function<std::string(Json&)>& edit) {
        std::string why;
        // The two kinds of failure are kept apart: the result of the call is taken as the state of
        // the storage, while a refused edit is told by `why`, which the callback sets afresh each
        // time it runs.
        bool ok = storage->UpdateServerRecord([&](Json& doc) {
            // A database without a server record starts from the default one, so the first edit
            // needs no separate set-up step.
            if (!doc.is_object()) doc = ServerRecord::Default(1);
            why = edit(doc);
            return why.empty();
        });
        if (!ok) {
            err << "storage failed\n";
            return 1;
        }
        if (!why.empty()) return bad(why);
        return 0;
    };

    if (cmd == "show-server") {
        auto rec = storage->LoadServerRecord();
        if (!rec) return 1;
        // Prints what ServerRecord::Answer makes of the record for this moment, not the stored
        // document itself.
        out << ServerRecord::Answer(*rec, now).dump(2) << "\n";
        return 0;
    }
    if (cmd == "show-user") {
        if (rest.size() != 1) return bad("needs UID");
        auto rec = storage->LoadUser(rest[0]);
        if (!rec) return 1;
        // An empty optional means the storage failed (exit code 1); a null record means the
        // account has none (exit code 2).
        if (rec->is_null()) return bad("no record for " + rest[0]);
        out << UserUpdate::PublicView(*rec).dump(2) << "\n";
        return 0;
    }
    if (cmd == "revoke") {
        // An empty word is refused too, as happens when a quoted shell variable has no value.
        if (rest.size() != 1 || rest[0].empty()) return bad("needs UID");
        auto generation = storage->RevokeAccount(rest[0]);
        if (!generation) {
            err << "storage failed\n";
            return 1;
        }
        out << "revoked " << rest[0] << ": token generation " << *generation << "; the account must sign in again\n";
        return 0;
    }
    if (cmd == "ledger") {
        if (rest.size() != 1) return bad("needs UID");
        auto rows = storage->Ledger(rest[0]);
        if (!rows) {
            err << "storage failed\n";
            return 1;
        }
        // Tab-separated, with the columns in the order of the loop below; an account without
        // entries gets this heading alone.
        out << "seq\ttime\titem\tdelta\tbalance\tsource\tsource id\n";
        for (const auto& r : *rows)
            out << r.seq << "\t" << r.time << "\t" << r.entry.item << "\t" << r.entry.delta << "\t" << r.entry.balance << "\t"
                << r.entry.source << "\t" << r.entry.sourceId << "\n";
        return 0;
    }
    if (cmd == "set-version") {
        // These checks are what allow the callback to dereference Number and narrow it to int: it
        // parses the same words again.
        if (rest.size() != 2 || !Number(rest[0], INT32_MAX) || !Number(rest[1], INT32_MAX)) return bad("needs CODE BUNDLE");
        return editServer([&](Json& r) {
            ServerRecord::SetVersion(r, int(*Number(rest[0])), int(*Number(rest[1])));
            return std::string();
        });
    }
    if (cmd == "remove-version") {
        if (rest.size() != 1 || !Number(rest[0], INT32_MAX)) return bad("needs CODE");
        // The empty text reports success to editServer; a version that is not listed ends with
        // exit code 2.
        return editServer([&](Json& r) { return ServerRecord::RemoveVersion(r, int(*Number(rest[0]))) ? "" : std::string("no such version"); });
    }
    if (cmd == "set-essential" || cmd == "set-review") {
        if (rest.size() != 1 || !Number(rest[0], INT32_MAX)) return bad("needs CODE");
        return editServer([&](Json& r) {
            if (cmd == "set-essential") ServerRecord::SetEssentialVersion(r, int(*Number(rest[0])));
            else ServerRecord::SetReviewVersion(r, int(*Number(rest[0])));
            return std::string();
        });
    }
    if (cmd == "set-url") {
        if (rest.size() != 1) return bad("needs URL");
        return editServer([&](Json& r) {
            ServerRecord::SetStoreUrl(r, rest[0]);
            return std::string();
        });
    }
    if (cmd == "set-maintenance") {
        // Built afresh from the options, so one that is left out takes its default here and not
        // the value set last time: 0 for the times and 1 for the type.
        SERVER_CHECK_DATA w;
        auto st = Stamp(a.Get("start", "0"), now), ed = Stamp(a.Get("end", "0"), now), type = Number(a.Get("type", "1"), INT32_MAX);
        if (!st || !ed || !type) return bad("--type takes a decimal number; --start and --end take millisecond times or now±N(s|m|h|d)");
        w.STDT = *st;
        w.EDDT = *ed;
        w.TYPE = int(*type);
        w.FORMAT = a.Get("format", "yyyy-MM-dd HH:mm");
        return editServer([&](Json& r) {
            ServerRecord::SetMaintenance(r, w);
            return std::string();
        });
    }
    if (cmd == "add-notice") {
        NOTICE_DATA n;
        n.IMAGE_PATH = a.Get("image");
        n.AOS_URL = a.Get("aos-url");
        n.IOS_URL = a.Get("ios-url");
        n.PLATFORM = a.Get("platform");
        auto st = Stamp(a.Get("start", "0"), now), ed = Stamp(a.Get("end", "0"), now);
        if (n.IMAGE_PATH.empty()) return bad("--image is required");
        if (!st || !ed) return bad("--start and --end take millisecond times or now±N(s|m|h|d)");
        n.STDT = *st;
        n.EDDT = *ed;
        // Filled in by the callback and printed only after the edit succeeded. The output is then
        // just the number that withdraw-notice takes.
        int64_t id = 0;
        int rc = editServer([&](Json& r) {
            id = ServerRecord::AddNotice(r, n, now);
            return std::string();
        });
        if (rc == 0) out << id << "\n";
        return rc;
    }
    if (cmd == "withdraw-notice" || cmd == "withdraw-mail") {
        // IDs are 64-bit, so no int limit is passed here, unlike for version codes.
        if (rest.size() != 1 || !Number(rest[0])) return bad("needs ID");
        return editServer([&](Json& r) {
            bool done = cmd == "withdraw-notice" ? ServerRecord::WithdrawNotice(r, *Number(rest[0])) : ServerRecord::WithdrawMail(r, *Number(rest[0]));
            return done ? std::string() : std::string("no such id");
        });
    }
    if (cmd == "send-mail") {
        MAIL_DATA m;
        m.TITLE = a.Get("title");
        m.MESSAGE = a.Get("message");
        m.OpenURL = a.Get("url");
        m.PLATFORM = a.Get("platform");
        // The limit of 2 keeps the cast to kMAIL_TYPE below within the types the usage text
        // offers.
        auto type = Number(a.Get("type", "0"), 2), st = Stamp(a.Get("start", "0"), now), ed = Stamp(a.Get("end", "0"), now);
        if (m.TITLE.empty()) return bad("--title is required");
        if (!type || !st || !ed) return bad("--type is 0, 1 or 2; --start and --end take millisecond times or now±N(s|m|h|d)");
        m.TYPE = static_cast<kMAIL_TYPE>(*type);
        m.STDT = *st;
        m.EDDT = *ed;
        // Takes the rewards in the order given: "101:5" splits at the colon into code 101 and
        // quantity 5. One malformed reward refuses the whole mail before anything is stored.
        for (auto [it, end] = a.options.equal_range("reward"); it != end; ++it) {
            auto colon = it->second.find(':');
            auto code = Number(it->second.substr(0, colon), INT32_MAX);
            // Without a colon, npos + 1 would wrap to 0 and the whole text would be read as the
            // quantity, so that case is taken out first.
            auto qty = colon == std::string::npos ? std::nullopt : Number(it->second.substr(colon + 1), INT32_MAX);
            if (!code || !qty) return bad("--reward takes CODE:QTY");
            m.REWARD.push_back(BASED_ITEM_DATA{int(*code), int(*qty)});
        }
        // Equal means both were given or neither, and a mail needs exactly one kind of receiver.
        if (a.Has("all") == a.Has("to")) return bad("give --to UID or --all");
        // A mail to everyone is stored once, in the server record; a mail to one account goes into
        // that account's own MAIL object further down.
        if (a.Has("all")) {
            int64_t id = 0;
            int rc = editServer([&](Json& r) {
                id = ServerRecord::AddMail(r, m, now);
                return std::string();
            });
            if (rc == 0) out << id << "\n";
            return rc;
        }
        std::string uid = a.Get("to");
        bool ok = storage->UpdateUser(uid, true, [&](Json& doc) {
            // An account without a usable record gets a new one here, so the mail has somewhere to
            // go.
            if (!doc.is_object()) doc = UserUpdate::NewRecord(0);
            Json& box = doc["MAIL"];
            if (!box.is_object()) box = Json::object();
            // The ID is chosen inside the update, against the same box the mail is then added to.
            // It serves as both the key and MAIL_ID, and it stays in `m` to be printed afterwards.
            m.MAIL_ID = ServerRecord::FreshId(box, now);
            box[std::to_string(m.MAIL_ID)] = nm_json::WriteJson(m);
            return true;
        });
        if (!ok) {
            err << "storage failed\n";
            return 1;
        }
        out << m.MAIL_ID << "\n";
        return 0;
    }
    // Reached when no branch above knows the command; a new command needs its branch before this
    // point and a line in Usage.
    Usage(err);
    return 2;
}
