#pragma once
#include "platform/GoogleGameService.h"

#include <memory>

// The stand-in game service of this machine. The local player is the "google" local identity
// (LocalIdentity); its ID token is that user id, which the account service's stand-in verifier
// accepts, and is only handed out when the configuration asks for ID tokens. Achievements are
// kept by nightmark-server (/achievements) for the signed-in game account; the game's
// achievement ids come from the options or from DefineAchievements.
class LocalGoogleGameService : public GoogleGameService {
public:
    struct Options {
        std::string baseUrl;                       // the game server, "/achievements" appended
        std::function<std::string()> accountIdToken;  // the game account's ID token
        std::vector<std::string> achievementIds;
    };
    explicit LocalGoogleGameService(Options options);

    void Configure(const Config& config) override { m_Config = config; }
    void SetDebugLog(bool enabled) override { m_bDebugLog = enabled; }
    void Activate() override { m_bActive = true; }
    bool IsAuthenticated() const override { return !m_sPlayer.empty(); }
    void Authenticate(std::function<void(bool)> done) override;
    void Authenticate(std::function<void(bool, const std::string& message)> done) override;
    std::string GetIdToken() const override;
    std::string GetServiceIdToken() const override { return GetIdToken(); }
    void SignOut() override { m_sPlayer.clear(); }

    void LoadAchievements(std::function<void(const std::vector<PlatformAchievement>&)> done) override;
    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override;
    // Loads the list and hands it to OnShowAchievements (the achievement list layer).
    void ShowAchievementsUI() override;

    void DefineAchievements(const std::vector<std::string>& ids) override { m_Options.achievementIds = ids; }
    std::function<void(const std::vector<PlatformAchievement>&)> OnShowAchievements;
    bool IsActive() const { return m_bActive; }
    const Config& GetConfig() const { return m_Config; }

private:
    Options m_Options;
    Config m_Config;
    bool m_bDebugLog = false;
    bool m_bActive = false;
    std::string m_sPlayer;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
