#include "story/StoryEnd.h"

#include "core/GameManager.h"
#include "core/UIBasePopup.h"
#include "core/UIFade.h"
#include "core/UtilManager.h"
#include "data/DataManager.h"
#include "engine/Node.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "story/BadEndingFlow.h"
#include "story/ScriptManager.h"
#include "story/UIScriptOption.h"

using kTYPE = ScriptManager::kTYPE;

bool StoryEnd::IsPending(const ScriptManager& d) {
    if (!d.m_bFinishing) return false;
    DownloadManager* dm = DownloadManager::Instance();
    if (dm->QueueCount() > 0 || dm->IsDownloading()) return true;
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    return popup && popup->GetNode()->ActiveSelf();
}

void StoryEnd::Finish(ScriptManager& d, bool giveUp) {
    // The player reports the end on every touch (every frame in auto mode) until the story
    // closes; the end is handled once while its request or popup is open. After a refused
    // request and its error popup, the next touch tries again.
    if (IsPending(d)) return;
    d.m_bFinishing = true;
    if (d.IsReplay()) {
        d.DisposeUI();
        return;
    }
    Ref<ScriptManager> self(&d);
    if (giveUp) {
        int dir = d.GetCurrentDirectionIndex(), line = d.GetCurrentIndex();
        d.SaveFollowingData([self, dir, line] {
            if (auto& escape = ScriptManager::GetHooks().storyEscape) escape(dir, line);
            if (ScriptManager* me = self.Get()) me->DisposeUI();
        });
        return;
    }
    const FOLLOWING_DATA& f = DataManager::Instance()->UserData().FOLLOWING;
    if (f.NEXT_DIR_INDEX != 0) {
        if (auto& end = ScriptManager::GetHooks().storyEnd) end(d.GetCurrentDirectionIndex());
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
        if (ScriptManager* me = self.Get()) me->EndStory();
    };
    NetworkManager* net = NetworkManager::Instance();
    kTYPE type = d.CurrentType();
    if (ScriptManager::IsEnding(static_cast<int>(type))) net->ReqResetMainStory(static_cast<int>(type), end);
    else if (type == kTYPE::SideStory) net->ReqFinishSideStory(current->INDEX, end);
    else net->ReqFinishStory(current->NEXT_SCEN_NUMBER, end);
}

void StoryEnd::Dispose(ScriptManager& d) {
    d.m_bFinishing = false;
    d.m_nFatalSelect = 0;
    if (auto& hide = ScriptManager::GetHooks().hideBanner) hide();
    d.ClearLogs();
    d.DisposeState();
    d.ReleaseFocus();
    Ref<ScriptManager> self(&d);
    GameManager::Instance()->Push<UIFade>(Constants::kPREFAB_UI_FADE, [self] {
        ScriptManager* me = self.Get();
        if (!me) return;
        me->Hide();
        GameManager::Instance()->Pop<UIScriptOption>();
        auto& showCredit = ScriptManager::GetHooks().showCredit;
        bool credits = !me->IsReplay() && (me->m_Type == kTYPE::HiddenEnding || me->m_Type == kTYPE::HappyEnding) && showCredit &&
                       me->m_CurrentDirectionSeqData;
        int scen = me->m_CurrentDirectionSeqData ? me->m_CurrentDirectionSeqData->SCEN_NUMBER : 0;
        me->m_CurrentDirectionSeqData.reset();
        me->m_Progress.EndReplay();
        if (credits) showCredit(scen);
        else ShowInterstitialAd([self] {
            if (self.Get()) ScriptManager::ShowLobby();
        });
    });
}

void StoryEnd::ShowInterstitialAd(std::function<void()> continuation) {
    DataManager* dm = DataManager::Instance();
    int min = dm->GetValue(Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER);
    int rate = dm->GetValue(Constants::kIVALUE_INTERSTITIAL_AD_RATE);
    auto& show = ScriptManager::GetHooks().showInterstitial;
    if (min < dm->UserData().ROUND.MAIN_INDEX && UtilManager::Instance()->CheckRate(rate) && show && show(continuation)) return;
    if (continuation) continuation();
}
