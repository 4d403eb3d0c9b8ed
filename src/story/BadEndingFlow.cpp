#include "story/BadEndingFlow.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "story/StoryEndDirector.h"
#include "story/StoryHooks.h"
#include "story/StoryProgress.h"
#include "story/UIBadEndCard.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {
constexpr int kTEXT_BAD_ENDING = 51018, kTEXT_BAD_ENDING_NO_AD = 51026, kTEXT_BAD_ENDING_RETRY = 51027,
              kTEXT_VIDEO_NOT_LOADED = 51022;
}  // namespace

void BadEndingFlow::Start(StoryEndDirector& director) {
    // The ending's title is the case file's name for its scene ("6233" and the scene number).
    std::string title;
    if (auto scene = director.FindBadEndingScene(DataManager::Instance()->UserData().FOLLOWING.BAD_INDEX)) {
        char code[16];
        // The scene is padded to two digits: scene 3 gives "623303", which becomes text key
        // 623303. With no scene found the title stays empty.
        std::snprintf(code, sizeof code, "6233%02d", *scene);
        title = TextManager::Instance()->GetBundleText(std::atoi(code));
    }
    StoryEndDirector::Handle self(director);
    GameManager::Instance()->Push<UIBadEndCard>(
        [self, title](UIBadEndCard* card) {
            // Without a card there is nothing to close, so the question is asked at once and the
            // story does not stall.
            if (!card) {
                if (StoryEndDirector* me = self.Get()) ShowPopup(*me);
                return;
            }
            card->UpdateUI(title, [self] {
                if (StoryEndDirector* me = self.Get()) ShowPopup(*me);
            });
        },
        UIBadEndCard::kPREFAB);
}

void BadEndingFlow::ShowPopup(StoryEndDirector& director) {
    UIBasePopup* popup = GameManager::Instance()->GetObject<UIBasePopup>();
    StoryEndDirector::Handle self(director);
    auto cancel = [self] {
        if (StoryEndDirector* me = self.Get()) Cancel(*me);
    };
    if (!popup) {
        Log::Error("ScriptManager", "no common popup for the bad ending");
        cancel();
        return;
    }
    // Owners of the remove-ad item may retry directly; everyone else has to watch a rewarded video
    // first.
    if (DataManager::Instance()->HasItem(Constants::kITEM_REMOVE_AD, 1, false)) {
        popup->UpdateUI(kTEXT_BAD_ENDING_NO_AD, true);
        popup->UpdateYesButton(kTEXT_BAD_ENDING_RETRY, true, [self] {
            if (StoryEndDirector* me = self.Get()) Retry(*me);
        });
    } else {
        popup->UpdateUI(kTEXT_BAD_ENDING, true);
        popup->UpdateYesButton(Constants::kTEXT_CONFIRM, false, [self] {
            if (!self.Get()) return;
            // Only a rewarded video leads to Retry. Other results bring the same question back,
            // with a toast on top when no video was loaded, so the reader can try again or cancel.
            auto result = [self](StoryHooks::kVIDEO_RESULT r) {
                StoryEndDirector* me = self.Get();
                if (!me) return;
                if (r == StoryHooks::kVIDEO_RESULT::Rewarded) {
                    if (auto& ad = StoryHooks::Get().adBadEnding) ad(me->GetCurrentDirectionIndex(), me->CurrentLine());
                    Retry(*me);
                    return;
                }
                if (r == StoryHooks::kVIDEO_RESULT::NotLoaded)
                    if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(kTEXT_VIDEO_NOT_LOADED, 0, false);
                ShowPopup(*me);
            };
            if (auto& video = StoryHooks::Get().showRewardedVideo) video(kAD::BadEnding, result);
            else result(StoryHooks::kVIDEO_RESULT::NotLoaded);
        });
    }
    popup->UpdateNoButton(Constants::kTEXT_CANCEL, false, cancel);
    popup->SetIgnoreBackgroundTouch(true);
}

void BadEndingFlow::Retry(StoryEndDirector& director) {
    int line = DataManager::Instance()->UserData().FOLLOWING.BAD_SCRIPT_INDEX;
    // The reader goes back to the choice: the answer that led here is no longer taken, and it
    // is marked when the choice is offered again.
    const EPISODE_DATA* at = director.EpisodeLine(line);
    // Code 0 stands for no choice at this line. The filter below then matches nothing, so no
    // answer is taken back and the fatal mark is set to 0.
    const int code = at ? at->SELECT_CODE : 0;
    std::vector<int> fatal = StoryProgress::RecordedAnswers(director.SelectRows(), [code](int c) { return code != 0 && c == code; });
    // Has to happen before fatal is moved into TakeBackBadEnding. If several recorded answers
    // match, the last one is marked.
    director.SetFatalSelect(fatal.empty() ? 0 : fatal.back());
    StoryEndDirector::Handle self(director);
    // The line was copied at the top, so the replay position does not depend on what taking the
    // ending back does to the saved progress.
    StoryProgress::TakeBackBadEnding(std::move(fatal), [self, line] {
        if (StoryEndDirector* me = self.Get()) {
            me->ClearReadingLog();
            me->PlayGame(false, line);
        }
    });
}

void BadEndingFlow::Cancel(StoryEndDirector& director) {
    // The episode starts over: every answer given in it is open again.
    std::vector<int> lines = director.EpisodeSelectCodes();
    // The set drops repeated codes and serves the lookup below. If the episode offers codes 3 and
    // 5 and the recorded answers are 3 and 7, only 3 is taken back; 7 belongs elsewhere and stays.
    std::set<int> codes(lines.begin(), lines.end());
    StoryEndDirector::Handle self(director);
    StoryProgress::TakeBackBadEnding(StoryProgress::RecordedAnswers(director.SelectRows(), [&codes](int c) { return codes.count(c) > 0; }),
                                     [self] {
                                         if (StoryEndDirector* me = self.Get()) me->PlayGame(false, 0);
                                     });
}
