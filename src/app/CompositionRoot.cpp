/*
 * Fills the hook tables through which the network, story, shop and data layers and the local
 * providers reach services and screens, so those layers need not name them. Most hooks are lambdas
 * that fetch their manager when called, not when installed. Build puts the providers in place
 * first, since the provider screens attach to the providers present at that moment, and sets the
 * server addresses last; StartScene follows it. Three of the parts write to the one NetworkManager
 * table and two more share ScriptManager's, each setting its own fields, so the order among them
 * is free.
 */
#include "app/CompositionRoot.h"

#include "data/DataManager.h"
#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/Template.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIInput.h"
#include "net/NetworkManager.h"
#include "platform/LocalGoogleGameService.h"
#include "platform/LocalHostActivity.h"
#include "platform/LocalIdentity.h"
#include "platform/LocalStore.h"
#include "platform/PlatformServices.h"
#include "screens/UIShop.h"
#include "screens/UIStoreSheet.h"
#include "services/AchievementManager.h"
#include "services/AnalyticsManager.h"
#include "services/CrossPromotionManager.h"
#include "services/IronSourceManager.h"
#include "services/UIAchievementList.h"
#include "services/UIInterstitialAd.h"
#include "services/UISocialDialog.h"
#include "services/ZpFacebook.h"
#include "services/ZpTwitter.h"
#include "story/ScriptManager.h"
#include "story/UICredit.h"
#include "story/UIEndingSelector.h"

#include <SDL2/SDL.h>

#include <cctype>
#include <cstdio>

namespace {
// Translates by name, not by casting the number, so the two enums can be ordered differently. A
// state outside the three cases becomes None, so the story's callback still gets a result for it.
ScriptManager::kVIDEO_RESULT ToStory(IronSourceManager::kSTATE state) {
    switch (state) {
        case IronSourceManager::kSTATE::Rewarded: return ScriptManager::kVIDEO_RESULT::Rewarded;
        case IronSourceManager::kSTATE::NotLoaded: return ScriptManager::kVIDEO_RESULT::NotLoaded;
        case IronSourceManager::kSTATE::Cancel: return ScriptManager::kVIDEO_RESULT::Cancel;
        default: return ScriptManager::kVIDEO_RESULT::None;
    }
}
}  // namespace

void CompositionRoot::Build(const PlatformServices::StandInSettings& standIns, const AdSimulationSettings& ads, std::string gameAddress,
                            std::string contentAddress) {
    // Must come before Install: InstallProviderScreens looks up the current providers and leaves a
    // screen unhooked when its provider is not there.
    PlatformServices::InstallStandIns(standIns, ads);
    Install();
    NetworkManager::Instance()->SetBaseURL(std::move(gameAddress));
    NetworkManager::Instance()->SetContentURL(std::move(contentAddress));
}

bool CompositionRoot::StartScene() {
    if (Template::Instantiate("Scenes/Start", nullptr)) return true;
    std::fprintf(stderr, "nightmark: the start scene is missing from %s\n", Application::ResourcePath().c_str());
    return false;
}

void CompositionRoot::Install() {
    InstallProviderScreens();
    InstallLayers();
}

void CompositionRoot::InstallLayers() {
    InstallProtocol();
    InstallStoryDirector();
    InstallStoryAnalytics();
    InstallAdvertisements();
    InstallEndingPresenter();
    InstallShop();
}

