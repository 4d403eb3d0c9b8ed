#pragma once
#include "engine/Input.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Node;

// Headless automation: a text script, one command a line, run between frames. Commands:
//   wait SECONDS | frames N | tap PATH | tap-at X Y | key back|left | type TEXT
//   until-top CLASS [TIMEOUT] | expect-top CLASS | expect-text PATH TEXT | screenshot NAME | quit
//   until-text PATH TEXT              waits until the label at PATH reads TEXT
// and, for the story (reading presses the reader's advance key, a line at a time):
//   read-to-choice [TIMEOUT]          reads on until a choice can be taken
//   choose N [TIMEOUT]                touches the N-th option of the open choice (1 is the first)
//   until-line DIRECTION LINE [TIMEOUT]  reads on until that line of that direction is shown
//   skip-line [TIMEOUT]               finishes the line on screen and moves past it (or until
//                                     another screen comes to the top)
//   on-top CLASS PATH                 from here on, whenever CLASS is the top layer, taps PATH
//                                     first (screens that come up only sometimes)
// PATH names a node by its path from a node of that name anywhere in the scene
// ("UIBasePopup/Root/BtnConfirm"); X Y are design units with the origin at the centre.
// CLASS "none" stands for no top layer.
// Blank lines and lines starting with "#" are skipped.
class InputScript {
public:
    struct StoryPlace {
        int direction = 0;
        int line = 0;
        bool operator==(const StoryPlace&) const = default;
    };
    struct Hooks {
        std::function<std::string()> topLayer;                    // class name of the top layer, "" when none
        std::function<bool(const std::string& name)> screenshot;  // saves the last frame as NAME
        // Real seconds from any start. When set, an until-top timeout also waits that long in
        // real time: servers answer in real time, and headless frames can run far faster.
        std::function<double()> realSeconds;
    };
    // What the story commands read. Unset: they fail.
    struct StoryHooks {
        // The line on screen; nullopt when no story plays.
        std::function<std::optional<StoryPlace>()> place;
        // The options of the open choice, in reading order, once they take a touch; empty
        // while no choice is open or an option's purchase is being answered.
        std::function<std::vector<Node*>()> options;
    };
    enum class Status { Running, Done, Quit, Failed };

    InputScript(ScriptedInput& input, Hooks hooks) : m_Input(input), m_Hooks(std::move(hooks)) {}
    // False (with Error()) when the file cannot be read or a line is malformed.
    bool LoadFile(const std::string& path);
    bool LoadText(const std::string& text);
    // Runs commands until one has to wait for later frames. Call once before each frame with
    // that frame's duration.
    Status Step(float dt);
    void SetStoryHooks(StoryHooks hooks) { m_Story = std::move(hooks); }
    const std::string& Error() const { return m_sError; }
    // The node a PATH names: the first active match in scene order; null when none.
    static Node* FindPath(const std::string& path);
    static constexpr float kDefaultTimeout = 10;
    // Reading a whole episode a line at a time takes longer than a screen change.
    static constexpr float kStoryTimeout = 120;

private:
    struct Command {
        int line = 0;
        std::string verb;
        std::vector<std::string> args;
        std::string rest;  // everything after the verb (type, expect-text)
    };
    Status Fail(const Command& c, const std::string& why);
    // One frame of a story command: Running while it reads on, else done or failed.
    Status StepStory(const Command& c);
    bool Parse(const std::string& text);

    ScriptedInput& m_Input;
    Hooks m_Hooks;
    StoryHooks m_Story;
    std::vector<Command> m_Commands;
    std::vector<std::pair<std::string, std::string>> m_OnTop;  // class, path
    std::string m_sAnsweredTop;  // the top layer an on-top rule last tapped
    size_t m_nNext = 0;
    std::string m_sError;
    // The wait in progress.
    bool m_bWaiting = false;
    float m_fWaited = 0;
    double m_dRealStart = 0;
    int m_nFramesLeft = 0;
    std::optional<StoryPlace> m_StartPlace;  // where skip-line began
    std::string m_sStartTop;                 // and the top layer then
    float m_fSincePress = 0;
    static constexpr float kPressInterval = 0.15f;
};
