#pragma once
#include "core/Constants.h"
#include "core/SingletonGameObject.h"
#include "data/records/TableRecords.h"
#include "engine/Event.h"
#include "engine/meta/Json.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The publisher's other apps ("Scripts/ADS") and which of them have already earned the player
// their reward. Rewarded apps are kept by escaped package name, the key the game server uses.
class CrossPromotionManager : public SingletonGameObject<CrossPromotionManager> {
    NM_TYPE(CrossPromotionManager)
public:
    // Reads the table (start-up: Scripts, "Scripts/ADS", ".json"); a missing or malformed table
    // leaves it empty.
    void Initialization(kBUNDLE _bundle, const std::string& _fileName, const std::string& _extension);
    void DisposeScheme() { m_List.clear(); }

    // The whole table, installed apps included (the quit popup).
    const std::vector<BASE_AD_DATA>& GetList() const { return m_List; }
    // Entries not yet rewarded whose app is not installed, in table order (the shop).
    std::vector<BASE_AD_DATA> GetAvailableList() const;
    // One entry drawn uniformly among those whose app is not installed; none when there is none.
    std::optional<BASE_AD_DATA> RandomNotInstalledData() const;

    bool HasReward(const std::string& _scheme) const;
    // A package name just rewarded (it is escaped here).
    void AddRewarded(const std::string& _scheme);
    // The server's CROSS_PROMOTION object: its keys, already escaped, join the rewarded list.
    void AddRewarded(const Json* _node);
    // At login: the rewarded list becomes the keys of CROSS_PROMOTION.
    void ParseToCrossPromotion(const Json* _node);
    void DisposeRewarded() { m_CompleteScheme.clear(); }
    const std::vector<std::string>& CompleteSchemes() const { return m_CompleteScheme; }

    // Form-style escaping ("+" for a space, "%XX" for the rest), then "+" as "%2B" and "." as
    // "%2E", so the result can be a key of the server's JSON database.
    static std::string EscapeURL(std::string_view _url);

    // Opens the store page and runs `_callback` once the application next regains focus.
    void OpenPromotion(const BASE_AD_DATA& _data, std::function<void()> _callback);
    // Sends the reward request for `_data` unless it was rewarded already or a request for it is
    // on its way; false when nothing was sent. `_callback` runs after the answer is merged.
    bool ReqReward(const BASE_AD_DATA& _data, std::function<void()> _callback);

    void OnDestroy() override;

private:
    static bool IsInstalled(const std::string& _scheme);
    void ReleaseFocus();

    std::vector<BASE_AD_DATA> m_List;
    std::vector<std::string> m_CompleteScheme;
    std::function<void()> m_RewardCallback;
    std::optional<Event<bool>::Id> m_FocusId;
    std::set<std::string> m_ListOfPending;
};