void CompositionRoot::InstallProtocol() {
    NetworkManager::Hooks& h = NetworkManager::GetHooks();
    h.reportAchievement = [](kACHIEVEMENT key) { AchievementManager::Instance()->ReportProgress(key); };
    h.setAchievementLogin = [](bool login) { AchievementManager::Instance()->SetLogin(login); };
    h.logInfoPlay = [](int64_t time, int clover, int key) { AnalyticsManager::Instance()->InfoPlay(time, clover, key); };
    // Signs out of the provider that belongs to the login type; a type other than these three does
    // nothing. Google's service is fetched at the time of the call and may be null, hence its
    // extra check.
    h.providerSignOut = [](kLOGIN_TYPE type) {
        if (type == kLOGIN_TYPE::Twitter) ZpTwitter::Instance()->SignOut();
        else if (type == kLOGIN_TYPE::Facebook) ZpFacebook::Instance()->SignOut();
        else if (type == kLOGIN_TYPE::Google && PlatformServices::Google()) PlatformServices::Google()->SignOut();
    };
}

void CompositionRoot::InstallStoryDirector() {
    NetworkManager::Hooks& h = NetworkManager::GetHooks();
    // HasInstance is asked first, so with no director the answer is 0 and Instance is not called
    // merely to answer a question. The type crosses as an int, which spares the protocol the
    // director's enum. The bad-ending count below follows the same rule.
    h.storyType = [] { return ScriptManager::HasInstance() ? static_cast<int>(ScriptManager::Instance()->CurrentType()) : 0; };
    h.badEndingCount = [] { return ScriptManager::HasInstance() ? ScriptManager::Instance()->GetBadEndingCount() : 0; };
    h.destroyStoryDirector = &ScriptManager::DestroyDirector;
}

void CompositionRoot::InstallStoryAnalytics() {
    ScriptManager::Hooks& h = ScriptManager::GetHooks();
    h.storyStart = [](int dir) { AnalyticsManager::Instance()->StoryStart(dir); };
    h.storyEnd = [](int dir) { AnalyticsManager::Instance()->StoryEnd(dir); };
    h.storyEscape = [](int dir, int line) { AnalyticsManager::Instance()->StoryEscape(dir, line); };
    h.adBadEnding = [](int dir, int line) { AnalyticsManager::Instance()->AdBadEnding(dir, line); };
    // The kind picks the analytics call by exact, case-sensitive text. A kind that matches none of
    // the three names is counted as a normal choice, so a new kind needs its own branch here.
    h.selectAnalytics = [](const std::string& kind, int dir, int line, int select) {
        AnalyticsManager* a = AnalyticsManager::Instance();
        if (kind == "SelectImgPurchase") a->SelectImgPurchase(dir, line, select);
        else if (kind == "SelectImgChoice") a->SelectImgChoice(dir, line, select);
        else if (kind == "SelectNormalPurchase") a->SelectNormalPurchase(dir, line, select);
        else a->SelectNormalChoice(dir, line, select);
    };
}

void CompositionRoot::InstallAdvertisements() {
    ScriptManager::Hooks& story = ScriptManager::GetHooks();
    story.showBanner = [] { IronSourceManager::Instance()->ShowBanner(kAD::DefaultBanner); };
    story.hideBanner = [] { IronSourceManager::Instance()->HideBanner(); };
    // The story's callback moves into the inner lambda and lives as long as the ad manager keeps
    // that. It may be empty, so it is tested before the call, and the manager's state goes through
    // ToStory on the way.
    story.showRewardedVideo = [](kAD placement, std::function<void(ScriptManager::kVIDEO_RESULT)> done) {
        IronSourceManager::Instance()->ShowRewardedVideo(placement, [done = std::move(done)](IronSourceManager::kSTATE state) {
            if (done) done(ToStory(state));
        });
    };
    // Either network can cover the game with its own page. Both pointers are fetched anew at each
    // call, and a null one counts as showing nothing.
    story.fullScreenAdShowing = [] {
        AdNetwork* ads = PlatformServices::Ads();
        OfferwallNetwork* wall = PlatformServices::Offerwall();
        return (ads && ads->IsShowingFullScreen()) || (wall && wall->IsContentShowing());
    };
    // The result tells the caller who carries on. True means the page was asked to open and now
    // has onClose; false means there was no promotion to show and onClose is dropped uncalled, so
    // the caller must continue by itself.
    story.showInterstitial = [](std::function<void()> onClose) {
        std::optional<BASE_AD_DATA> entry = CrossPromotionManager::Instance()->RandomNotInstalledData();
        if (!entry) return false;
        UIInterstitialAd::Open(*entry, std::move(onClose));
        return true;
    };

    NetworkManager::Hooks& net = NetworkManager::GetHooks();
    net.hideBanner = [] { IronSourceManager::Instance()->HideBanner(); };
    net.addCrossPromotionRewarded = [](const Json* node) { CrossPromotionManager::Instance()->AddRewarded(node); };
    // Runs when the data layer delivers a promotion list. The rewarded entries are disposed of
    // before the new node is parsed, so the step must stay ahead of the parse.
    DataManager::s_OnCrossPromotion = [](const Json* node) {
        CrossPromotionManager* cross = CrossPromotionManager::Instance();
        cross->DisposeRewarded();
        cross->ParseToCrossPromotion(node);
    };
}

