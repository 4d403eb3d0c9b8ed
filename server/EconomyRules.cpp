/*
 * Turns the content tables into typed lookup maps, so that a price or reward can be found by its
 * index. FromPackage unpacks a binary package held in memory and FromFolder reads loose files;
 * both parse the tables listed in kTABLES and hand them to FromTables, which fills the maps. After
 * that the object is handed out as const and only the lookups run. An index without a row gives an
 * empty result rather than a zero, so a caller can tell "no such price" from "costs nothing".
 */
#include "EconomyRules.h"

#include "DocumentJson.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {
// A table missing from this list is not loaded by FromPackage or FromFolder, even if FromTables
// has a loop for it.
const char* const kTABLES[] = {"VALUE", "SHOP", "INVESTIGATE_JOURNAL", "DIRECTION_SEQ", "ENDING_SEQ", "SELECT", "ADS"};
constexpr int kSIDE_STORY = 5;
constexpr uint32_t kPACKAGE_FORMAT = 1;

// A missing key, a string, a null or a fraction such as 2.5 all read as 0, so one malformed field
// does not stop the load.
int64_t IntOf(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) return static_cast<int64_t>(it->get<uint64_t>());
    return 0;
}

// The empty array is static because a reference is returned: it must outlive the call. A missing
// table then simply gives a loop with no turns.
const Json& Rows(const std::map<std::string, Json>& tables, const char* name) {
    static const Json empty = Json::array();
    auto it = tables.find(name);
    return it != tables.end() && it->second.is_array() ? it->second : empty;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts at the highest byte and shifts it up, so the bytes 34 12 (hex) give 0x12, then 0x1234.
// There is no bounds check here; callers test the length before they read.
uint64_t ReadLe(const std::string& b, size_t pos, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[pos + static_cast<size_t>(i)]);
    return v;
}

// Assets of a content package (the layout of the client's package reader): "NMPK", u32
// version, u32 count, per asset u16 path length, path, u64 offset, u64 size, then the bytes.
bool PackageAssets(const std::string& b, std::map<std::string, std::string>& out, std::string& error) {
    // The header is 12 bytes: mark, version and count of 4 each. The size test must come first,
    // since ReadLe reads up to byte 11.
    if (b.size() < 12 || b.compare(0, 4, "NMPK") != 0 || ReadLe(b, 4, 4) != kPACKAGE_FORMAT) {
        error = "not a content package";
        return false;
    }
    uint64_t count = ReadLe(b, 8, 4);
    size_t pos = 12;
    std::vector<std::tuple<std::string, uint64_t, uint64_t>> index;
    for (uint64_t i = 0; i < count; ++i) {
        if (pos + 2 > b.size()) break;
        size_t len = ReadLe(b, pos, 2);
        pos += 2;
        // The 16 are the two 8-byte numbers, offset and size, that follow the path.
        if (pos + len + 16 > b.size()) {
            error = "damaged package index";
            return false;
        }
        index.emplace_back(b.substr(pos, len), ReadLe(b, pos + len, 8), ReadLe(b, pos + len + 8, 8));
        pos += len + 16;
    }
    // Offsets count from the end of the index, where pos now stands, so the data can be cut out
    // only after the whole index is read.
    for (auto& [path, offset, size] : index) {
        // Written as subtractions so that huge values cannot wrap round: the first test ensures
        // that the second subtraction stays at or above zero. With 100 bytes and pos 40, offset 50
        // passes (50 of 60), but size 20 fails because only 10 bytes are left.
        if (offset > b.size() - pos || size > b.size() - pos - offset) {
            error = "damaged package: " + path;
            return false;
        }
        out[path] = b.substr(pos + offset, size);
    }
    return true;
}
}  // namespace

// The result is used as a map key, so it must match the client's spelling exactly: "a.b_c" gives
// "a%2Eb_c", and '/' (0x2F) gives "%2F". The loop takes unsigned chars because isalnum and the
// kHEX index need values that are not negative.
std::string EconomyRules::EscapeScheme(const std::string& scheme) {
    static const char* kHEX = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : scheme) {
        if (std::isalnum(c) || c == '-' || c == '_') out += static_cast<char>(c);
        else if (c == ' ') out += "%2B";
        else if (c == '.') out += "%2E";
        else {
            out += '%';
            out += kHEX[c >> 4];
            out += kHEX[c & 15];
        }
    }
    return out;
}

