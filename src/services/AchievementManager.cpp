/*
 * Loads the state of the platform's achievements and reports them as complete. Initialization
 * pairs game keys with platform ids, LoadAchievement fills the state by key, and ReportProgress
 * sends just those keys that have a loaded, incomplete entry. Loading at start needs
 * SetLogin(true) before Initialization; otherwise ShowAchievementUI can load the state after a
 * sign-in of its own. Callbacks hold a weak pointer to m_Life, so late answers do not touch a
 * destroyed manager.
 */
#include "services/AchievementManager.h"

#include "engine/Log.h"
#include "platform/PlatformServices.h"

#include <algorithm>

void AchievementManager::Initialization(const std::vector<std::string>& keys, const std::vector<std::string>& achievementIds) {
    // Empty lists or lists of different length are refused before anything is stored, since the
    // pairing by position would otherwise break.
    if (keys.empty() || achievementIds.empty()) {
        Log::Error("AchievementManager::Initialization", "[ AchievementManager::Initialization ] params is null");
        return;
    }
    if (keys.size() != achievementIds.size()) {
        Log::Error("AchievementManager::Initialization", "[ AchievementManager::Initialization ] not same params length");
        return;
    }
    GoogleGameService* platform = PlatformServices::Google();
    // The pairs are stored and defined on the platform once; a later call, for example after a new
    // sign-in, goes straight to loading.
    if (m_DicOfAchievementId.empty()) {
        for (size_t i = 0; i < keys.size(); ++i) m_DicOfAchievementId.emplace_back(keys[i], achievementIds[i]);
        if (platform) platform->DefineAchievements(achievementIds);
    }
    if (!m_IsLogin || !platform) return;
    if (platform->IsAuthenticated()) return LoadAchievement(keys, achievementIds);
    // The lists are captured by value because the answer may come after the caller's vectors are
    // gone.
    platform->Authenticate([this, life = std::weak_ptr<int>(m_Life), keys, achievementIds](bool ok) {
        if (!life.expired() && ok) LoadAchievement(keys, achievementIds);
    });
}

void AchievementManager::LoadAchievement(const std::vector<std::string>& keys, const std::vector<std::string>& achievementIds) {
    GoogleGameService* platform = PlatformServices::Google();
    if (!platform) return;
    platform->LoadAchievements([this, life = std::weak_ptr<int>(m_Life), keys, achievementIds](const std::vector<PlatformAchievement>& list) {
        if (life.expired()) return;
        for (const auto& a : list) {
            // The position of the id selects the key: an id found at index 3 belongs to keys[3].
            // Platform achievements with an unknown id are skipped.
            auto at = std::find(achievementIds.begin(), achievementIds.end(), a.id);
            if (at == achievementIds.end()) continue;
            size_t i = static_cast<size_t>(at - achievementIds.begin());
            if (i >= keys.size()) continue;
            // try_emplace keeps an existing entry, so loading again does not undo a COMPLETE mark
            // set during this run.
            m_DicOfAchievementData.try_emplace(keys[i], BasedAchieveData{a.id, a.percentCompleted, a.completed});
        }
    });
}

// Null until the achievement's state has been loaded. The pointer refers to the entry inside the
// map, so it must not outlive the manager.
const BasedAchieveData* AchievementManager::GetAchievementData(kACHIEVEMENT key) const {
    auto it = m_DicOfAchievementData.find(EnumName(key));
    return it == m_DicOfAchievementData.end() ? nullptr : &it->second;
}

void AchievementManager::ReportProgress(kACHIEVEMENT key, std::function<void(bool)>) { ReportProgress(EnumName(key), false); }

void AchievementManager::ReportProgress(const std::string& key, bool authenticated) {
    if (!m_IsLogin) return;
    GoogleGameService* platform = PlatformServices::Google();
    if (!platform) return;
    if (!platform->IsAuthenticated()) {
        // One sign-in attempt per report, so a service that never authenticates is not asked forever.
        if (authenticated) return;
        platform->Authenticate([this, life = std::weak_ptr<int>(m_Life), key](bool ok) {
            if (!life.expired() && ok) ReportProgress(key, true);
        });
        return;
    }
    auto it = m_DicOfAchievementData.find(key);
    // A key is sent only when its state is loaded, it is not complete and no report for it is
    // under way. Callers can therefore report the same key repeatedly.
    if (it == m_DicOfAchievementData.end() || it->second.COMPLETE || m_SetOfReporting.count(key)) return;
    // Inserted before the call, so that a platform answering at once finds the key to erase;
    // inserted afterwards, it would stay in the set.
    m_SetOfReporting.insert(key);
    platform->ReportProgress(it->second.ACHIEVEMENT_ID, 100.0, [this, life = std::weak_ptr<int>(m_Life), key](bool) {
        if (life.expired()) return;
        // Marked complete whatever the answer, so a failed report is not retried this run.
        m_SetOfReporting.erase(key);
        auto& data = m_DicOfAchievementData[key];
        data.COMPLETE = true;
        data.PROGRESS = 100;
    });
}

void AchievementManager::ShowAchievementUI() {
    GoogleGameService* platform = PlatformServices::Google();
    if (!platform) return;
    if (platform->IsAuthenticated()) return platform->ShowAchievementsUI();
    platform->Authenticate([this, life = std::weak_ptr<int>(m_Life)](bool ok) {
        GoogleGameService* platform = PlatformServices::Google();
        if (life.expired() || !ok || !platform) return;
        // When the player was not marked as signed in, this sign-in also loads the state, with the
        // stored pairs split back into the two parallel lists LoadAchievement takes.
        if (!m_IsLogin) {
            std::vector<std::string> keys, ids;
            for (const auto& [k, id] : m_DicOfAchievementId) keys.push_back(k), ids.push_back(id);
            LoadAchievement(keys, ids);
            m_IsLogin = true;
        }
        platform->ShowAchievementsUI();
    });
}