void CompositionRoot::InstallEndingPresenter() {
    ScriptManager::Hooks& h = ScriptManager::GetHooks();
    // Open is used directly as the hook, so its parameters must stay compatible with the hook's
    // type; the same goes for the credits below.
    h.showEndingSelector = &UIEndingSelector::Open;
    h.showCredit = &UICredit::Open;
}

void CompositionRoot::InstallShop() {
    UIShop::Hooks& h = UIShop::GetHooks();
    h.availablePromotions = [] { return CrossPromotionManager::Instance()->GetAvailableList(); };
    h.escapeScheme = [](const std::string& scheme) { return CrossPromotionManager::EscapeURL(scheme); };
}

void CompositionRoot::InstallProviderScreens() {
    // Without a dialog the answer is nullopt at once, so the provider waiting for a name is not
    // left hanging. The answer is moved into the dialog only when there is one.
    LocalIdentity::SetPrompt([](std::string_view provider, std::function<void(std::optional<std::string>)> answer) {
        UISocialDialog* dialog = UISocialDialog::Open();
        if (!dialog) return answer(std::nullopt);
        std::string name(provider);
        // Capitalizes the first letter for display, so "twitter" is shown as "Twitter". The cast
        // to unsigned char matters because toupper is undefined for negative char values, and an
        // empty name has no first letter to change.
        if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        dialog->ShowSignIn(name, std::move(answer));
    });
    // dynamic_cast gives null both for an absent provider and for one of another class, and either
    // way the hook is skipped. The hook is set on the object found now, so a provider installed
    // later needs this call again. The host and the store below work alike.
    if (auto* google = dynamic_cast<LocalGoogleGameService*>(PlatformServices::Google())) google->OnShowAchievements = &UIAchievementList::Open;
    if (auto* host = dynamic_cast<LocalHostActivity*>(PlatformServices::Host()))
        host->ShareDialog = [](const std::string& path, std::function<void(bool)> answer) {
            // A picture that cannot be read does not stop the share: the dialog then opens with a
            // null texture. Only a missing dialog answers false.
            auto bytes = FileUtil::ReadBytes(path);
            UISocialDialog* dialog = UISocialDialog::Open();
            if (!dialog) return answer(false);
            dialog->ShowCompose("Facebook", bytes ? Texture::FromPNG(*bytes, path) : nullptr, "", std::move(answer));
        };
    if (auto* store = dynamic_cast<LocalStore*>(PlatformServices::Store())) store->Sheet = &UIStoreSheet::Open;
}

void CompositionRoot::InstallTextInput() {
    // SDL2 can have text input switched on from the moment its video starts, so it is turned off
    // here until a field asks for it through the hook. For that reason this belongs after the
    // window is opened.
    SDL_StopTextInput();
    UIInput::s_TextInputHook = [](bool on) {
        if (on) SDL_StartTextInput();
        else SDL_StopTextInput();
    };
}
