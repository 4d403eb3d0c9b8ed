#pragma once
#include "engine/meta/Enum.h"
#include "story/records/VN_SCRIPT_DATA.h"

#include <string>
#include <vector>

NM_ENUM(kAUTO, None, Auto, FastAuto)

// What the story screens ask of the script player that drives them (the story director in
// the game, a test director in tests). The player registers itself while it exists.
class ScriptDirector {
public:
    virtual ~ScriptDirector() = default;
    // The live director, or null when no story player exists.
    static ScriptDirector* Current() { return s_Current; }

    virtual kAUTO GetAuto() const = 0;
    virtual void SetAuto(kAUTO value) = 0;
    // The reading log of the current play, oldest first.
    virtual void AddLog(int charCode, const std::string& text) = 0;
    virtual const std::vector<SCRIPT_LOG_DATA>& GetLogs() const = 0;
    virtual void FinishEpisode(bool giveUp) = 0;
    // The director's own notifications (Pause, Resume, ...), matched by member name.
    virtual void NotifyDirector(const EnumValue& value) = 0;
    // A replay (an ending watched again from the case file) records nothing of the reader's.
    virtual bool IsReplay() const { return false; }

protected:
    static inline ScriptDirector* s_Current = nullptr;
};
