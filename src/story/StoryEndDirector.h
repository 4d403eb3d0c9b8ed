#pragma once
#include "engine/Object.h"
#include "engine/meta/Enum.h"
#include "story/records/DIRECTION_SEQ_DATA.h"
#include "story/records/EPISODE_DATA.h"
#include "story/records/SELECT_DATA.h"

#include <functional>
#include <optional>
#include <vector>

// What the close of a story (StoryEnd) and the bad-ending course (BadEndingFlow) ask of the
// director that plays it (ScriptManager), so that neither needs the director's class.
class StoryEndDirector {
public:
    NM_NESTED_ENUM(kTYPE, None = 0, Prologue = 1, MainStory = 2, SideStory = 5, HiddenEnding = 91, HappyEnding = 92,
                   NormalEnding = 93, BadEnding = 94)

    // The director while it exists: requests and popups outlive it.
    class Handle {
    public:
        explicit Handle(StoryEndDirector& director) : m_Life(director.AsObject()), m_Director(&director) {}
        StoryEndDirector* Get() const { return m_Life ? m_Director : nullptr; }

    private:
        Ref<Object> m_Life;
        StoryEndDirector* m_Director;
    };

    virtual ~StoryEndDirector() = default;
    virtual Object* AsObject() = 0;

    // The story being played.
    virtual kTYPE CurrentType() const = 0;
    virtual const BASE_DIRECTION_SEQ_DATA* CurrentDirection() const = 0;
    virtual int GetCurrentDirectionIndex() const = 0;
    virtual int CurrentLine() const = 0;
    virtual bool IsReplay() const = 0;
    virtual const EPISODE_DATA* EpisodeLine(int line) const = 0;
    // The choice codes of the episode's lines.
    virtual std::vector<int> EpisodeSelectCodes() const = 0;
    virtual const std::vector<SELECT_DATA>& SelectRows() const = 0;
    virtual std::optional<int> FindBadEndingScene(int badIndex) const = 0;

    // The end being handled (its request or popup may still be open).
    virtual bool IsFinishing() const = 0;
    virtual void SetFinishing(bool finishing) = 0;
    virtual void SetFatalSelect(int selectIndex) = 0;

    virtual void PlayGame(bool linkStory, int line) = 0;
    virtual void PlayDirection(int index) = 0;
    virtual void SaveFollowingData(std::function<void()> callback) = 0;
    virtual void AddCompleteStory(int index) = 0;
    virtual void EndStory() = 0;
    virtual void DisposeUI() = 0;
    virtual void ClearReadingLog() = 0;
    // The talk and choice state and the focus subscription go.
    virtual void CloseStage() = 0;
    // The stage is hidden and the played direction forgotten (the replay ends with it).
    virtual void HideStage() = 0;
    virtual void ForgetDirection() = 0;
};
