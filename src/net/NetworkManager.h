#pragma once
#include "core/SingletonObject.h"
#include "data/records/Constants.h"
#include "data/records/FOLLOWING_DATA.h"
#include "data/records/MAIL_DATA.h"
#include "data/records/TableRecords.h"
#include "engine/meta/Json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The client side of the game server: sign-in and sign-out, the server record, and every
// progress update, each built from the local copy as absolute values and merged from the
// server's answer. A failed request shows a popup and never calls back.
class NetworkManager : public SingletonObject<NetworkManager> {
    NM_PLAIN_TYPE(NetworkManager)
public:
    using Callback = std::function<void()>;

    // What the layers above the protocol plug in: the story director, the promotion and
    // advertisement managers, the analytics and achievement clients, the social clients.
    struct Hooks {
        std::function<void(kACHIEVEMENT)> reportAchievement;
        std::function<void(bool login)> setAchievementLogin;
        std::function<void(int64_t time, int clover, int key)> logInfoPlay;
        std::function<int()> storyType;       // the story director's current story type
        std::function<int()> badEndingCount;  // different bad endings that exist
        std::function<void()> destroyStoryDirector;
        std::function<void(const Json* node)> addCrossPromotionRewarded;
        std::function<void()> hideBanner;
        std::function<void(kLOGIN_TYPE)> providerSignOut;  // Google, Twitter or Facebook
    };
    static Hooks& GetHooks();

    // The game server's base address (no trailing slash needed).
    void SetBaseURL(std::string url);
    const std::string& GetBaseURL() const { return m_sBaseURL; }
    // The content server's base address; content versions are under "/AOS/{v}/".
    void SetContentURL(std::string url);
    const std::string& GetContentURL() const { return m_sContentURL; }
    void Initialization();
    void SignIn(kLOGIN_TYPE _type);
    void SignOut();
    void ReqGetServerData(Callback _successCallback, Callback _failurCallback);
    void ShowErrorPopup(int textCode, Callback callback);

    int64_t GetCurrentUTCTime() const;
    double GetMailRemainTime(const MAIL_DATA& data) const;
    float GetInvestigationRemainTime() const;

    // Builds the PACKET when the queue sends it, from the record as earlier answers left it.
    using PacketBuilder = std::function<Json()>;
    void ReqUpdateUserData(const Json& json, Callback callback, bool overwrite);
    void ReqUpdateUserData(PacketBuilder build, Callback callback, bool overwrite);
    void ResUpdateUserData(const std::string& _result);

    void SavePlayTime();
    void ReqInputNickName(const std::string& _nickName, bool _firstInput, Callback _callback);
    void ReqBuySelect(int _selectIndex, int _useItemCode, int _useItemQty, Callback _callback);
    void ReqSaveStoryData(const FOLLOWING_DATA& _data, Callback _callback);
    // _nextScenNumber: the finished direction's NEXT_SCEN_NUMBER.
    void ReqFinishStory(int _nextScenNumber, Callback _callback);
    // _type: the finished ending's story type.
    void ReqResetMainStory(int _type, Callback _callback);
    void ReqFinishSideStory(int _index, Callback _callback);
    // _dropSelects: recorded answers the reader takes back (a retry goes back before the
    // fatal choice), removed from the story record on the server too.
    void ReqBadEnding(int _badIndex, Callback _callback, std::vector<int> _dropSelects = {});
    void ReqStartInvestigation(const INVESTIGATION_REWARD_DATA& _data, Callback _callback);
    void ReqBuySideStory(int _index, int _price, Callback _callback);
    void ReqSharedReward(bool _twitter, int _index, int _itemCode, int _qty, Callback _callback);
    void ReqOfferwallReward(int _itemCode, int _qty);
    void ReqLinkReward(int _itemCode, int _qty, Callback _callback);
    void ReqImageSelectTutorial();
    // _escapedScheme: the promotion's escaped scheme; the reward item and count.
    void ReqCrossPromotionReward(const std::string& _escapedScheme, const std::string& _scheme, int _itemCode, int _itemQty, Callback callback);
    void ReqReview(Callback _callback);
    void ReqClearMail(Callback _callback);
    void ReqOpenMail(const MAIL_DATA& _data, Callback _callback);
    void ReqObtainMail(const std::vector<MAIL_DATA>& _mails, const std::map<int, int>& _reward, Callback _callback);
    void ReqDeleteMail(const std::vector<MAIL_DATA>& _mails, Callback _callback);

    // Packet helpers. Index 0 is never written into a map.
    static Json CreateJson(int _index, int _value);
    static void AddJson(Json& _json, int _index, int64_t _value);
    Json CreateJson(const std::vector<int>& _list) const;
    // Adds "ITEM", and where items are spent "CONSUME_ITEM" and the round's spent totals.
    static void ConvertToConsumeItem(Json& root, const Json& itemJson);

    kLOGIN_TYPE GetLoginType() const { return m_LoginType; }
    // A mail whose start (STDT) is still ahead: kept out of sight, never cleared.
    bool IsMailPending(const MAIL_DATA& m) const;

    // The record again from "reqGetAll" (a new session stamp), taken whole; after a refusal,
    // so the local copy goes back to what the server holds.
    void ReloadUserData();

private:
    void ReqGetAll(int state);
    // The automatic-login type that matches the account actually signed in.
    kLOGIN_TYPE SignedInLoginType() const;
    // The game server accepts a request only with the signed-in account's ID token.
    void AddAuthorization(class DownloadTextPacket& packet) const;
    void HandleRefusal(int code);
    bool IsMailAlive(const MAIL_DATA& m, int64_t now) const;
    // The round's play time with the session counted so far (stored in `sent`), and what to
    // take off the session counter once such a total is saved.
    static double TakePlayTime(std::shared_ptr<double> sent);
    static void ForgetSavedPlayTime(double sent, double total);
    void ReportKeyAchievements();

    kLOGIN_TYPE m_LoginType = kLOGIN_TYPE::None;
    std::string m_sBaseURL;
    std::string m_sContentURL;
    uint64_t m_nFocusSubscription = 0;
};
