/*
 * Sends the player's changes to a game server as JSON patches and folds the answers back into the
 * local record held by DataManager. The methods that change the record build a patch and pass it
 * to ReqUpdateUserData, which queues a packet with DownloadManager, checks the answer for an error
 * code, has ResUpdateUserData merge it when asked, and then runs the caller's callback. Patches
 * carry absolute counts, so those that depend on the record are built by a function run just
 * before sending. Signing in takes another route: SignIn leads to ReqGetAll, which replaces the
 * whole record and restarts the clock and the play-time counter. A refused update shows a popup
 * and either reloads the record or signs the player out.
 */
#include "net/NetworkManager.h"

#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/Log.h"
#include "engine/meta/RecordJson.h"
#include "net/DownloadManager.h"
#include "net/DownloadTextPacket.h"
#include "net/FirebaseManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace {
constexpr const char* kCountry = "Korean";

// Gives 0 both for an answer without ERROR and for a body that is no JSON object, so a caller that
// must tell them apart has to check the body first, as ReqUpdateUserData does. The false passed to
// parse makes bad text yield a discarded value instead of an exception.
int ErrorOf(const std::string& body) {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return 0;
    auto it = j.find("ERROR");
    if (it == j.end()) return 0;
    int code = 0;
    nm_json::ReadJson(*it, code);
    return code;
}

USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
int Count(int code) { return DataManager::Instance()->GetItemCount(code); }

// Index map of several lists in order, one stamp for all; nullopt when all are empty.
std::optional<Json> IndexMap(std::initializer_list<const std::vector<int>*> lists, int64_t now) {
    // Entries are keyed by index, so one that stands in several lists appears once: {3, 0} and {3,
    // 7} give the keys "3" and "7", both with the same stamp. The 0 is dropped by AddJson.
    Json map = Json::object();
    for (const auto* list : lists)
        for (int idx : *list) NetworkManager::AddJson(map, idx, now);
    // Lists holding nothing but zeros also end here, because AddJson added no key for them.
    if (map.empty()) return std::nullopt;
    return map;
}
}  // namespace

// The one set of hooks is created on first use and shared by reference. A hook may be left unset,
// so each call in this code tests it first.
NetworkManager::Hooks& NetworkManager::GetHooks() {
    static Hooks hooks;
    return hooks;
}

// Request paths are appended with their own leading slash, as in "/reqGetAll", so trailing slashes
// are cut here to avoid doubling them. A value made of slashes alone becomes empty.
void NetworkManager::SetBaseURL(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    m_sBaseURL = std::move(url);
}

void NetworkManager::SetContentURL(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    m_sContentURL = std::move(url);
}

void NetworkManager::Initialization() {
    // A non-zero subscription marks the handler as registered. Without this check a second call
    // would add another handler, and each loss of focus would save the play time twice.
    if (m_nFocusSubscription) return;
    m_nFocusSubscription = GameManager::Instance()->AddApplicationFocusEvent([](bool focus) {
        if (!focus) NetworkManager::Instance()->SavePlayTime();
    });
}

// With no token the packet goes out without the header rather than being held back. The token is
// read when the packet is created, not when its turn to be sent comes.
void NetworkManager::AddAuthorization(DownloadTextPacket& packet) const {
    std::string token = FirebaseManager::Instance()->GetIdToken();
    if (!token.empty()) packet.AddHeader("Authorization", "Bearer " + token);
}

// ---- packet helpers ----

Json NetworkManager::CreateJson(int _index, int _value) {
    // Index 0 stands for "no item" and gives an empty object, not null, so callers can pass the
    // result on or add keys to it.
    Json j = Json::object();
    if (_index != 0) j[std::to_string(_index)] = _value;
    return j;
}

// The value is 64 bits wide because callers store millisecond stamps here, which do not fit an
// int. A repeated index overwrites the earlier value.
void NetworkManager::AddJson(Json& _json, int _index, int64_t _value) {
    if (_index == 0) return;
    _json[std::to_string(_index)] = _value;
}

Json NetworkManager::CreateJson(const std::vector<int>& _list) const {
    Json j = Json::object();
    int64_t now = GetCurrentUTCTime();
    for (int idx : _list) AddJson(j, idx, now);
    return j;
}

// Takes the new absolute counts, not differences, and works out from the local record what was
// spent. With 10 keys held, 25 consumed so far and a new count of 7, ITEM carries 7 and
// CONSUME_ITEM 10 + 25 - 7 = 28. The local record must still hold the old counts at this point, so
// callers run this inside the builder and before any merge.
void NetworkManager::ConvertToConsumeItem(Json& root, const Json& itemJson) {
    DataManager* dm = DataManager::Instance();
    const USER_DATA& u = dm->UserData();
    Json consume = Json::object();
    Json round = Json::object();
    for (auto it = itemJson.begin(); it != itemJson.end(); ++it) {
        int code = 0;
        auto [p, ec] = std::from_chars(it.key().data(), it.key().data() + it.key().size(), code);
        // A key that does not start with a number is left out of the consumption sums, but it
        // still goes out in ITEM, which is copied whole below.
        if (ec != std::errc()) continue;
        int cur = dm->GetItemCount(code);
        int now = it.value().get<int>();
        // A count that stays or grows is no consumption, so rewards produce ITEM alone.
        if (now >= cur) continue;
        consume[it.key()] = cur + dm->GetConsumeItemCount(code) - now;
        // The round keeps its own running total beside the overall one: with ConsumeKey at 4 and
        // the count going from 10 to 7, it becomes 7.
        if (code == Constants::kITEM_KEY) round["ConsumeKey"] = cur + u.ROUND.ConsumeKey - now;
        if (code == Constants::kITEM_CLOVER) round["ConsumeClover"] = cur + u.ROUND.ConsumeClover - now;
    }
    root["ITEM"] = itemJson;
    if (!consume.empty()) root["CONSUME_ITEM"] = consume;
    // This replaces a ROUND already in root, so a patch with round fields of its own has to add
    // them after this call.
    if (!round.empty()) root["ROUND"] = round;
}