// Rows that are not objects are skipped, and when two rows share an index the later one wins.
std::shared_ptr<const EconomyRules> EconomyRules::FromTables(const std::map<std::string, Json>& tables) {
    auto r = std::make_shared<EconomyRules>();
    for (const Json& row : Rows(tables, "VALUE"))
        if (row.is_object()) r->m_Value[static_cast<int>(IntOf(row, "INDEX"))] = IntOf(row, "VALUE");
    for (const Json& row : Rows(tables, "DIRECTION_SEQ"))
        if (row.is_object() && IntOf(row, "TYPE") == kSIDE_STORY) r->m_SideStory[static_cast<int>(IntOf(row, "INDEX"))] = IntOf(row, "QTY");
    for (const Json& row : Rows(tables, "ENDING_SEQ"))
        if (row.is_object()) r->m_Shareable[static_cast<int>(IntOf(row, "INDEX"))] = true;
    // Choices without a positive QTY are left out, so ChoicePrice gives nothing for them instead
    // of 0.
    for (const Json& row : Rows(tables, "SELECT"))
        if (row.is_object() && IntOf(row, "QTY") > 0) r->m_Choice[static_cast<int>(IntOf(row, "SELECT_INDEX"))] = IntOf(row, "QTY");
    for (const Json& row : Rows(tables, "INVESTIGATE_JOURNAL")) {
        // A step without a REWARD object gets no entry and so is not counted by JournalSteps
        // either.
        if (!row.is_object() || !row.contains("REWARD") || !row["REWARD"].is_object()) continue;
        r->m_Journal[static_cast<int>(IntOf(row, "INDEX"))] = {static_cast<int>(IntOf(row["REWARD"], "INDEX")), IntOf(row["REWARD"], "QTY")};
    }
    for (const Json& row : Rows(tables, "ADS"))
        if (row.is_object() && row.value("AOS_SCHEME", Json("")).is_string())
            r->m_Promotion[EscapeScheme(row.value("AOS_SCHEME", std::string()))] = {static_cast<int>(IntOf(row, "ITEM_CODE")),
                                                                                 IntOf(row, "ITEM_QTY")};
    for (const Json& row : Rows(tables, "SHOP")) {
        if (!row.is_object()) continue;
        Product p;
        p.maxPurchase = static_cast<int>(IntOf(row, "MAX_PURCHASE"));
        p.follow = IntOf(row, "ADS") != 0;
        if (row.contains("ITEM") && row["ITEM"].is_array())
            for (const Json& item : row["ITEM"])
                if (item.is_object()) p.items.push_back({static_cast<int>(IntOf(item, "INDEX")), IntOf(item, "QTY")});
        r->m_Product[static_cast<int>(IntOf(row, "AOS_ID"))] = std::move(p);
    }
    return r;
}

// Fails only when the package cannot be read or unpacked. A sound package with none of the tables
// still gives rules, just empty ones, unlike FromFolder, which then returns null.
std::shared_ptr<const EconomyRules> EconomyRules::FromPackage(const std::filesystem::path& package, std::string& error) {
    auto bytes = ReadFile(package);
    if (!bytes) {
        error = "cannot read " + package.string();
        return nullptr;
    }
    std::map<std::string, std::string> assets;
    if (!PackageAssets(*bytes, assets, error)) return nullptr;
    std::map<std::string, Json> tables;
    for (const char* name : kTABLES) {
        const std::string suffix = std::string("/Scripts/") + name + ".json";
        // Matches "Scripts/VALUE.json" at the root or below any folder; the leading slash in the
        // suffix keeps "OldScripts/VALUE.json" out. If several paths match, the last in sorted
        // order wins.
        for (const auto& [path, text] : assets)
            if (path == suffix.substr(1) ||
                (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0))
                tables[name] = DocumentJson::Parse(text);
    }
    return FromTables(tables);
}

std::shared_ptr<const EconomyRules> EconomyRules::FromFolder(const std::filesystem::path& dir, std::string& error) {
    std::map<std::string, Json> tables;
    for (const char* name : kTABLES) {
        auto text = ReadFile(dir / (std::string(name) + ".json"));
        // A single absent file is no error; only a folder where no table could be read is.
        if (!text) continue;
        tables[name] = DocumentJson::Parse(*text);
    }
    if (tables.empty()) {
        error = "no content tables in " + dir.string();
        return nullptr;
    }
    return FromTables(tables);
}

std::optional<int64_t> EconomyRules::Value(int index) const {
    auto it = m_Value.find(index);
    if (it == m_Value.end()) return std::nullopt;
    return it->second;
}
std::optional<int64_t> EconomyRules::SideStoryPrice(int index) const {
    auto it = m_SideStory.find(index);
    if (it == m_SideStory.end()) return std::nullopt;
    return it->second;
}
std::optional<int64_t> EconomyRules::ChoicePrice(int selectIndex) const {
    auto it = m_Choice.find(selectIndex);
    if (it == m_Choice.end()) return std::nullopt;
    return it->second;
}
// The pointer leads into this object's map, so the caller must keep its shared_ptr to the rules
// while using it.
const EconomyRules::Product* EconomyRules::ProductOf(int aosId) const {
    auto it = m_Product.find(aosId);
    return it == m_Product.end() ? nullptr : &it->second;
}
std::optional<EconomyRules::Item> EconomyRules::JournalReward(int step) const {
    auto it = m_Journal.find(step);
    if (it == m_Journal.end()) return std::nullopt;
    return it->second;
}
std::optional<EconomyRules::Item> EconomyRules::PromotionReward(const std::string& key) const {
    auto it = m_Promotion.find(key);
    if (it == m_Promotion.end()) return std::nullopt;
    return it->second;
}
