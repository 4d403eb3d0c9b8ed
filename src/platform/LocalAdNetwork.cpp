/*
 * Simulates an advertisement network on this machine: prefab screens play the video, banner,
 * interstitial and offerwall, and the settings decide what loads, fails or pays. A clock screen
 * drives Tick, which runs down the load times and the video countdown and raises its events
 * directly. Answers to the game's calls go through Later instead, so they never arrive inside the
 * call. Screens, posted work and server answers can come back after the network is gone, so their
 * callbacks check m_Life first. Videos and the offerwall need Init before they count as available.
 */
#include "platform/LocalAdNetwork.h"

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "platform/LocalAdScreen.h"
#include "platform/PlatformPump.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kVIDEO = "Prefabs/Platform/AdVideo";
constexpr const char* kBANNER = "Prefabs/Platform/AdBanner";
constexpr const char* kINTERSTITIAL = "Prefabs/Platform/AdInterstitial";
constexpr const char* kOFFERWALL = "Prefabs/Platform/AdOfferwall";

// A hidden screen counts as not showing even while it still exists, which is how the banner can be
// kept and reused.
bool Showing(const Ref<LocalAdScreen>& screen) {
    LocalAdScreen* s = screen.Get();
    return s && s->GetNode()->ActiveSelf();
}

// Resetting the reference makes Showing false at once, so a second close finds nothing to do.
void CloseScreen(Ref<LocalAdScreen>& screen) {
    if (LocalAdScreen* s = screen.Get()) s->Close();
    screen.Reset();
}

// What the page says it is for: the game's placement names are for the network, not the player.
std::string PlacementCaption(const std::string& placement) {
    static const std::pair<const char*, const char*> kCaptions[] = {
        {"BadEnding", "광고를 끝까지 보면 다시 도전할 수 있어요"},
        {"Select", "광고를 끝까지 보면 선택지가 열려요"},
        {"Investigation", "광고를 끝까지 보면 단서를 얻어요"},
    };
    for (const auto& [name, caption] : kCaptions)
        if (placement == name) return caption;
    // A placement without a caption of its own gets the plain word for an advertisement.
    return "광고";
}

// Rounds up, so 14.2 seconds left reads 15 and the text reaches 0 only when the time is really
// over; negative time also reads 0.
std::string Countdown(float left) {
    return "보상까지 " + std::to_string(static_cast<int>(std::ceil(std::max(0.0f, left)))) + "초";
}
}  // namespace

LocalAdNetwork::LocalAdNetwork(AdSimulationSettings settings) : m_Settings(std::move(settings)) {
    // A load time of 0 means loaded from the start. Tick never announces that case, so Init does.
    m_fVideoLoad = m_Settings.VIDEO_LOAD_SECONDS;
    m_fOfferwallLoad = m_Settings.OFFERWALL_LOAD_SECONDS;
}

LocalAdNetwork::~LocalAdNetwork() {
    // Tick functions hold a pointer to this object, so they are taken off any screen that still
    // exists.
    for (Ref<LocalAdScreen>* s : {&m_Clock, &m_Video, &m_Banner, &m_Interstitial, &m_Offerwall})
        if (LocalAdScreen* screen = s->Get()) screen->tick = nullptr;
}

std::function<void()> LocalAdNetwork::Guarded(std::function<void()> fn) {
    // The screens may outlive the network (a scene reset comes later); their buttons then do nothing.
    std::weak_ptr<int> life = m_Life;
    return [life, fn = std::move(fn)] {
        if (!life.expired()) fn();
    };
}

// Posts the event to the pump. The events are looked up when it runs, so it reaches the set
// registered by then, and nothing is sent if the network has been destroyed.
void LocalAdNetwork::Later(std::function<void(const Events&)> fn) {
    std::weak_ptr<int> life = m_Life;
    PlatformPump::Post([this, life, fn = std::move(fn)] {
        if (!life.expired()) fn(Emit());
    });
}

void LocalAdNetwork::EnsureClock() {
    // Init, the video and offerwall shows and LoadInterstitial all call this, so a clock is made
    // whenever the reference holds none, and never a second beside a live one.
    if (m_Clock) return;
    m_Clock = Ref<LocalAdScreen>(LocalAdScreen::Clock("LocalAdNetwork"));
    std::weak_ptr<int> life = m_Life;
    m_Clock->tick = [this, life](float dt) {
        if (!life.expired()) Tick(dt);
    };
}

void LocalAdNetwork::Init(const std::string& appKey, const std::vector<std::string>&) {
    m_sAppKey = appKey;
    m_bInitialized = true;
    EnsureClock();
    // Covers only what is available already; anything still loading is announced by Tick.
    if (IsRewardedVideoAvailable()) Later([](const Events& e) {
            if (e.rewardedVideoAvailabilityChanged) e.rewardedVideoAvailabilityChanged(true);
        });
    if (IsOfferwallAvailable()) Later([](const Events& e) {
            if (e.offerwallAvailable) e.offerwallAvailable(true);
        });
}