// ---- time ----

// The server's clock at the last server record plus the time counted since, as a true UTC
// instant: the windows the server writes (maintenance, notices, mail, shop) are UTC, so a value
// shifted by the device's offset would misplace them by that offset.
int64_t NetworkManager::GetCurrentUTCTime() const {
    // The stamp is in milliseconds and the tick in seconds: a tick of 2.5 adds 2500. The tick has
    // to be cleared whenever a new server time is stored, or the time already counted would be
    // added again.
    return DataManager::Instance()->ServerData().DT + static_cast<int64_t>(std::llround(GameManager::Instance()->GetTick() * 1000.0));
}

// An Expire mail ends at its own EDDT, while a Default mail ends a configured number of days after
// its MAIL_ID, which is read as an epoch stamp in milliseconds. Other types return 0, which here
// means no countdown, not expired; IsMailAlive therefore asks for the remaining time of Default
// mails alone.
double NetworkManager::GetMailRemainTime(const MAIL_DATA& data) const {
    int64_t now = GetCurrentUTCTime();
    auto* u = UtilManager::Instance();
    if (data.TYPE == kMAIL_TYPE::Expire) return u->GetRemainTime(now, data.EDDT, 0);
    if (data.TYPE == kMAIL_TYPE::Default) {
        // The days are calendar days on the device's clock.
        int days = DataManager::Instance()->GetValue(Constants::kIVALUE_MAIL_EXPIRE_DAYS);
        // The days are added in local time and the result is turned into UTC afterwards. Across a
        // daylight-saving change the mail then still ends at the same local hour, although the
        // span is an hour longer or shorter than days times 24.
        int64_t end = DateTime::FromEpochMsLocal(data.MAIL_ID).AddDays(days).ToUniversalTime().WallClockMs();
        return u->GetRemainTime(now, end, 0);
    }
    return 0;
}

float NetworkManager::GetInvestigationRemainTime() const {
    // The mails pass a finished end time and 0; here the stored start stamp is passed and the
    // configured delay goes in as the third argument.
    return static_cast<float>(UtilManager::Instance()->GetRemainTime(GetCurrentUTCTime(), DataManager::Instance()->UserData().INVESTIGATION_DT,
                                                                       DataManager::Instance()->GetValue(Constants::kIVALUE_INVESTIGATION_DELAY)));
}

// ---- sending and merging ----

void NetworkManager::ShowErrorPopup(int textCode, Callback callback) {
    // Without a popup there is no button to press, so the text number is logged and the callback
    // is dropped without being run.
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    if (!popup) {
        Log::Error("NetworkManager::ShowErrorPopup", "no common popup for text " + std::to_string(textCode));
        return;
    }
    popup->UpdateUI(textCode, false);
    popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, std::move(callback));
}

void NetworkManager::HandleRefusal(int code) {
    // Stored before anything else because SignOut reads it: while it is non-zero, signing out
    // skips the final SavePlayTime.
    User().ErrorCode = code;
    // Here the record is not reloaded, since the player is signed out as soon as the popup is
    // confirmed.
    if (code == Constants::kERROR_DUPLICATE_ACCESS) {
        ShowErrorPopup(40057, [] { NetworkManager::Instance()->SignOut(); });
        return;
    }
    ShowErrorPopup(40005, nullptr);
    // The server kept its record as it was: the local copy goes back to it, so nothing shown or
    // sent next starts from a change the server did not take.
    ReloadUserData();
}

// Fetches the whole record again, as ReqGetAll does, but leaves the login type, the clock and the
// play-time counter alone because the session goes on.
void NetworkManager::ReloadUserData() {
    std::string uuid = FirebaseManager::Instance()->GetUUID();
    if (uuid.empty()) return;
    auto packet = std::make_unique<DownloadTextPacket>([](const std::string& error, const std::string& text) {
        // The episode being read is the client's own until it is saved: the reader's place
        // and choices stay, everything else is the server's.
        DataManager* dm = DataManager::Instance();
        // These have to be copies. SetUserData fills the record anew, and references into it would
        // show the server's values by the time they are written back.
        const FOLLOWING_DATA following = dm->UserData().FOLLOWING, side = dm->UserData().SIDE_FOLLOWING;
        // The order of the test matters: after a transfer error SetUserData is not called at all,
        // so the local record stays as it was.
        if (!error.empty() || !dm->SetUserData(text)) {
            Log::Warning("NetworkManager::ReloadUserData", "the record could not be reloaded: " + error);
            return;
        }
        dm->MutableUserData().FOLLOWING = following;
        dm->MutableUserData().SIDE_FOLLOWING = side;
        GameManager* gm = GameManager::Instance();
        // The screens are told only after the reading place is back, so what they redraw from is
        // the finished record.
        gm->NotifyTypeName("UITopbar", EnumValue("kNOTIFY", "UpdateKey", 1));
        gm->NotifyTypeName("UITopbar", EnumValue("kNOTIFY", "UpdateClover", 0));
        gm->NotifyTypeName("UIMail", EnumValue("kNOTIFY", "Refresh", 0));
    });
    packet->SetPath(m_sBaseURL + "/reqGetAll");
    AddAuthorization(*packet);
    packet->AddParameter("UUID", uuid);
    packet->AddParameter("COUNTRY", kCountry);
    packet->AddParameter("LOCAL_DT", std::to_string(GetCurrentUTCTime()));
    DownloadManager::Instance()->AddPacket(std::move(packet));
}

// For patches that do not depend on counts another request may change: the JSON is fixed at the
// time of the call and sent as it is.
void NetworkManager::ReqUpdateUserData(const Json& json, Callback callback, bool overwrite) {
    ReqUpdateUserData([json] { return json; }, std::move(callback), overwrite);
}

