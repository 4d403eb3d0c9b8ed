/*
 * Turns the user and server records, given as JSON text, into typed data and answers questions
 * about it. SetUserData and SetServerData check the text first, take out the members that need
 * their own handling, read the rest with ReadJson, then merge in the parts taken out. Several
 * collections arrive as objects whose keys are the numbers of interest. The Has and Get queries
 * search the stored lists from the front; the image and ending counts also need m_StoryQueries and
 * give 0 without it. Initialization loads the value table that GetValue reads.
 */
#include "data/DataManager.h"

#include "core/GameManager.h"
#include "core/PreferenceManager.h"
#include "core/UIBasePopup.h"
#include "core/UtilManager.h"
#include "engine/Log.h"
#include "engine/meta/RecordJson.h"

#include <algorithm>
#include <charconv>

namespace {
bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Accepts only a whole decimal number: "12" gives 12 and "-3" gives -3, while "", "12a", " 12" and
// "+12" give nullopt, as does a value beyond 64 bits.
std::optional<int64_t> KeyToInt(const std::string& key) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    if (ec != std::errc() || p != key.data() + key.size()) return std::nullopt;
    return v;
}

// Writes an object's members onto a list-free part of a record, leaving the three index
// maps to be merged separately.
template <class T>
void MergeWithIndexMaps(T& target, const Json& node, std::vector<int>& cut, std::vector<int>& select, std::vector<int>& complete) {
    // A copy, because the three maps are taken out of it before ReadJson fills the plain members.
    // The index lists only gain entries here, so indices already held survive a partial update.
    Json rest = node;
    auto c = JsonTakeOut(rest, "CUT_SCENE");
    auto s = JsonTakeOut(rest, "SELECT");
    auto k = JsonTakeOut(rest, "COMPLETE_STORY");
    nm_json::ReadJson(rest, target);
    DataManager::ParseToIntValue(cut, JsonPtr(c));
    DataManager::ParseToIntValue(select, JsonPtr(s));
    DataManager::ParseToIntValue(complete, JsonPtr(k));
}
}  // namespace

// Loaded from the preferences on each call; a changed copy takes effect only once it goes back
// through SetConfigData.
CONFIG_DATA DataManager::ConfigData() const { return PreferenceManager::Instance()->Load<CONFIG_DATA>(); }

void DataManager::SetConfigData(const CONFIG_DATA& config) { PreferenceManager::Instance()->Save(config); }

void DataManager::Initialization() {
    auto rows = UtilManager::Instance()->ParseToBundleData<VALUE_DATA>(kBUNDLE::Scripts, "Scripts/VALUE", ".json");
    // Rows are appended, and GetValue returns the first match, so for a repeated INDEX the earlier
    // row wins.
    m_ListOfValueData.insert(m_ListOfValueData.end(), rows.begin(), rows.end());
}

void DataManager::ParseToIntValue(std::vector<int>& list, const Json* node) {
    if (!node || !node->is_object()) return;
    // The keys carry the data and the values are not looked at: {"3": 1, "7": 1} adds 3 and 7.
    // Nothing is removed, and an index already in the list is not added again.
    for (auto it = node->begin(); it != node->end(); ++it) {
        auto key = KeyToInt(it.key());
        // Tested before the cast, since a key outside the int range would turn into another index.
        if (!key || *key < INT32_MIN || *key > INT32_MAX) continue;
        int v = static_cast<int>(*key);
        if (!Contains(list, v)) list.push_back(v);
    }
}

void DataManager::ParseToItem(std::vector<ITEM_DATA>& list, const Json* node) {
    if (!node || !node->is_object()) return;
    for (auto it = node->begin(); it != node->end(); ++it) {
        auto key = KeyToInt(it.key());
        int count = 0;
        // An entry with a non-numeric key or an unreadable count is skipped, and the quantity held
        // stays as it was.
        if (!key || !nm_json::ReadJson(it.value(), count)) continue;
        int code = static_cast<int>(*key);
        auto found = std::find_if(list.begin(), list.end(), [code](const ITEM_DATA& d) { return d.INDEX == code; });
        if (found == list.end()) {
            list.push_back({code, count});
        } else {
            // The record carries totals, not changes: if item 5 is held with QTY 2 and {"5": 7}
            // arrives, QTY becomes 7, not 9.
            found->QTY = count;
        }
    }
}

