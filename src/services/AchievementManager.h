#pragma once
#include "core/Constants.h"
#include "core/SingletonObject.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct BasedAchieveData {
    std::string ACHIEVEMENT_ID;
    double PROGRESS = 0;  // percent
    bool COMPLETE = false;
};

// The 27 achievement keys mapped to the platform game service's ids. An achievement is
// reported complete at most once per run, and only while the player is signed in with a
// provider that has the game service.
class AchievementManager : public SingletonObject<AchievementManager> {
    NM_PLAIN_TYPE(AchievementManager)
public:
    // `keys`: the member names of kACHIEVEMENT in order; `achievementIds`: the AOS_ID of every
    // row of the achievement table in file order; paired by position.
    void Initialization(const std::vector<std::string>& keys, const std::vector<std::string>& achievementIds);
    bool IsInitialized() const { return !m_DicOfAchievementData.empty(); }
    void SetLogin(bool login) { m_IsLogin = login; }
    bool IsLogin() const { return m_IsLogin; }
    // `callback` is never invoked.
    void ReportProgress(kACHIEVEMENT key, std::function<void(bool)> callback = nullptr);
    void ShowAchievementUI();

    const BasedAchieveData* GetAchievementData(kACHIEVEMENT key) const;

private:
    void ReportProgress(const std::string& key, bool authenticated);
    void LoadAchievement(const std::vector<std::string>& keys, const std::vector<std::string>& achievementIds);

    std::map<std::string, BasedAchieveData> m_DicOfAchievementData;
    std::vector<std::pair<std::string, std::string>> m_DicOfAchievementId;  // key -> id, in key order
    std::set<std::string> m_SetOfReporting;
    bool m_IsLogin = false;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