void LocalAdNetwork::Tick(float dt) {
    // True only on the step that brings the timer to 0 or below. With 0.5 left and steps of 0.3,
    // the first leaves 0.2 (false), the second -0.1 (true), and later steps stay false, so
    // availability is announced once per load.
    auto loading = [dt](float& left) {
        if (left <= 0) return false;
        left -= dt;
        return left <= 0;
    };
    if (loading(m_fVideoLoad) && IsRewardedVideoAvailable())
        if (auto& e = Emit().rewardedVideoAvailabilityChanged) e(true);
    if (loading(m_fOfferwallLoad) && IsOfferwallAvailable())
        if (auto& e = Emit().offerwallAvailable) e(true);
    // A negative timer means no interstitial is loading. Going below 0 ends the load either way,
    // so after a failure LoadInterstitial can start another.
    if (m_fInterstitialLoad >= 0) {
        m_fInterstitialLoad -= dt;
        if (m_fInterstitialLoad < 0) {
            m_bInterstitialReady = m_Settings.INTERSTITIAL_AVAILABLE;
            if (m_bInterstitialReady) {
                if (auto& e = Emit().interstitialReady) e();
            } else if (auto& e = Emit().interstitialLoadFailed) {
                e("no fill");
            }
        }
    }
    // The countdown stops once the reward point is reached, though the page stays open until the
    // player closes it.
    if (Showing(m_Video) && !m_bVideoRewarded) {
        m_fVideoLeft -= dt;
        LocalAdScreen* v = m_Video.Get();
        v->SetText("Root/LabelCountdown", Countdown(m_fVideoLeft));
        // The lower bound avoids dividing by zero for a video of no length. With 15 seconds and 12
        // left, the bar stands at 0.2.
        float length = std::max(0.01f, m_Settings.VIDEO_SECONDS);
        v->SetProgress("Root/Bar", std::clamp(1 - m_fVideoLeft / length, 0.0f, 1.0f));
        if (m_fVideoLeft <= 0) {
            // Set before any event is raised, so one showing reaches its reward only once.
            m_bVideoRewarded = true;
            v->SetText("Root/LabelCountdown", "보상을 받았습니다");
            v->SetText("Root/BtnClose/Label", "닫기");
            if (auto& e = Emit().rewardedVideoEnded) e();
            if (!m_RewardCallback.Enabled()) {
                if (auto& e = Emit().rewardedVideoRewarded) e(m_sVideoPlacement);
            } else {
                // The server hears of the view first; the game is told once it has.
                const std::string placement = m_sVideoPlacement;
                // While this is set, CloseVideo holds back the close event.
                m_bVideoReporting = true;
                // Uses its own copy of the placement, since another video may have changed the
                // member before the answer comes. If the view was not recorded, the game hears a
                // show failure in place of the reward.
                m_RewardCallback.SendVideo("offerwall", placement, [this, life = std::weak_ptr<int>(m_Life), placement](bool recorded) {
                    if (life.expired()) return;
                    m_bVideoReporting = false;
                    if (!recorded) {
                        if (auto& e = Emit().rewardedVideoShowFailed) e("the view did not reach the game server");
                    } else if (auto& e = Emit().rewardedVideoRewarded) {
                        e(placement);
                    }
                    // The player closed the page during the report, so the close is told now,
                    // after the reward or failure. The member is emptied before the call so that
                    // it cannot run again.
                    if (auto closed = std::move(m_VideoClosedAfterReport)) {
                        m_VideoClosedAfterReport = nullptr;
                        closed();
                    }
                });
            }
        }
    }
}

// ---- offerwall ----

bool LocalAdNetwork::IsOfferwallAvailable() const {
    // An open offerwall counts as unavailable, so a second one cannot be opened over it.
    return m_bInitialized && m_Settings.OFFERWALL_AVAILABLE && m_fOfferwallLoad <= 0 && !Showing(m_Offerwall);
}

void LocalAdNetwork::ShowOfferwall(const std::string& placement) {
    EnsureClock();
    m_sLastPlacement = placement;
    if (!IsOfferwallAvailable() || m_Settings.OFFERWALL_SHOW_FAILS) {
        return Later([](const Events& e) {
            if (e.offerwallShowFailed) e.offerwallShowFailed("offerwall not available");
        });
    }
    m_Offerwall = Ref<LocalAdScreen>(LocalAdScreen::Open(kOFFERWALL));
    if (!m_Offerwall) {
        return Later([](const Events& e) {
            if (e.offerwallShowFailed) e.offerwallShowFailed("offerwall screen missing");
        });
    }
    m_bOfferCompleted = false;
    m_Offerwall->SetText("Root/LabelTitle", "무료 충전소");
    m_Offerwall->SetText("Root/Offer/Label", "추천 앱 설치하고 보상 받기 · +" + m_Settings.OFFERWALL_CREDITS);
    m_Offerwall->AddHandler("OnBtnOffer", Guarded([this] { CompleteOffer(); }));
    m_Offerwall->AddHandler("OnBtnClose", Guarded([this] { CloseOfferwall(); }));
    Later([](const Events& e) {
        if (e.offerwallOpened) e.offerwallOpened();
    });
}

