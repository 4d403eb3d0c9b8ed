#pragma once
#include "core/SingletonObject.h"

#include <cstdint>
#include <functional>
#include <string>

// The local reminders: scheduled when the player leaves the game, cancelled on return.
class PushManager : public SingletonObject<PushManager> {
    NM_PLAIN_TYPE(PushManager)
public:
    static constexpr int32_t kID_INVESTIGATION = 5000;

    // The four return reminders, and the investigation's when one is running.
    void AddLocalPush();
    void AddLocalPush(int32_t id, const std::string& message, int64_t time);
    // Cancels every reminder id, registered or not.
    void RemoveLocalPush();

    // Replaced by tests: the running investigation's remaining seconds (the game-server
    // protocol's unless replaced) and the reminder texts (the bundle text table's).
    static inline std::function<float()> s_GetInvestigationRemainTime;
    static inline std::function<std::string(int code)> s_GetBundleText;
};