// The callback runs only after an answer the server accepted; on a failed transfer or a refusal
// the player sees a popup and the callback is skipped. With overwrite false the answer is checked
// but not merged, so the caller has to bring the local record up to date itself, as SavePlayTime
// does.
void NetworkManager::ReqUpdateUserData(PacketBuilder build, Callback callback, bool overwrite) {
    auto packet = std::make_unique<DownloadTextPacket>([callback, overwrite](const std::string& error, const std::string& text) {
        NetworkManager* nm = NetworkManager::Instance();
        // A page or a cut answer (a portal, a proxy) is no answer of ours: as a failed transfer,
        // not as an update the server took.
        Json answer = error.empty() ? Json::parse(text, nullptr, false) : Json();
        if (!error.empty() || !answer.is_object()) {
            Log::Warning("NetworkManager::ReqUpdateUserData", error.empty() ? "the answer is not a JSON object" : error);
            nm->ShowErrorPopup(40005, nullptr);
            return;
        }
        // The check for a JSON object has to come before this, because ErrorOf also returns 0 for
        // text it cannot parse.
        if (int code = ErrorOf(text); code != Constants::kERROR_NONE) {
            nm->HandleRefusal(code);
            return;
        }
        // Merging comes before the callback, because callbacks such as the one in ReqBadEnding
        // read the raised counters from the local record.
        if (overwrite) nm->ResUpdateUserData(text);
        if (callback) callback();
    });
    packet->SetPath(m_sBaseURL + "/reqUpdateUserData");
    AddAuthorization(*packet);
    packet->AddParameter("UUID", FirebaseManager::Instance()->GetUUID());
    // Counts are absolute: taken from the record as the answers before this one left it, so
    // a request queued behind another does not send a count the other has changed.
    packet->SetBeforeSend([build = std::move(build)](DownloadTextPacket& p) {
        // DT is read at the same moment as the patch is built, so both describe the same state of
        // the record. The builder runs long after the calling method has returned, so whatever it
        // captures must be held by value.
        p.AddParameter("DT", std::to_string(DataManager::Instance()->UserData().DT));
        p.AddParameter("PACKET", build().dump());
    });
    DownloadManager::Instance()->AddPacket(std::move(packet));
}

// Merges an answer into the local record. Sections with a parser of their own are taken out of j
// first, and what is left is read onto the record in one go at the end; a new section that needs
// special handling has to be taken out before that final read.
void NetworkManager::ResUpdateUserData(const std::string& _result) {
    Json j = Json::parse(_result, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("NetworkManager::ResUpdateUserData", "the answer is not a JSON object");
        return;
    }
    DataManager* dm = DataManager::Instance();
    USER_DATA& u = dm->MutableUserData();
    auto item = JsonTakeOut(j, "ITEM");
    auto consume = JsonTakeOut(j, "CONSUME_ITEM");
    auto synthesis = JsonTakeOut(j, "SYNTHESIS");
    auto side = JsonTakeOut(j, "SIDE_STORY");
    auto mail = JsonTakeOut(j, "MAIL");
    auto twitter = JsonTakeOut(j, "TWITTER_SHARED");
    auto facebook = JsonTakeOut(j, "FACEBOOK_SHARED");
    auto cross = JsonTakeOut(j, "CROSS_PROMOTION");
    // Taken out and dropped, so that the final read does not see it.
    JsonTakeOut(j, "PURCHASE");
    // The three nested parsers run only when their section is in the answer, so an answer without
    // FOLLOWING leaves the reading place untouched.
    if (auto f = JsonTakeOut(j, "FOLLOWING")) DataManager::ParseToFollowing(u.FOLLOWING, &*f);
    if (auto f = JsonTakeOut(j, "SIDE_FOLLOWING")) DataManager::ParseToFollowing(u.SIDE_FOLLOWING, &*f);
    if (auto r = JsonTakeOut(j, "ROUND")) dm->ParseToRound(&*r);
    DataManager::ParseToItem(u.ITEM, JsonPtr(item));
    DataManager::ParseToItem(u.CONSUME_ITEM, JsonPtr(consume));
    dm->ParseToMail(JsonPtr(mail));
    DataManager::ParseToIntValue(u.SIDE_STORY, JsonPtr(side));
    dm->ParseToSynthesis(JsonPtr(synthesis));
    DataManager::ParseToIntValue(u.TWITTER_SHARED, JsonPtr(twitter));
    DataManager::ParseToIntValue(u.FACEBOOK_SHARED, JsonPtr(facebook));
    if (cross && GetHooks().addCrossPromotionRewarded) GetHooks().addCrossPromotionRewarded(&*cross);
    nm_json::ReadJson(j, u);
    GameManager::Instance()->NotifyTypeName("UITopbar", EnumValue("kNOTIFY", "UpdateKey", 1));
    GameManager::Instance()->NotifyTypeName("UITopbar", EnumValue("kNOTIFY", "UpdateClover", 0));
    // Has to follow the merge, since it reads the consumed total that CONSUME_ITEM may just have
    // changed.
    ReportKeyAchievements();
}

// The steps add up: a total of 160 reports the ones for 30, 70 and 150. This happens again after
// each merged answer, so the hook must cope with repeated reports.
void NetworkManager::ReportKeyAchievements() {
    auto& report = GetHooks().reportAchievement;
    if (!report) return;
    int k = DataManager::Instance()->GetConsumeItemCount(Constants::kITEM_KEY);
    if (k >= 30) report(kACHIEVEMENT::TheKeyToOpeningTheTruth_1);
    if (k >= 70) report(kACHIEVEMENT::TheKeyToOpeningTheTruth_2);
    if (k >= 150) report(kACHIEVEMENT::TheKeyToOpeningTheTruth_3);
    if (k >= 300) report(kACHIEVEMENT::TheKeyToOpeningTheTruth_4);
    if (k >= 700) report(kACHIEVEMENT::TheKeyToOpeningTheTruth_5);
}

