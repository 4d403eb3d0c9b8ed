/*
 * Schedules local reminders through AndroidManager and cancels them again. The fixed table drives
 * both directions, so an id scheduled from it is also one that gets removed. The investigation
 * reminder is added only while steps remain and its cool-down still runs, with a randomly chosen
 * text that carries the player's nickname.
 */
#include "services/PushManager.h"

#include "core/TextManager.h"
#include "data/DataManager.h"
#include "engine/Random.h"
#include "net/NetworkManager.h"
#include "services/AndroidManager.h"

namespace {
struct Reminder {
    int32_t id;
    int text;
    int64_t delay;  // seconds after leaving the game
};
// The delays are 5, 10, 15 and 30 days: 432000 / 86400 = 5.
constexpr Reminder kREMINDERS[] = {
    {4000, 51034, 432000},
    {4001, 51035, 864000},
    {4002, 51036, 1296000},
    {4003, 51037, 2592000},
};
constexpr int kTEXT_INVESTIGATION_FIRST = 51038;  // four variants
constexpr const char* kTITLE = "Nightmark";

std::string BundleText(int code) {
    return PushManager::s_GetBundleText ? PushManager::s_GetBundleText(code) : TextManager::Instance()->GetBundleText(code);
}
}  // namespace

void PushManager::AddLocalPush() {
    for (const auto& r : kREMINDERS) AddLocalPush(r.id, BundleText(r.text), r.delay);

    // After the last step the cool-down still runs, but there is nothing left to take.
    if (DataManager::Instance()->UserData().INVESTIGATION_QTY >= Constants::kINVESTIGATION_STEP_COUNT) return;
    float remain = s_GetInvestigationRemainTime ? s_GetInvestigationRemainTime() : NetworkManager::Instance()->GetInvestigationRemainTime();
    // The negated test refuses NaN as well as zero and negative times.
    if (!(remain > 0)) return;
    std::string body = BundleText(kTEXT_INVESTIGATION_FIRST + Random::Range(0, 4));
    body = TextManager::Format(std::move(body), {DataManager::Instance()->UserData().NICK});
    // The cast drops the fraction: 90.7 seconds become 90.
    AddLocalPush(kID_INVESTIGATION, body, static_cast<int64_t>(remain));
}

void PushManager::AddLocalPush(int32_t id, const std::string& message, int64_t time) {
    AndroidManager::Instance()->RegistLocalPush(id, kTITLE, message, time);
}

void PushManager::RemoveLocalPush() {
    for (const auto& r : kREMINDERS) AndroidManager::Instance()->UnregistLocalPush(r.id);
    AndroidManager::Instance()->UnregistLocalPush(kID_INVESTIGATION);
}
