#pragma once
#include <functional>
#include <string>
#include <vector>

// One achievement as the platform game service reports it.
struct PlatformAchievement {
    std::string id;
    double percentCompleted = 0;
    bool completed = false;
};

// The platform game service used for Google sign-in and achievements.
class GoogleGameService {
public:
    struct Config {
        bool requestIdToken = false;
        bool requestEmail = false;
        bool requestServerAuthCode = false;
    };
    virtual ~GoogleGameService() = default;

    virtual void Configure(const Config& config) = 0;
    virtual void SetDebugLog(bool enabled) = 0;
    // Makes it the platform's social provider.
    virtual void Activate() = 0;

    virtual bool IsAuthenticated() const = 0;
    // Authenticates the local player; false when the player backed out or sign-in failed.
    virtual void Authenticate(std::function<void(bool)> done) = 0;
    virtual void Authenticate(std::function<void(bool, const std::string& message)> done) = 0;
    // The local player's ID token and the service-wide one; empty while none has arrived.
    virtual std::string GetIdToken() const = 0;
    virtual std::string GetServiceIdToken() const = 0;
    virtual void SignOut() = 0;

    // The game's achievement ids, for a service that has no console of its own to define them
    // (the stand-in); a real service has them configured already.
    virtual void DefineAchievements(const std::vector<std::string>& ids) {}
    // Every achievement of the game with the player's state of it.
    virtual void LoadAchievements(std::function<void(const std::vector<PlatformAchievement>&)> done) = 0;
    virtual void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) = 0;
    virtual void ShowAchievementsUI() = 0;
};