// ---- updates ----

double NetworkManager::TakePlayTime(std::shared_ptr<double> sent) {
    // The counter is only read here, not reduced. It is reduced once the server has accepted the
    // value, so a failed request loses no time. With 100 seconds in the round and 12.7 in the
    // session, sent becomes 12.7 and the result is 112.7.
    double session = GameManager::Instance()->GetPlayTime();
    *sent = session;
    return static_cast<double>(DataManager::Instance()->UserData().ROUND.PlayTime) + session;
}

// Continuing with sent 12.7 and total 112.7: the fraction is 0.7, so the counter drops by 12.0.
// The 0.7 stays in it, together with the time that passed while the request was under way.
void NetworkManager::ForgetSavedPlayTime(double sent, double total) {
    // The record keeps whole seconds; the fraction stays in the counter for the next save.
    GameManager::Instance()->ReducePlayTime(sent - (total - std::floor(total)));
}

void NetworkManager::SavePlayTime() {
    // The stored login type and a remembered account are there before the start-up's sign-in
    // has fetched the record: without the record there is no play time to add to, nor a token.
    if (DataManager::Instance()->ConfigData().LOGIN_TYPE == kLOGIN_TYPE::None) return;
    if (!DataManager::Instance()->HasUserData() || FirebaseManager::Instance()->GetUUID().empty()) return;
    // The builder fills these two values when the packet is sent and the completion reads them
    // when the answer arrives. Shared pointers keep them alive between the two and give both the
    // same numbers.
    auto sent = std::make_shared<double>(0);
    auto total = std::make_shared<double>(0);
    ReqUpdateUserData([sent, total] {
        *total = TakePlayTime(sent);
        Json p;
        p["ROUND"]["PlayTime"] = *total;
        return p;
    }, [sent, total] {
        // The round now holds the session so far; the counter goes on from what was not sent.
        User().ROUND.PlayTime = static_cast<int64_t>(std::floor(*total));
        ForgetSavedPlayTime(*sent, *total);
    }, false);
}

void NetworkManager::ReqInputNickName(const std::string& _nickName, bool _firstInput, Callback _callback) {
    ReqUpdateUserData([_nickName, _firstInput] {
        Json p;
        p["NICK"] = _nickName;
        // The first name is free and sends no ITEM; a later change costs the configured number of
        // keys.
        if (!_firstInput)
            ConvertToConsumeItem(p, CreateJson(Constants::kITEM_KEY, Count(Constants::kITEM_KEY) -
                                                                           DataManager::Instance()->GetValue(Constants::kIVALUE_EXCHANGE_NICK_PRICE)));
        return p;
    }, std::move(_callback), true);
}

// The choice itself is stored as an item with count 1 and travels in the same patch as its price,
// so both are accepted or refused together.
void NetworkManager::ReqBuySelect(int _selectIndex, int _useItemCode, int _useItemQty, Callback _callback) {
    ReqUpdateUserData([_selectIndex, _useItemCode, _useItemQty] {
        Json p = Json::object();
        Json items = CreateJson(_selectIndex, 1);
        // Code 0 means there is nothing to pay. Otherwise 50 held and a price of 5 send 45, and
        // ConvertToConsumeItem adds the 5 to the consumed totals.
        if (_useItemCode != 0) items[std::to_string(_useItemCode)] = Count(_useItemCode) - _useItemQty;
        ConvertToConsumeItem(p, items);
        return p;
    }, std::move(_callback), true);
}

void NetworkManager::ReqSaveStoryData(const FOLLOWING_DATA& _data, Callback _callback) {
    constexpr int kSideStory = 5;
    // Without a storyType hook the progress is saved as the main story's. The constant has to
    // match the number the hook returns for a side story.
    bool side = GetHooks().storyType && GetHooks().storyType() == kSideStory;
    Json f;
    f["INDEX"] = _data.INDEX;
    f["TYPE"] = _data.TYPE;
    f["SCRIPT_INDEX"] = _data.SCRIPT_INDEX;
    f["BAD_INDEX"] = _data.BAD_INDEX;
    f["BAD_SCRIPT_INDEX"] = _data.BAD_SCRIPT_INDEX;
    f["NEXT_DIR_INDEX"] = _data.NEXT_DIR_INDEX;
    int64_t now = GetCurrentUTCTime();
    // A list without entries is left out of the patch instead of being sent as an empty object.
    // The three maps share one stamp.
    if (auto m = IndexMap({&_data.SELECT}, now)) f["SELECT"] = *m;
    if (auto m = IndexMap({&_data.CUT_SCENE}, now)) f["CUT_SCENE"] = *m;
    if (auto m = IndexMap({&_data.COMPLETE_STORY}, now)) f["COMPLETE_STORY"] = *m;
    Json p;
    p[side ? "SIDE_FOLLOWING" : "FOLLOWING"] = f;
    ReqUpdateUserData(p, std::move(_callback), true);
}

void NetworkManager::ReqFinishStory(int _nextScenNumber, Callback _callback) {
    const FOLLOWING_DATA& f = DataManager::Instance()->UserData().FOLLOWING;
    int64_t now = GetCurrentUTCTime();
    Json round;
    round["MAIN_INDEX"] = _nextScenNumber;
    // Unlike the two lists below, this one is sent even when empty.
    round["COMPLETE_STORY"] = IndexMap({&f.COMPLETE_STORY}, now).value_or(Json::object());
    if (auto m = IndexMap({&f.SELECT}, now)) round["SELECT"] = *m;
    if (auto m = IndexMap({&f.CUT_SCENE}, now)) round["CUT_SCENE"] = *m;
    Json p;
    // A null asks for the section to be cleared, the same way ReqDeleteMail removes mails. The
    // lists it held move into ROUND in the same request, so nothing read in the episode is lost
    // with it.
    p["FOLLOWING"] = nullptr;
    p["ROUND"] = round;
    ReqUpdateUserData(p, std::move(_callback), true);
}

