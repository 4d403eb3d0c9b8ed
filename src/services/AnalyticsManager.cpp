/*
 * Turns game moments into named events with typed parameters and passes them to the platform's
 * analytics service. The event methods build their parameter list and go through Log, which uses
 * the kTYPE member's name as the event name, so renaming a member changes what is recorded.
 * LogEvent looks up the service for each event and drops the event when there is none.
 */
#include "services/AnalyticsManager.h"

#include "data/DataManager.h"
#include "engine/Log.h"
#include "platform/PlatformServices.h"
#include "services/AndroidManager.h"

// Without an installed service the id is not kept, so a service installed later needs this call
// again.
void AnalyticsManager::Initialization(const std::string& uid) {
    if (AnalyticsService* service = PlatformServices::Analytics()) service->SetUserId(uid);
}

void AnalyticsManager::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    AnalyticsService* service = PlatformServices::Analytics();
    if (!service) {
        // Warned once under this key, so a run without a service does not fill the log with a line
        // per event.
        Log::WarningOnce("AnalyticsManager:none", "AnalyticsManager::LogEvent", "no analytics service installed; events are dropped");
        return;
    }
    service->LogEvent(name, parameters);
}

// Reads the completed round count at the moment of the call, so an event sent after the count goes
// up carries the new value.
AnalyticsParameter AnalyticsManager::Round() {
    return {"ROUND", static_cast<int64_t>(DataManager::Instance()->UserData().SYNTHESIS.COMPLETE_COUNT)};
}

void AnalyticsManager::StoryStart(int _name) { Log(kTYPE::StoryStart, {{"NAME", int64_t{_name}}, Round()}); }

// The line reached is sent along with the story, unlike the start and end events, which need only
// the name.
void AnalyticsManager::StoryEscape(int _name, int _index) {
    Log(kTYPE::StoryEscape, {{"NAME", int64_t{_name}}, {"INDEX", int64_t{_index}}, Round()});
}

void AnalyticsManager::StoryEnd(int _name) { Log(kTYPE::StoryEnd, {{"NAME", int64_t{_name}}, Round()}); }

// Shared body of the four selection events, which differ only in their type; a parameter added
// here reaches all of them.
void AnalyticsManager::Select(kTYPE type, int _name, int _index, int _select) {
    Log(type, {{"NAME", int64_t{_name}}, {"INDEX", int64_t{_index}}, {"SELECT", int64_t{_select}}, Round()});
}
void AnalyticsManager::SelectImgPurchase(int _name, int _index, int _select) { Select(kTYPE::SelectImgPurchase, _name, _index, _select); }
void AnalyticsManager::SelectImgChoice(int _name, int _index, int _select) { Select(kTYPE::SelectImgChoice, _name, _index, _select); }
void AnalyticsManager::SelectNormalPurchase(int _name, int _index, int _select) {
    Select(kTYPE::SelectNormalPurchase, _name, _index, _select);
}
void AnalyticsManager::SelectNormalChoice(int _name, int _index, int _select) { Select(kTYPE::SelectNormalChoice, _name, _index, _select); }

// The two banner conditions are separate events without parameters, so the outcome is in the event
// name alone.
void AnalyticsManager::BannerShopConditionY() { Log(kTYPE::BannerShopConditionY, {}); }
void AnalyticsManager::BannerShopConditionN() { Log(kTYPE::BannerShopConditionN, {}); }

void AnalyticsManager::AdBadEnding(int _name, int _index) {
    // Logged only for an advertisement watched to the end, so never an escape.
    Log(kTYPE::AdBadEnding, {{"NAME", int64_t{_name}}, {"INDEX", int64_t{_index}}, {"ESCAPE", std::string("N")}, Round()});
}

void AnalyticsManager::AdInvestigateJournal() { Log(kTYPE::AdInvestigateJournal, {{"ESCAPE", std::string("N")}, Round()}); }

// The installed state is asked from the host at the time of the event. With no host activity
// IsInstalled returns false, so DOWNLOAD is then "N".
void AnalyticsManager::PromotionShop(const std::string& _packageName) {
    bool installed = AndroidManager::Instance()->IsInstalled(_packageName);
    Log(kTYPE::PromotionShop, {{"NAME", _packageName}, {"DOWNLOAD", std::string(installed ? "Y" : "N")}});
}

void AnalyticsManager::PromotionEnd(const std::string& _packageName) { Log(kTYPE::PromotionEnd, {{"NAME", _packageName}}); }

// Called by the offerwall reward handler with the network's name and the credited amount.
void AnalyticsManager::AdFreeCharge(const std::string& _name, int _reward) {
    Log(kTYPE::AdFreeCharge, {{"NAME", _name}, {"REWARD", int64_t{_reward}}, Round()});
}

// The three values are already 64-bit and go out as given; only the round is added here.
void AnalyticsManager::InfoPlay(int64_t _time, int64_t _clover, int64_t _key) {
    Log(kTYPE::InfoPlay, {{"TIME", _time}, {"CLOVER", _clover}, {"KEY", _key}, Round()});
}

// The reward flag is sent as the text "Y" or "N", like the other yes/no parameters, and no round
// is attached.
void AnalyticsManager::ShareTwitter(int _name, bool _reward) {
    Log(kTYPE::ShareTwitter, {{"NAME", int64_t{_name}}, {"REWARD", std::string(_reward ? "Y" : "N")}});
}

void AnalyticsManager::ShareFacebook(int _name, bool _reward) {
    Log(kTYPE::ShareFacebook, {{"NAME", int64_t{_name}}, {"REWARD", std::string(_reward ? "Y" : "N")}});
}

void AnalyticsManager::Review(int _char) { Log(kTYPE::Review, {{"CHAR", int64_t{_char}}}); }