void DataManager::ParseToRound(const Json* node) {
    ROUND_DATA& r = m_UserData.ROUND;
    // An absent or null node empties the round, a node of another non-object type leaves it
    // untouched, and an object is merged into what is held.
    if (!node || node->is_null()) {
        r.Clear();
        return;
    }
    if (!node->is_object()) return;
    MergeWithIndexMaps(r, *node, r.CUT_SCENE, r.SELECT, r.COMPLETE_STORY);
}

void DataManager::ParseToSynthesis(const Json* node) {
    // Unlike for the round, an absent or null node keeps the data held.
    if (!node || !node->is_object()) return;
    SYNTHESIS_DATA& s = m_UserData.SYNTHESIS;
    MergeWithIndexMaps(s, *node, s.CUT_SCENE, s.SELECT, s.COMPLETE_STORY);
}

void DataManager::ParseToFollowing(FOLLOWING_DATA& data, const Json* node) {
    // Follows the same rule as ParseToRound, for whichever of the two following records the caller
    // passes in.
    if (!node || node->is_null()) {
        data.Clear();
        return;
    }
    if (!node->is_object()) return;
    MergeWithIndexMaps(data, *node, data.CUT_SCENE, data.SELECT, data.COMPLETE_STORY);
}

void DataManager::ParseToMail(const Json* node) {
    if (!node || !node->is_object()) return;
    auto& mails = m_UserData.MAIL;
    for (auto it = node->begin(); it != node->end(); ++it) {
        const std::string& key = it.key();
        // A null value deletes a mail: {"42": null} removes the one with MAIL_ID 42. A key that is
        // not a number deletes nothing.
        if (!key.empty() && it.value().is_null()) {
            if (auto id = KeyToInt(key)) std::erase_if(mails, [&](const MAIL_DATA& m) { return m.MAIL_ID == *id; });
            continue;
        }
        if (!it.value().is_object()) continue;
        // The key serves to find a held mail, which is then updated in place. A new mail takes its
        // MAIL_ID from the object's own members, not from the key.
        auto found = std::find_if(mails.begin(), mails.end(), [&](const MAIL_DATA& m) { return std::to_string(m.MAIL_ID) == key; });
        if (found != mails.end()) {
            nm_json::ReadJson(it.value(), *found);
        } else {
            MAIL_DATA m;
            nm_json::ReadJson(it.value(), m);
            mails.push_back(std::move(m));
        }
    }
    // Both notices go out after any object node, even an empty one. The type and member names are
    // plain text here, so renaming them elsewhere must be matched by hand.
    EnumValue refresh("kNOTIFY", "Refresh", 0);
    EnumValue newMail("kNOTIFY", "NewMail", 0);
    GameManager::Instance()->NotifyTypeName("UIMail", refresh);
    GameManager::Instance()->NotifyTypeName("UILobby", newMail);
}