void NetworkManager::ReqResetMainStory(int _type, Callback _callback) {
    constexpr int kHidden = 91, kHappy = 92, kNormal = 93;
    // The session so far belongs to the round that closes, not to the next one.
    auto sent = std::make_shared<double>(0);
    // Built at send time because it reads the round, the episode and the counters, which an answer
    // to an earlier request may still change.
    ReqUpdateUserData([_type, sent] {
        const USER_DATA& u = DataManager::Instance()->UserData();
        int64_t now = NetworkManager::Instance()->GetCurrentUTCTime();
        Json s;
        s["COMPLETE_COUNT"] = u.SYNTHESIS.COMPLETE_COUNT + 1;
        if (!u.ROUND.COMPLETE_STORY.empty())
            if (auto m = IndexMap({&u.ROUND.COMPLETE_STORY, &u.FOLLOWING.COMPLETE_STORY}, now)) s["COMPLETE_STORY"] = *m;
        // The finished round and the episode still open are joined, since both are cleared by this
        // patch. An index found in both becomes one key.
        if (auto m = IndexMap({&u.ROUND.CUT_SCENE, &u.FOLLOWING.CUT_SCENE}, now)) s["CUT_SCENE"] = *m;
        if (auto m = IndexMap({&u.ROUND.SELECT, &u.FOLLOWING.SELECT}, now)) s["SELECT"] = *m;
        Json p;
        p["SYNTHESIS"] = s;
        p["FOLLOWING"] = nullptr;
        p["ROUND"] = nullptr;
        if (_type == kNormal) p["COMPLETE_NORMAL_ENDING_COUNT"] = u.COMPLETE_NORMAL_ENDING_COUNT + 1;
        // Called mainly to fill sent for the completion; the total itself goes to the log hook and
        // is not part of the patch.
        const double played = TakePlayTime(sent);
        if (GetHooks().logInfoPlay) GetHooks().logInfoPlay(static_cast<int64_t>(played), u.ROUND.ConsumeClover, u.ROUND.ConsumeKey);
        return p;
    }, [_type, _callback, sent] {
        // The whole session is taken off, fraction included, because the next round begins at
        // zero. ForgetSavedPlayTime would carry the fraction over into it.
        GameManager::Instance()->ReducePlayTime(*sent);
        auto& report = GetHooks().reportAchievement;
        if (report) {
            if (_type == kHidden) report(kACHIEVEMENT::PerfectResult);
            else if (_type == kHappy) report(kACHIEVEMENT::CorrectResult);
            else if (_type == kNormal) {
                // The answer is already merged, so n includes the ending just finished. The tests
                // for 4 and 2 match exactly and go first; only at other values, such as 3 or 5, is
                // the count of completed normal endings looked at.
                int n = DataManager::Instance()->UserData().COMPLETE_NORMAL_ENDING_COUNT;
                if (n == 4) report(kACHIEVEMENT::RightChoice_2);
                else if (n == 2) report(kACHIEVEMENT::RightChoice_1);
                else if (DataManager::Instance()->GetCompleteEndingCount(DataManager::kTYPE_NORMAL_ENDING) >= 5) report(kACHIEVEMENT::RightChoice_3);
            }
        }
        if (_callback) _callback();
    }, true);
}

void NetworkManager::ReqFinishSideStory(int _index, Callback _callback) {
    Json p;
    p["SIDE_FOLLOWING"] = nullptr;
    // Created as an object up front, so that index 0, which AddJson skips, still sends an object
    // and not null.
    p["ROUND"]["COMPLETE_STORY"] = Json::object();
    AddJson(p["ROUND"]["COMPLETE_STORY"], _index, GetCurrentUTCTime());
    ReqUpdateUserData(p, [_callback] {
        if (auto& report = GetHooks().reportAchievement) {
            // Counts the story just finished, since the answer was merged first. The steps add up:
            // 4 stories report the first two.
            int s = DataManager::Instance()->GetCompleteEndingCount(DataManager::kTYPE_SIDE_STORY);
            if (s >= 1) report(kACHIEVEMENT::HiddenStory_1);
            if (s >= 3) report(kACHIEVEMENT::HiddenStory_2);
            if (s >= 6) report(kACHIEVEMENT::HiddenStory_3);
            if (s >= 9) report(kACHIEVEMENT::HiddenStory_4);
        }
        if (_callback) _callback();
    }, true);
}

void NetworkManager::ReqBadEnding(int _badIndex, Callback _callback, std::vector<int> _dropSelects) {
    // Taken at the call, not in the builder, so the stamp tells when the ending was reached even
    // if the request waits in the queue.
    int64_t now = GetCurrentUTCTime();
    ReqUpdateUserData([_badIndex, _dropSelects, now] {
        Json p;
        p["ROUND"]["COMPLETE_STORY"] = Json::object();
        AddJson(p["ROUND"]["COMPLETE_STORY"], _badIndex, now);
        // Only the bad-ending position is set back to 0. Sending null for the whole section, as
        // ReqFinishStory does, would drop the reader's place in the main story too.
        p["FOLLOWING"] = {{"BAD_INDEX", 0}, {"BAD_SCRIPT_INDEX", 0}};
        // A null under SELECT removes that one choice. With no index to drop, SELECT is not
        // mentioned and the choices stay.
        for (int index : _dropSelects)
            if (index != 0) p["FOLLOWING"]["SELECT"][std::to_string(index)] = nullptr;
        p["COMPLETE_BAD_ENDING_COUNT"] = DataManager::Instance()->UserData().COMPLETE_BAD_ENDING_COUNT + 1;
        return p;
    }, [_callback] {
        if (auto& report = GetHooks().reportAchievement) {
            // Already includes this ending. At exactly 3, 6 or 9 one report is made and the other
            // checks wait for the next bad ending; at 7, for example, both checks in the last
            // branch run.
            int b = DataManager::Instance()->UserData().COMPLETE_BAD_ENDING_COUNT;
            if (b == 3) report(kACHIEVEMENT::WrongChoice_1);
            else if (b == 6) report(kACHIEVEMENT::WrongChoice_2);
            else if (b == 9) report(kACHIEVEMENT::WrongChoice_3);
            else {
                int done = DataManager::Instance()->GetCompleteEndingCount(DataManager::kTYPE_BAD_ENDING);
                if (done >= 5) report(kACHIEVEMENT::WrongChoice_4);
                int exist = GetHooks().badEndingCount ? GetHooks().badEndingCount() : 0;
                // Without the hook exist is 0, and done >= 0 would hold for everyone, so the total
                // must be known before it is compared.
                if (exist > 0 && done >= exist) report(kACHIEVEMENT::WrongChoice_5);
            }
        }
        if (_callback) _callback();
    }, true);
}