void LocalAdNetwork::CompleteOffer() {
    // Only the first press counts. Nothing is paid here: the flag waits until the game calls
    // GetOfferwallCredits.
    if (!Showing(m_Offerwall) || m_bOfferCompleted) return;
    m_bOfferCompleted = true;
    m_Offerwall->SetText("Root/Offer/Label", "완료: 창을 닫으면 보상이 들어옵니다");
}

void LocalAdNetwork::CloseOfferwall() {
    if (!Showing(m_Offerwall)) return;
    CloseScreen(m_Offerwall);
    Later([](const Events& e) {
        if (e.offerwallClosed) e.offerwallClosed();
    });
}

void LocalAdNetwork::GetOfferwallCredits() {
    // Credits are counted since the last answer: a completed offer is paid once.
    std::string credits = m_bOfferCompleted ? m_Settings.OFFERWALL_CREDITS : "0";
    m_bOfferCompleted = false;
    if (m_Settings.OFFERWALL_CREDITS_FAIL) {
        return Later([](const Events& e) {
            if (e.offerwallCreditsFailed) e.offerwallCreditsFailed("credits not available");
        });
    }
    auto tell = [this, credits] {
        Later([credits](const Events& e) {
            if (e.offerwallCredited) e.offerwallCredited({{"credits", credits}, {"totalCredits", credits}, {"totalCreditsFlag", "false"}});
        });
    };
    // With "10" and the server callback enabled, the server is told of 10 first and the game hears
    // "10" only if that succeeds. An amount of 0, or a disabled callback, is answered straight to
    // the game.
    int amount = std::atoi(credits.c_str());
    if (amount <= 0 || !m_RewardCallback.Enabled()) return tell();
    m_RewardCallback.Send("offerwall", amount, [this, life = std::weak_ptr<int>(m_Life), tell](bool credited) {
        if (life.expired()) return;
        if (credited) return tell();
        Later([](const Events& e) {
            if (e.offerwallCreditsFailed) e.offerwallCreditsFailed("the credit did not reach the game server");
        });
    });
}

// ---- rewarded video ----

bool LocalAdNetwork::IsRewardedVideoAvailable() const {
    return m_bInitialized && m_Settings.VIDEO_AVAILABLE && m_fVideoLoad <= 0 && !Showing(m_Video);
}

void LocalAdNetwork::ShowRewardedVideo(const std::string& placement) {
    EnsureClock();
    m_sLastPlacement = placement;
    // A refused showing opens no page and leaves the load timer alone, so a loaded video stays
    // available.
    if (!IsRewardedVideoAvailable() || m_Settings.VIDEO_SHOW_FAILS) {
        return Later([](const Events& e) {
            if (e.rewardedVideoShowFailed) e.rewardedVideoShowFailed("video not available");
        });
    }
    m_Video = Ref<LocalAdScreen>(LocalAdScreen::Open(kVIDEO));
    if (!m_Video) {
        return Later([](const Events& e) {
            if (e.rewardedVideoShowFailed) e.rewardedVideoShowFailed("video screen missing");
        });
    }
    m_sVideoPlacement = placement;
    m_bVideoRewarded = false;
    // Tick counts this down from the next step on; closing the page before it reaches 0 means no
    // reward event.
    m_fVideoLeft = std::max(0.0f, m_Settings.VIDEO_SECONDS);
    m_Video->SetText("Root/LabelPlacement", PlacementCaption(placement));
    m_Video->SetText("Root/LabelCountdown", Countdown(m_fVideoLeft));
    m_Video->SetText("Root/BtnClose/Label", "건너뛰기");
    m_Video->SetProgress("Root/Bar", 0);
    m_Video->AddHandler("OnBtnClose", Guarded([this] { CloseVideo(); }));
    // One post for all three events keeps their order: unavailable, opened, started.
    Later([](const Events& e) {
        if (e.rewardedVideoAvailabilityChanged) e.rewardedVideoAvailabilityChanged(false);
        if (e.rewardedVideoOpened) e.rewardedVideoOpened();
        if (e.rewardedVideoStarted) e.rewardedVideoStarted();
    });
}