bool DataManager::SetUserData(const std::string& text) {
    // Parsed without exceptions, so bad text is refused before anything changes and the previous
    // record stays in place.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("DataManager::SetUserData", "the user record is not a JSON object");
        return false;
    }
    // Taken out so that ReadJson sees only the members that map directly onto USER_DATA. The
    // top-level COMPLETE_STORY is removed and not used.
    auto round = JsonTakeOut(j, "ROUND");
    auto synthesis = JsonTakeOut(j, "SYNTHESIS");
    auto item = JsonTakeOut(j, "ITEM");
    auto consume = JsonTakeOut(j, "CONSUME_ITEM");
    auto following = JsonTakeOut(j, "FOLLOWING");
    auto sideFollowing = JsonTakeOut(j, "SIDE_FOLLOWING");
    auto mail = JsonTakeOut(j, "MAIL");
    JsonTakeOut(j, "COMPLETE_STORY");
    auto sideStory = JsonTakeOut(j, "SIDE_STORY");
    auto purchase = JsonTakeOut(j, "PURCHASE");
    auto twitter = JsonTakeOut(j, "TWITTER_SHARED");
    auto facebook = JsonTakeOut(j, "FACEBOOK_SHARED");
    auto cross = JsonTakeOut(j, "CROSS_PROMOTION");

    // Starting from an empty record makes this call a replacement, where the ParseTo methods alone
    // would merge; a list that the text does not mention ends up empty.
    m_UserData = USER_DATA{};
    nm_json::ReadJson(j, m_UserData);
    ParseToRound(JsonPtr(round));
    ParseToSynthesis(JsonPtr(synthesis));
    ParseToItem(m_UserData.ITEM, JsonPtr(item));
    ParseToItem(m_UserData.CONSUME_ITEM, JsonPtr(consume));
    ParseToFollowing(m_UserData.FOLLOWING, JsonPtr(following));
    ParseToFollowing(m_UserData.SIDE_FOLLOWING, JsonPtr(sideFollowing));
    ParseToMail(JsonPtr(mail));
    m_DicOfPurchase.clear();
    if (purchase && purchase->is_object()) {
        for (auto it = purchase->begin(); it != purchase->end(); ++it) {
            if (!it.value().is_object()) continue;
            auto& times = m_DicOfPurchase[it.key()];
            // The inner keys are the stored numbers: {"a": {"1000": 1, "2000": 1}} gives "a" the
            // entries 1000 and 2000. A key that is not a number is kept as 0, so the list still
            // has one entry per key.
            for (auto t = it.value().begin(); t != it.value().end(); ++t) times.push_back(KeyToInt(t.key()).value_or(0));
        }
    }
    ParseToIntValue(m_UserData.SIDE_STORY, JsonPtr(sideStory));
    ParseToIntValue(m_UserData.TWITTER_SHARED, JsonPtr(twitter));
    ParseToIntValue(m_UserData.FACEBOOK_SHARED, JsonPtr(facebook));
    // Runs on every successful call, also when the record has no such member, so the hook must
    // cope with having no data.
    if (s_OnCrossPromotion) s_OnCrossPromotion(JsonPtr(cross));
    m_bHasUserData = true;
    return true;
}

bool DataManager::SetServerData(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("DataManager::SetServerData", "the server record is not a JSON object");
        return false;
    }
    auto platform = JsonTakeOut(j, "PLATFORM_DATA");
    auto mail = JsonTakeOut(j, "MAIL");
    auto notice = JsonTakeOut(j, "NOTICE");
    // contains is asked first because operator[] on a non-const object would insert a missing key.
    const Json* aos = platform && platform->is_object() && platform->contains("AOS") ? &(*platform)["AOS"] : nullptr;
    if (!aos || !aos->is_object()) {
        Log::Warning("DataManager::SetServerData", "the server record has no AOS platform data");
        return false;
    }
    // Filled on the side and moved in at the end, so the refusals above leave m_ServerData as it
    // was. The mailbox in m_UserData, however, is changed directly by the lambda below.
    SERVER_DATA data;
    nm_json::ReadJson(j, data);
    data.MAIL.clear();
    data.NOTICE.clear();
    // Serves both lists, taking the row type from the list passed in. Keys matter only for null
    // entries; every other value becomes a row of its own.
    auto keyed = [&](const std::optional<Json>& map, auto& list) {
        if (!map || !map->is_object()) return;
        for (auto it = map->begin(); it != map->end(); ++it) {
            if (!it.key().empty() && it.value().is_null()) {
                // A withdrawn server-wide entry removes the same mail from the mailbox.
                if (auto id = KeyToInt(it.key())) std::erase_if(m_UserData.MAIL, [&](const MAIL_DATA& m) { return m.MAIL_ID == *id; });
                continue;
            }
            typename std::decay_t<decltype(list)>::value_type row;
            nm_json::ReadJson(it.value(), row);
            list.push_back(std::move(row));
        }
    };
    keyed(notice, data.NOTICE);
    keyed(mail, data.MAIL);
    Json rest = *aos;
    auto versions = JsonTakeOut(rest, "VERSION");
    nm_json::ReadJson(rest, data.PLATFORM_DATA);
    data.PLATFORM_DATA.VERSION.clear();
    if (versions && (versions->is_object() || versions->is_array())) {
        // Iterating an object visits its values, so the keyed form and the array form are read
        // alike.
        for (const auto& v : *versions) {
            VERSION_DATA row;
            nm_json::ReadJson(v, row);
            data.PLATFORM_DATA.VERSION.push_back(row);
        }
    }
    m_ServerData = std::move(data);
    return true;
}