void NetworkManager::ReqStartInvestigation(const INVESTIGATION_REWARD_DATA& _data, Callback _callback) {
    int64_t now = GetCurrentUTCTime();
    // Copied out because the builder runs later, when the object behind _data may no longer exist.
    const int code = _data.REWARD.INDEX, qty = _data.REWARD.QTY;
    ReqUpdateUserData([now, code, qty] {
        Json p;
        p["INVESTIGATION_QTY"] = DataManager::Instance()->UserData().INVESTIGATION_QTY + 1;
        // Starts the countdown that GetInvestigationRemainTime reads. The stamp goes out as text,
        // unlike the numeric stamps of the mails.
        p["INVESTIGATION_DT"] = std::to_string(now);
        ConvertToConsumeItem(p, CreateJson(code, Count(code) + qty));
        return p;
    }, [_callback] {
        GameManager::Instance()->NotifyTypeName("UITopbar", EnumValue("kNOTIFY", "UpdateClover", 0));
        if (_callback) _callback();
    }, true);
}

void NetworkManager::ReqBuySideStory(int _index, int _price, Callback _callback) {
    int64_t now = GetCurrentUTCTime();
    // The unlock and its price are sent in one patch, so the story cannot be opened without the
    // keys being taken off.
    ReqUpdateUserData([_index, _price, now] {
        Json p;
        p["SIDE_STORY"] = Json::object();
        AddJson(p["SIDE_STORY"], _index, now);
        ConvertToConsumeItem(p, CreateJson(Constants::kITEM_KEY, Count(Constants::kITEM_KEY) - _price));
        return p;
    }, std::move(_callback), true);
}

void NetworkManager::ReqSharedReward(bool _twitter, int _index, int _itemCode, int _qty, Callback _callback) {
    int64_t now = GetCurrentUTCTime();
    ReqUpdateUserData([_twitter, _index, _itemCode, _qty, now] {
        Json p;
        const char* key = _twitter ? "TWITTER_SHARED" : "FACEBOOK_SHARED";
        p[key] = Json::object();
        AddJson(p[key], _index, now);
        // The count only grows, so no CONSUME_ITEM or ROUND is added.
        ConvertToConsumeItem(p, CreateJson(_itemCode, Count(_itemCode) + _qty));
        return p;
    }, std::move(_callback), true);
}

void NetworkManager::ReqOfferwallReward(int _itemCode, int _qty) { ReqLinkReward(_itemCode, _qty, nullptr); }

void NetworkManager::ReqLinkReward(int _itemCode, int _qty, Callback _callback) {
    ReqUpdateUserData([_itemCode, _qty] {
        Json p = Json::object();
        ConvertToConsumeItem(p, CreateJson(_itemCode, Count(_itemCode) + _qty));
        return p;
    }, std::move(_callback), true);
}

void NetworkManager::ReqImageSelectTutorial() {
    const USER_DATA& u = DataManager::Instance()->UserData();
    // The reward is given once: a TUTORIAL other than 0 means this step is done, and the patch
    // raises it together with the clover.
    if (u.TUTORIAL != 0) return;
    ReqUpdateUserData([] {
        Json p;
        p["TUTORIAL"] = DataManager::Instance()->UserData().TUTORIAL + 1;
        ConvertToConsumeItem(p, CreateJson(Constants::kITEM_CLOVER, Count(Constants::kITEM_CLOVER) +
                                                                        DataManager::Instance()->GetValue(Constants::kIVALUE_TUTORIAL_IMAGE_SELECT_REWARD)));
        return p;
    }, [] {
        if (UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>()) {
            popup->UpdateUI(51021, true);
            popup->UpdateConfirmButton(Constants::kTEXT_CONFIRM, false, nullptr);
        }
    }, true);
}

void NetworkManager::ReqCrossPromotionReward(const std::string& _escapedScheme, const std::string& _scheme, int _itemCode, int _itemQty,
                                             Callback callback) {
    int64_t now = GetCurrentUTCTime();
    ReqUpdateUserData([_escapedScheme, _itemCode, _itemQty, now] {
        Json p;
        // The inner braces hold a text and a value, which the JSON library reads as one key with
        // its value, so this is an object and not a nested array.
        p["CROSS_PROMOTION"] = {{_escapedScheme, now}};
        ConvertToConsumeItem(p, CreateJson(_itemCode, Count(_itemCode) + _itemQty));
        return p;
    }, [_escapedScheme, callback] {
        // The rewarded list holds escaped names, as the server's keys are.
        Json one = {{_escapedScheme, 0}};
        // If the answer itself carries CROSS_PROMOTION, ResUpdateUserData has already called this
        // hook, so it may get the same name twice.
        if (GetHooks().addCrossPromotionRewarded) GetHooks().addCrossPromotionRewarded(&one);
        if (callback) callback();
    }, true);
}

void NetworkManager::ReqReview(Callback _callback) {
    Json p;
    p["Review"] = 1;
    ReqUpdateUserData(p, std::move(_callback), true);
}

