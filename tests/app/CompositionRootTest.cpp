// The composition root fills every hook a layer declares; a hook left out would silently
// switch its feature off (an absent hook is skipped).
#include "app/CompositionRoot.h"
#include "data/DataManager.h"
#include "net/NetworkManager.h"
#include "screens/UIShop.h"
#include "story/ScriptManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
// Assigning an empty value replaces a whole hook struct at once, so hooks set by an earlier test
// in the same process cannot make the checks below pass. DataManager keeps its hook as a lone
// static, so it is reset separately.
void ClearHooks() {
    NetworkManager::GetHooks() = {};
    ScriptManager::GetHooks() = {};
    UIShop::GetHooks() = {};
    DataManager::s_OnCrossPromotion = nullptr;
}
}  // namespace

// Clears the shared hooks, installs the layers once, then reads the same statics back. The
// references bound below are taken after the install and point at the live structs, not at copies.
TEST(CompositionRootTest, InstallLayersFillsEveryUpwardHook) {
    ClearHooks();
    CompositionRoot::InstallLayers();
    const NetworkManager::Hooks& net = NetworkManager::GetHooks();
    const ScriptManager::Hooks& story = ScriptManager::GetHooks();
    const UIShop::Hooks& shop = UIShop::GetHooks();
    // The list is written by hand: a hook added to one of these structs is not checked until it
    // gets its own row here.
    const std::vector<std::pair<const char*, bool>> filled = {
        {"net.reportAchievement", bool(net.reportAchievement)},
        {"net.setAchievementLogin", bool(net.setAchievementLogin)},
        {"net.logInfoPlay", bool(net.logInfoPlay)},
        {"net.storyType", bool(net.storyType)},
        {"net.badEndingCount", bool(net.badEndingCount)},
        {"net.destroyStoryDirector", bool(net.destroyStoryDirector)},
        {"net.addCrossPromotionRewarded", bool(net.addCrossPromotionRewarded)},
        {"net.hideBanner", bool(net.hideBanner)},
        {"net.providerSignOut", bool(net.providerSignOut)},
        {"story.storyStart", bool(story.storyStart)},
        {"story.storyEnd", bool(story.storyEnd)},
        {"story.storyEscape", bool(story.storyEscape)},
        {"story.adBadEnding", bool(story.adBadEnding)},
        {"story.selectAnalytics", bool(story.selectAnalytics)},
        {"story.showBanner", bool(story.showBanner)},
        {"story.hideBanner", bool(story.hideBanner)},
        {"story.fullScreenAdShowing", bool(story.fullScreenAdShowing)},
        {"story.showRewardedVideo", bool(story.showRewardedVideo)},
        {"story.showInterstitial", bool(story.showInterstitial)},
        {"story.showEndingSelector", bool(story.showEndingSelector)},
        {"story.showCredit", bool(story.showCredit)},
        {"shop.availablePromotions", bool(shop.availablePromotions)},
        {"shop.escapeScheme", bool(shop.escapeScheme)},
        {"data.s_OnCrossPromotion", bool(DataManager::s_OnCrossPromotion)},
    };
    // EXPECT rather than ASSERT lets one run name every empty hook.
    for (const auto& [name, on] : filled) EXPECT_TRUE(on) << name;
    // Without a story director the protocol's questions have their plain answers.
    if (!ScriptManager::HasInstance()) {
        // These calls go straight through the installed hooks. With a living director the answers
        // would depend on its story, hence the HasInstance test around them.
        EXPECT_EQ(net.storyType(), 0);
        EXPECT_EQ(net.badEndingCount(), 0);
        net.destroyStoryDirector();
    }
    // The hooks are process-wide, so they are emptied again to keep later tests from calling into
    // the installed layers.
    ClearHooks();
}