int DataManager::GetItemCount(int itemCode) const {
    // Code 0 never counts, even if a row carries it.
    if (itemCode == 0) return 0;
    for (const auto& i : m_UserData.ITEM)
        if (i.INDEX == itemCode) return i.QTY;
    return 0;
}

int DataManager::GetConsumeItemCount(int itemCode) const {
    if (itemCode == 0) return 0;
    for (const auto& i : m_UserData.CONSUME_ITEM)
        if (i.INDEX == itemCode) return i.QTY;
    return 0;
}

bool DataManager::HasItem(int itemCode, int qty, bool showPopup) {
    // An entry must exist to pass, so an item without one fails even for a qty of 0.
    for (const auto& i : m_UserData.ITEM)
        if (i.INDEX == itemCode && i.QTY >= qty) return true;
    if (showPopup) ShowShortagePopup(itemCode);
    return false;
}

// Index 0 never counts as a cut scene, whereas the select, story and share lookups below search
// for 0 like any other index.
bool DataManager::HasRoundCutScene(int index) const { return index != 0 && Contains(m_UserData.ROUND.CUT_SCENE, index); }
bool DataManager::HasSynthesisCutScene(int index) const { return index != 0 && Contains(m_UserData.SYNTHESIS.CUT_SCENE, index); }
bool DataManager::HasCutScene(int index) const { return HasSynthesisCutScene(index) || HasRoundCutScene(index); }
bool DataManager::HasRoundSelect(int index) const { return Contains(m_UserData.ROUND.SELECT, index); }
bool DataManager::HasSynthesisSelect(int index) const { return Contains(m_UserData.SYNTHESIS.SELECT, index); }
bool DataManager::HasSelect(int index) const { return HasSynthesisSelect(index) || HasRoundSelect(index); }
bool DataManager::HasRoundCompleteStory(int index) const { return Contains(m_UserData.ROUND.COMPLETE_STORY, index); }
bool DataManager::HasSynthesisCompleteStory(int index) const { return Contains(m_UserData.SYNTHESIS.COMPLETE_STORY, index); }
bool DataManager::HasCompleteStory(int index) const { return HasSynthesisCompleteStory(index) || HasRoundCompleteStory(index); }
bool DataManager::HasSideStory(int index) const { return Contains(m_UserData.SIDE_STORY, index); }
bool DataManager::HasTwitterShared(int index) const { return Contains(m_UserData.TWITTER_SHARED, index); }
bool DataManager::HasFacebookShared(int index) const { return Contains(m_UserData.FACEBOOK_SHARED, index); }

int DataManager::GetSelectedImageCount() const {
    if (!m_StoryQueries) return 0;
    std::vector<int> seen;
    // An index found in both records counts once: with ROUND {4, 9} and SYNTHESIS {9, 12}, all of
    // them image selects, the result is 3.
    for (const auto* list : {&m_UserData.ROUND.SELECT, &m_UserData.SYNTHESIS.SELECT})
        for (int idx : *list)
            if (m_StoryQueries->IsImageSelect(idx) && !Contains(seen, idx)) seen.push_back(idx);
    return static_cast<int>(seen.size());
}