// A Default mail has to pass two tests, its countdown in days and its window from STDT to EDDT;
// for other types the window alone decides.
bool NetworkManager::IsMailAlive(const MAIL_DATA& m, int64_t now) const {
    bool timeLeft = m.TYPE != kMAIL_TYPE::Default || GetMailRemainTime(m) > 0;
    return timeLeft && UtilManager::Instance()->IsValidTime(m.STDT, now, m.EDDT);
}

// An STDT of 0 means the mail has no start time, so it is never pending.
bool NetworkManager::IsMailPending(const MAIL_DATA& m) const { return m.STDT != 0 && GetCurrentUTCTime() < m.STDT; }

// Removes the mails that have run out. Not being alive is not enough for that: one still waiting
// for its start must be kept, hence the extra test for pending mails.
void NetworkManager::ReqClearMail(Callback _callback) {
    int64_t now = GetCurrentUTCTime();
    Json mail = Json::object();
    for (const auto& m : DataManager::Instance()->UserData().MAIL)
        if (!IsMailPending(m) && !IsMailAlive(m, now)) mail[std::to_string(m.MAIL_ID)] = nullptr;
    // With nothing to remove, no request is made and the callback runs before this method returns,
    // so the caller must be ready for that.
    if (mail.empty()) {
        if (_callback) _callback();
        return;
    }
    Json p;
    p["MAIL"] = mail;
    ReqUpdateUserData(p, std::move(_callback), true);
}

void NetworkManager::ReqOpenMail(const MAIL_DATA& _data, Callback _callback) {
    // A mail that has not started cannot be opened yet, nor is it gone.
    if (IsMailPending(_data)) return;
    int64_t now = GetCurrentUTCTime();
    Json p;
    std::string id = std::to_string(_data.MAIL_ID);
    if (IsMailAlive(_data, now)) {
        // A mail opened before keeps its first stamp: no request is sent and the callback runs at
        // once.
        if (_data.OPEN_DT != 0) {
            if (_callback) _callback();
            return;
        }
        p["MAIL"][id]["OPEN_DT"] = now;
        ReqUpdateUserData(p, std::move(_callback), true);
        return;
    }
    // The mail ran out while it was still listed. It is removed and the player gets a toast, but
    // the callback is not run, because there is nothing to open.
    p["MAIL"][id] = nullptr;
    ReqUpdateUserData(p, [] {
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(51033, 0, false);
        GameManager::Instance()->NotifyTypeName("UIMail", EnumValue("kNOTIFY", "Refresh", 0));
    }, true);
}

void NetworkManager::ReqObtainMail(const std::vector<MAIL_DATA>& _mails, const std::map<int, int>& _reward, Callback _callback) {
    int64_t now = GetCurrentUTCTime();
    Json p;
    p["MAIL"] = Json::object();
    for (const auto& m : _mails) {
        Json entry;
        entry["OBTAIN_DT"] = now;
        // A mail collected without being opened is marked as opened at the same moment; an earlier
        // opening stamp is left alone.
        if (m.OPEN_DT == 0) entry["OPEN_DT"] = now;
        p["MAIL"][std::to_string(m.MAIL_ID)] = entry;
    }
    // The mail entries are fixed at the call, but the counts are added at send time. The lambda is
    // mutable because it writes them into its own copy of p.
    ReqUpdateUserData([p, _reward]() mutable {
        Json items = Json::object();
        // The map holds one total per item code. Two mails with the same item must be summed by
        // the caller, so that one absolute count covers both.
        for (const auto& [code, qty] : _reward) items[std::to_string(code)] = Count(code) + qty;
        ConvertToConsumeItem(p, items);
        return p;
    }, std::move(_callback), true);
}

void NetworkManager::ReqDeleteMail(const std::vector<MAIL_DATA>& _mails, Callback _callback) {
    Json p;
    p["MAIL"] = Json::object();
    for (const auto& m : _mails) p["MAIL"][std::to_string(m.MAIL_ID)] = nullptr;
    ReqUpdateUserData(p, std::move(_callback), true);
}

// ---- sign-in, sign-out, server record ----

void NetworkManager::SignIn(kLOGIN_TYPE _type) {
    // Kept for SignedInLoginType, which needs to know the chosen button once the record has
    // arrived.
    m_LoginType = _type;
    auto done = [](FirebaseManager::kAUTH_STATE s) { NetworkManager::Instance()->ReqGetAll(static_cast<int>(s)); };
    FirebaseManager* fm = FirebaseManager::Instance();
    switch (_type) {
        case kLOGIN_TYPE::Guest: fm->SignInGuest(done); break;
        case kLOGIN_TYPE::Google: fm->SignInWithGoogle(done); break;
        case kLOGIN_TYPE::Facebook: fm->SignInWithFacebook(done); break;
        case kLOGIN_TYPE::Twitter: fm->SignInWithTwitter(done); break;
        case kLOGIN_TYPE::GameCenter: fm->SignInWithGameCenter(done); break;
        default: break;
    }
}

kLOGIN_TYPE NetworkManager::SignedInLoginType() const {
    // Every flow may have reused the remembered account: the account's own identities decide,
    // so a guest signed in through the Google button stays a guest (and keeps its transfer entry).
    auto providers = FirebaseManager::Instance()->GetProviders();
    // Without a list of identities the chosen button is all there is to go by. An empty list is
    // different: it marks a guest.
    if (!providers) return m_LoginType;
    auto has = [&](const char* p) { return std::find(providers->begin(), providers->end(), p) != providers->end(); };
    // The chosen provider wins if the account is linked to it: one with Google and Twitter, opened
    // through Twitter, stays Twitter. Opened through the guest button, the same account falls to
    // the fixed order below and becomes Google.
    switch (m_LoginType) {
        case kLOGIN_TYPE::Google: if (has("google")) return m_LoginType; break;
        case kLOGIN_TYPE::Facebook: if (has("facebook")) return m_LoginType; break;
        case kLOGIN_TYPE::Twitter: if (has("twitter")) return m_LoginType; break;
        default: break;
    }
    if (providers->empty()) return kLOGIN_TYPE::Guest;
    if (has("google")) return kLOGIN_TYPE::Google;
    if (has("facebook")) return kLOGIN_TYPE::Facebook;
    if (has("twitter")) return kLOGIN_TYPE::Twitter;
    return m_LoginType;
}

