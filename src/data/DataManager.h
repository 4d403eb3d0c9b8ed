#pragma once
#include "core/SingletonObject.h"
#include "data/StoryQueries.h"
#include "data/records/CONFIG_DATA.h"
#include "data/records/TableRecords.h"
#include "data/records/USER_DATA.h"
#include "engine/meta/Json.h"
#include "shared/SERVER_DATA.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The in-memory user record, server record and value table, and every question the screens ask
// about progress. Progress changes only through the merges of the server's answers.
class DataManager : public SingletonObject<DataManager> {
    NM_PLAIN_TYPE(DataManager)
public:
    // Story types of the story director, as the ending count takes them.
    static constexpr int kTYPE_ANY = 0, kTYPE_SIDE_STORY = 5, kTYPE_HIDDEN_ENDING = 91, kTYPE_HAPPY_ENDING = 92,
                         kTYPE_NORMAL_ENDING = 93, kTYPE_BAD_ENDING = 94;

    const USER_DATA& UserData() const { return m_UserData; }
    USER_DATA& MutableUserData() { return m_UserData; }
    const SERVER_DATA& ServerData() const { return m_ServerData; }
    CONFIG_DATA ConfigData() const;
    void SetConfigData(const CONFIG_DATA& config);

    // Reads the value table "Scripts/VALUE" from the Scripts package.
    void Initialization();
    void SetValueTable(std::vector<VALUE_DATA> rows) { m_ListOfValueData = std::move(rows); }
    // Replaces the user record from a "reqGetAll" answer; false (record unchanged) when the
    // text is not a JSON object.
    bool SetUserData(const std::string& json);
    // True once a user record has come from the server in this run.
    bool HasUserData() const { return m_bHasUserData; }
    // Replaces the server record; false (record unchanged) when the text is not a JSON object
    // with PLATFORM_DATA.AOS.
    bool SetServerData(const std::string& json);
    // The server's clock as a later answer read it (ms since 1970); the current time counts on
    // from here.
    void SetServerTime(int64_t dt) { m_ServerData.DT = dt; }

    void ParseToRound(const Json* node);
    void ParseToSynthesis(const Json* node);
    static void ParseToFollowing(FOLLOWING_DATA& data, const Json* node);
    static void ParseToItem(std::vector<ITEM_DATA>& list, const Json* node);
    void ParseToMail(const Json* node);
    static void ParseToIntValue(std::vector<int>& list, const Json* node);

    int GetItemCount(int itemCode) const;
    int GetConsumeItemCount(int itemCode) const;
    // True when the player has `qty` of the item; otherwise false, and with showPopup the
    // shortage popup.
    bool HasItem(int itemCode, int qty, bool showPopup);
    bool HasRoundCutScene(int index) const;
    bool HasCutScene(int index) const;
    bool HasSynthesisCutScene(int index) const;
    bool HasRoundSelect(int index) const;
    bool HasSelect(int index) const;
    bool HasSynthesisSelect(int index) const;
    bool HasRoundCompleteStory(int index) const;
    bool HasCompleteStory(int index) const;
    bool HasSynthesisCompleteStory(int index) const;
    bool HasSideStory(int index) const;
    bool HasTwitterShared(int index) const;
    bool HasFacebookShared(int index) const;
    int GetSelectedImageCount() const;
    int GetCompleteEndingCount(int selectType) const;
    bool IsSpecialPackageBuyable(bool checkShop) const;
    bool IsReviewVersion() const;
    int GetValue(int index) const;
    void SetAutoLogin(kLOGIN_TYPE type);

    void SetStoryQueries(const StoryQueries* queries) { m_StoryQueries = queries; }
    // Deliveries per product id (decimal AOS_ID): the times each was delivered.
    const std::map<std::string, std::vector<int64_t>>& GetPurchaseDeliveries() const { return m_DicOfPurchase; }
    void AddPurchaseDelivery(const std::string& productId, int64_t time) { m_DicOfPurchase[productId].push_back(time); }
    // The promotion manager takes the rewarded list of every full load.
    static inline std::function<void(const Json* node)> s_OnCrossPromotion;

private:
    void ShowShortagePopup(int itemCode);
    USER_DATA m_UserData;
    bool m_bHasUserData = false;
    SERVER_DATA m_ServerData;
    std::vector<VALUE_DATA> m_ListOfValueData;
    std::map<std::string, std::vector<int64_t>> m_DicOfPurchase;
    const StoryQueries* m_StoryQueries = nullptr;
};