int DataManager::GetCompleteEndingCount(int selectType) const {
    if (!m_StoryQueries) return 0;
    std::vector<int> endings, bad;
    int count = 0;
    if (selectType == kTYPE_SIDE_STORY) {
        // Side stories are directions, recorded in the round until it closes.
        std::vector<int> side;
        for (const auto* list : {&m_UserData.ROUND.COMPLETE_STORY, &m_UserData.SYNTHESIS.COMPLETE_STORY})
            for (int idx : *list)
                if (m_StoryQueries->IsSideStory(idx) && !Contains(side, idx)) side.push_back(idx);
        return static_cast<int>(side.size());
    }
    for (int idx : m_UserData.SYNTHESIS.COMPLETE_STORY) {
        if (auto row = m_StoryQueries->FindEnding(idx)) {
            // Several indices can lead to one ending, so the count goes by SCEN_NUMBER: two rows
            // with SCEN_NUMBER 12 add 1. An index found as an ending never reaches the bad-ending
            // lookup, even when its type is not the one asked for.
            if ((selectType != kTYPE_ANY && row->TYPE != selectType) || Contains(endings, row->SCEN_NUMBER)) continue;
            endings.push_back(row->SCEN_NUMBER);
            ++count;
            continue;
        }
        auto scene = m_StoryQueries->FindBadEndingScene(idx);
        if (!scene) continue;
        // Bad endings have their own list, so a scene number that also occurs among the endings
        // still counts here.
        if ((selectType != kTYPE_ANY && selectType != kTYPE_BAD_ENDING) || Contains(bad, *scene)) continue;
        bad.push_back(*scene);
        ++count;
    }
    return count;
}

bool DataManager::IsSpecialPackageBuyable(bool checkShop) const {
    const int m = m_UserData.ROUND.MAIN_INDEX;
    const int b = Constants::kSHOP_SPECIAL_PACKAGE_BEGIN_MAIN_INDEX, e = Constants::kSHOP_SPECIAL_PACKAGE_END_MAIN_INDEX;
    // Together with the b <= m test below, this narrows the window to m == b when checkShop is
    // false. With b = 10 and e = 20, m = 12 passes only if checkShop is true, while m = 10 can
    // pass either way.
    if (!checkShop && (m_UserData.FOLLOWING.INDEX != 0 || m > b)) return false;
    if (m_UserData.SYNTHESIS.COMPLETE_COUNT != 0) return false;
    return b <= m && m <= e && m_UserData.FOLLOWING.INDEX == 0;
}

bool DataManager::IsReviewVersion() const { return m_ServerData.PLATFORM_DATA.REVIEW_VERSION == Constants::kVERSION_CODE; }

int DataManager::GetValue(int index) const {
    for (const auto& v : m_ListOfValueData)
        if (v.INDEX == index) return v.VALUE;
    return 0;
}

void DataManager::SetAutoLogin(kLOGIN_TYPE type) {
    // The whole record is loaded, changed and saved, so that the other settings keep their values.
    CONFIG_DATA c = ConfigData();
    c.LOGIN_TYPE = type;
    SetConfigData(c);
}

void DataManager::ShowShortagePopup(int itemCode) {
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    // Without a popup object nothing is shown; HasItem returns false either way.
    if (!popup) return;
    int text = itemCode == Constants::kITEM_KEY ? 51016 : itemCode == Constants::kITEM_CLOVER ? 51019 : 0;
    popup->UpdateUI(text, true);
    popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false,
                           [] { GameManager::Instance()->PushTypeName("UIShop", Constants::kPREFAB_UI_SHOP); });
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, nullptr);
    popup->Show();
}
