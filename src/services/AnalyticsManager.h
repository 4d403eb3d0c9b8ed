#pragma once
#include "core/SingletonObject.h"
#include "engine/meta/Enum.h"
#include "platform/AnalyticsService.h"

#include <cstdint>
#include <string>
#include <vector>

// The game's notable moments as named analytics events. Most events end with "ROUND", the
// number of finished rounds, read when the event is built. Fire-and-forget.
class AnalyticsManager : public SingletonObject<AnalyticsManager> {
    NM_PLAIN_TYPE(AnalyticsManager)
public:
    NM_NESTED_ENUM(kTYPE, StoryStart, StoryEscape, StoryEnd, SelectImgPurchase, SelectImgChoice, SelectNormalPurchase,
                   SelectNormalChoice, BannerShopConditionY, BannerShopConditionN, AdBadEnding, AdInvestigateJournal,
                   PromotionShop, PromotionEnd, AdFreeCharge, InfoPlay, ShareTwitter, ShareFacebook, Review)

    // The signed-in account's user id becomes the analytics user id.
    void Initialization(const std::string& uid);
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
    void LogEvent(const std::string& name) { LogEvent(name, {}); }

    // `_name` is the direction's INDEX, `_index` the line reached, `_select` the choice's code.
    void StoryStart(int _name);
    void StoryEscape(int _name, int _index);
    void StoryEnd(int _name);
    void SelectImgPurchase(int _name, int _index, int _select);
    void SelectImgChoice(int _name, int _index, int _select);
    void SelectNormalPurchase(int _name, int _index, int _select);
    void SelectNormalChoice(int _name, int _index, int _select);
    void BannerShopConditionY();
    void BannerShopConditionN();
    void AdBadEnding(int _name, int _index);
    void AdInvestigateJournal();
    // `_packageName` is the promoted application's id; "DOWNLOAD" tells whether it is installed.
    void PromotionShop(const std::string& _packageName);
    void PromotionEnd(const std::string& _packageName);
    // `_name` is the offerwall ("Tapjoy" or "IronSource").
    void AdFreeCharge(const std::string& _name, int _reward);
    void InfoPlay(int64_t _time, int64_t _clover, int64_t _key);
    // `_name` is the shared ending's scene number + 90000.
    void ShareTwitter(int _name, bool _reward);
    void ShareFacebook(int _name, bool _reward);
    void Review(int _char);

private:
    static AnalyticsParameter Round();
    void Log(kTYPE type, std::vector<AnalyticsParameter> parameters) { LogEvent(EnumName(type), parameters); }
    void Select(kTYPE type, int _name, int _index, int _select);
};