// Comes after each sign-in attempt with its outcome. Anything but success only tells the title
// screen, with an extra popup for CallGameCenter, and sends no request.
void NetworkManager::ReqGetAll(int state) {
    using S = FirebaseManager::kAUTH_STATE;
    GameManager* gm = GameManager::Instance();
    switch (static_cast<S>(state)) {
        case S::Failure: gm->NotifyTypeName("UITitle", EnumValue("kNOTIFY", "SignInFailure", 1)); return;
        case S::Cancel: gm->NotifyTypeName("UITitle", EnumValue("kNOTIFY", "SignOut", 2)); return;
        case S::CallGameCenter:
            gm->NotifyTypeName("UITitle", EnumValue("kNOTIFY", "SignOut", 2));
            ShowErrorPopup(40064, nullptr);
            return;
        case S::AccountLost: gm->NotifyTypeName("UITitle", EnumValue("kNOTIFY", "AccountLost", 5)); return;
        case S::Success: break;
    }
    std::string uuid = FirebaseManager::Instance()->GetUUID();
    if (uuid.empty()) return;
    auto packet = std::make_unique<DownloadTextPacket>([](const std::string& error, const std::string& text) {
        GameManager* gm = GameManager::Instance();
        // A body that is no user record counts as a failed sign-in rather than an empty player.
        if (!error.empty() || !DataManager::Instance()->SetUserData(text)) {
            gm->NotifyTypeName("UITitle", EnumValue("kNOTIFY", "SignInFailure", 1));
            return;
        }
        // Set only after the record was accepted, so a failed fetch leaves the earlier setting as
        // it was.
        DataManager::Instance()->SetAutoLogin(NetworkManager::Instance()->SignedInLoginType());
        // The record's stamp is the server's clock at this answer: the clock starts over from it.
        if (int64_t dt = DataManager::Instance()->UserData().DT; dt > 0) {
            // These two belong together: GetCurrentUTCTime adds the tick to the server time, so a
            // tick left at 600 seconds would put the clock ten minutes ahead.
            DataManager::Instance()->SetServerTime(dt);
            gm->ClearTick();
        }
        // Time counted before this point does not belong to the round just loaded and would
        // otherwise be added to it by the next save.
        gm->ClearPlayTime();
        gm->NotifyTypeName("UITitle", EnumValue("kNOTIFY", "SignInSuccess", 0));
    });
    packet->SetPath(m_sBaseURL + "/reqGetAll");
    NetworkManager::Instance()->AddAuthorization(*packet);
    packet->AddParameter("UUID", uuid);
    packet->AddParameter("COUNTRY", kCountry);
    packet->AddParameter("LOCAL_DT", std::to_string(GetCurrentUTCTime()));
    DownloadManager::Instance()->AddPacket(std::move(packet));
}

// Sends neither a UUID nor a token, so it can run before anyone has signed in.
void NetworkManager::ReqGetServerData(Callback _successCallback, Callback _failurCallback) {
    auto packet = std::make_unique<DownloadTextPacket>([_successCallback, _failurCallback](const std::string& error, const std::string& text) {
        // An answer that is no server record is treated like a transport failure.
        if (!error.empty() || !DataManager::Instance()->SetServerData(text)) {
            if (_failurCallback) _failurCallback();
            return;
        }
        // The record just stored brings a new DT, so the tick must start from zero again to keep
        // GetCurrentUTCTime right.
        GameManager::Instance()->ClearTick();
        if (_successCallback) _successCallback();
    });
    packet->SetPath(m_sBaseURL + "/reqGetServerData");
    DownloadManager::Instance()->AddPacket(std::move(packet));
}

void NetworkManager::SignOut() {
    DataManager* dm = DataManager::Instance();
    kLOGIN_TYPE stored = dm->ConfigData().LOGIN_TYPE;
    // With no stored login there is nothing to end, so calling this twice does no harm.
    if (stored == kLOGIN_TYPE::None) return;
    // Has to come before the account is signed out below, because the request takes its UUID and
    // token when it is queued. After a refusal the save is skipped.
    if (dm->UserData().ErrorCode == 0) SavePlayTime();
    Hooks& h = GetHooks();
    // Only these three have a provider session of their own to close. The type was read into
    // stored at the top, before the setting is reset to None.
    if ((stored == kLOGIN_TYPE::Google || stored == kLOGIN_TYPE::Twitter || stored == kLOGIN_TYPE::Facebook) && h.providerSignOut)
        h.providerSignOut(stored);
    if (h.hideBanner) h.hideBanner();
    FirebaseManager::Instance()->SignOut();
    dm->SetAutoLogin(kLOGIN_TYPE::None);
    if (h.setAchievementLogin) h.setAchievementLogin(false);
    if (h.destroyStoryDirector) h.destroyStoryDirector();
    // The screens are set up again in the function handed to Clear, and the title is pushed before
    // it is notified, so that there is a screen to receive the message.
    GameManager::Instance()->Clear([] {
        GameManager* gm = GameManager::Instance();
        gm->PushTypeName("UINetworkProgress", Constants::kPREFAB_UI_NETWORK_PROGRESS);
        gm->PushTypeName("UIBasePopup", Constants::kPREFAB_UI_POPUP);
        gm->PushTypeName("UITitle", Constants::kPREFAB_UI_TITLE);
        gm->NotifyTypeName("UITitle", EnumValue("kNOTIFY", "SignOut", 2));
    });
}