void LocalAdNetwork::CloseVideo() {
    if (!Showing(m_Video)) return;
    CloseScreen(m_Video);
    // Loading the next video starts at the close, not at the reward.
    m_fVideoLoad = m_Settings.VIDEO_LOAD_SECONDS;
    // True here only when the load time is 0, and then the close event is followed by the new
    // availability. Otherwise Tick announces it when the timer runs out.
    bool available = IsRewardedVideoAvailable();
    auto closed = [this, available] {
        Later([available](const Events& e) {
            if (e.rewardedVideoClosed) e.rewardedVideoClosed();
            if (available && e.rewardedVideoAvailabilityChanged) e.rewardedVideoAvailabilityChanged(true);
        });
    };
    // A view still being reported to the game server is rewarded before the close is told.
    if (m_bVideoReporting) m_VideoClosedAfterReport = closed;
    else closed();
}

bool LocalAdNetwork::IsVideoShowing() const { return Showing(m_Video); }

// ---- banner ----

void LocalAdNetwork::LoadBanner(const std::string& placement) {
    m_sLastPlacement = placement;
    m_bBannerWanted = true;
    if (!m_Settings.BANNER_AVAILABLE) return;
    // Loading finishes on a later pump. If HideBanner was called in between, the banner counts as
    // loaded but stays hidden until DisplayBanner.
    Later([this](const Events& e) {
        m_bBannerLoaded = true;
        if (m_bBannerWanted) DisplayBanner();
        if (e.bannerLoaded) e.bannerLoaded();
    });
}

void LocalAdNetwork::DisplayBanner() {
    // The wish is kept even when nothing is loaded yet, so the banner appears once loading
    // completes.
    m_bBannerWanted = true;
    if (!m_bBannerLoaded) return;
    // The screen is opened once, then only switched on and off.
    if (!m_Banner) {
        m_Banner = Ref<LocalAdScreen>(LocalAdScreen::Open(kBANNER));
        if (!m_Banner) return;
    }
    m_Banner->GetNode()->SetActive(true);
}

void LocalAdNetwork::HideBanner() {
    m_bBannerWanted = false;
    if (LocalAdScreen* b = m_Banner.Get()) b->GetNode()->SetActive(false);
}

bool LocalAdNetwork::IsBannerShowing() const { return Showing(m_Banner); }

// ---- interstitial ----

bool LocalAdNetwork::IsInterstitialReady() const { return m_bInterstitialReady; }

void LocalAdNetwork::LoadInterstitial() {
    // Does nothing while an interstitial is ready or loading, so repeated calls do not restart the
    // timer.
    if (m_bInterstitialReady || m_fInterstitialLoad >= 0) return;
    EnsureClock();
    // Even a load time of 0 waits for a Tick, so the ready event never comes inside this call.
    m_fInterstitialLoad = std::max(0.0f, m_Settings.INTERSTITIAL_LOAD_SECONDS);
}

void LocalAdNetwork::ShowInterstitial(const std::string& placement) {
    m_sLastPlacement = placement;
    if (!m_bInterstitialReady || m_Settings.INTERSTITIAL_SHOW_FAILS || Showing(m_Interstitial)) {
        return Later([](const Events& e) {
            if (e.interstitialShowFailed) e.interstitialShowFailed("interstitial not ready");
        });
    }
    m_Interstitial = Ref<LocalAdScreen>(LocalAdScreen::Open(kINTERSTITIAL));
    if (!m_Interstitial) {
        return Later([](const Events& e) {
            if (e.interstitialShowFailed) e.interstitialShowFailed("interstitial screen missing");
        });
    }
    // Cleared only once the page is open, so a failed showing keeps the loaded interstitial. After
    // a successful one, LoadInterstitial must be called again.
    m_bInterstitialReady = false;
    m_Interstitial->SetText("Root/LabelPlacement", "광고");
    m_Interstitial->AddHandler("OnBtnClose", Guarded([this] { CloseInterstitial(); }));
}

void LocalAdNetwork::CloseInterstitial() {
    if (!Showing(m_Interstitial)) return;
    CloseScreen(m_Interstitial);
    Later([](const Events& e) {
        if (e.interstitialClosed) e.interstitialClosed();
    });
}

bool LocalAdNetwork::IsInterstitialShowing() const { return Showing(m_Interstitial); }
bool LocalAdNetwork::IsOfferwallShowing() const { return Showing(m_Offerwall); }
bool LocalAdNetwork::IsShowingFullScreen() const { return Showing(m_Video) || Showing(m_Interstitial) || Showing(m_Offerwall); }

// Closes at most one page per call, the video before the interstitial before the offerwall, by the
// same path as the page's own close button, so the game gets the same events. The banner is not
// touched.
void LocalAdNetwork::CloseAd() {
    if (Showing(m_Video)) CloseVideo();
    else if (Showing(m_Interstitial)) CloseInterstitial();
    else if (Showing(m_Offerwall)) CloseOfferwall();
}
