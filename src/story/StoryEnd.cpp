/*
 * Carries a story from its last line, or from the player giving up, to whatever comes next. Finish
 * marks the director as finishing and takes the first exit that applies: a replay, giving up, a
 * next direction, a bad ending, or reporting the completion to the server. Dispose clears that
 * mark, closes the stage and pushes a fade, whose callback chooses between the credits and the
 * interstitial path to the lobby. Callbacks reach the director through a Handle, because it may be
 * gone when they run.
 */
#include "story/StoryEnd.h"

#include "core/GameManager.h"
#include "core/UIBasePopup.h"
#include "core/UIFade.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "story/BadEndingFlow.h"
#include "story/StoryEndDirector.h"
#include "story/StoryHooks.h"
#include "story/StoryTables.h"
#include "story/UIScriptOption.h"

using kTYPE = StoryEndDirector::kTYPE;

bool StoryEnd::IsPending(const StoryEndDirector& d) {
    // The flag is tested before the download queue, so a request unrelated to the end does not
    // block the first report.
    if (!d.IsFinishing()) return false;
    DownloadManager* dm = DownloadManager::Instance();
    if (dm->QueueCount() > 0 || dm->IsDownloading()) return true;
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    return popup && popup->GetNode()->ActiveSelf();
}

void StoryEnd::Finish(StoryEndDirector& d, bool giveUp) {
    // The player reports the end on every touch (every frame in auto mode) until the story
    // closes; the end is handled once while its request or popup is open. After a refused
    // request and its error popup, the next touch tries again.
    if (IsPending(d)) return;
    d.SetFinishing(true);
    if (d.IsReplay()) {
        d.DisposeUI();
        return;
    }
    StoryEndDirector::Handle self(d);
    if (giveUp) {
        // Both are read before the request, so the escape hook still gets the place that was left
        // even if the director is gone by the time the callback runs.
        int dir = d.GetCurrentDirectionIndex(), line = d.CurrentLine();
        d.SaveFollowingData([self, dir, line] {
            if (auto& escape = StoryHooks::Get().storyEscape) escape(dir, line);
            if (StoryEndDirector* me = self.Get()) me->DisposeUI();
        });
        return;
    }
    const FOLLOWING_DATA& f = DataManager::Instance()->UserData().FOLLOWING;
    // The next direction takes precedence over the bad-ending mark: with NEXT_DIR_INDEX 12 and
    // BAD_INDEX 3, direction 12 plays. Neither branch records the story as completed.
    if (f.NEXT_DIR_INDEX != 0) {
        if (auto& end = StoryHooks::Get().storyEnd) end(d.GetCurrentDirectionIndex());
        d.PlayDirection(f.NEXT_DIR_INDEX);
        return;
    }
    if (f.BAD_INDEX != 0) {
        BadEndingFlow::Start(d);
        return;
    }
    const BASE_DIRECTION_SEQ_DATA* current = d.CurrentDirection();
    if (!current) {
        d.DisposeUI();
        return;
    }
    d.AddCompleteStory(current->INDEX);
    auto end = [self] {
        if (StoryEndDirector* me = self.Get()) me->EndStory();
    };
    NetworkManager* net = NetworkManager::Instance();
    kTYPE type = d.CurrentType();
    if (StoryTables::IsEnding(static_cast<int>(type))) net->ReqResetMainStory(static_cast<int>(type), end);
    else if (type == kTYPE::SideStory) net->ReqFinishSideStory(current->INDEX, end);
    else net->ReqFinishStory(current->NEXT_SCEN_NUMBER, end);
}

void StoryEnd::Dispose(StoryEndDirector& d) {
    // Undoes what Finish set, so the end of the next story is not taken for one still pending.
    d.SetFinishing(false);
    d.SetFatalSelect(0);
    if (auto& hide = StoryHooks::Get().hideBanner) hide();
    d.ClearReadingLog();
    d.CloseStage();
    StoryEndDirector::Handle self(d);
    GameManager::Instance()->Push<UIFade>(Constants::kPREFAB_UI_FADE, [self] {
        StoryEndDirector* me = self.Get();
        if (!me) return;
        me->HideStage();
        GameManager::Instance()->Pop<UIScriptOption>();
        auto& showCredit = StoryHooks::Get().showCredit;
        // Type, direction and scene number must be read before ForgetDirection, which drops the
        // direction that current points to. The replay test belongs here too, since the replay
        // ends with that call.
        const kTYPE type = me->CurrentType();
        const BASE_DIRECTION_SEQ_DATA* current = me->CurrentDirection();
        bool credits = !me->IsReplay() && (type == kTYPE::HiddenEnding || type == kTYPE::HappyEnding) && showCredit && current;
        int scen = current ? current->SCEN_NUMBER : 0;
        me->ForgetDirection();
        if (credits) showCredit(scen);
        else ShowInterstitialAd([self] {
            if (self.Get()) ShowLobby();
        });
    });
}

void StoryEnd::ShowLobby() {
    GameManager* gm = GameManager::Instance();
    if (ZpObject* lobby = gm->FindTypeName("UILobby")) lobby->Show();
    else if (ComponentRegistry::Has("UILobby")) gm->PushTypeName("UILobby", Constants::kPREFAB_UI_LOBBY);
}

void StoryEnd::ShowInterstitialAd(std::function<void()> continuation) {
    DataManager* dm = DataManager::Instance();
    int min = dm->GetValue(Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER);
    int rate = dm->GetValue(Constants::kIVALUE_INTERSTITIAL_AD_RATE);
    auto& show = StoryHooks::Get().showInterstitial;
    // The comparison is strict: with a minimum of 3, advertisements start at episode 4. The hook
    // is asked last, and when it returns true it has taken over the continuation, which therefore
    // must not run here as well.
    if (min < dm->UserData().ROUND.MAIN_INDEX && UtilManager::Instance()->CheckRate(rate) && show && show(continuation)) return;
    if (continuation) continuation();
}
