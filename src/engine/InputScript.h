#pragma once
#include "engine/Input.h"

#include <functional>
#include <string>
#include <vector>

class Node;

// Headless automation: a text script, one command a line, run between frames. Commands:
//   wait SECONDS | frames N | tap PATH | tap-at X Y | key back|left | type TEXT
//   until-top CLASS [TIMEOUT] | expect-top CLASS | expect-text PATH TEXT | screenshot NAME | quit
// PATH names a node by its path from a node of that name anywhere in the scene
// ("UIBasePopup/Root/BtnConfirm"); X Y are design units with the origin at the centre.
// CLASS "none" stands for no top layer.
// Blank lines and lines starting with "#" are skipped.
class InputScript {
public:
    struct Hooks {
        std::function<std::string()> topLayer;                    // class name of the top layer, "" when none
        std::function<bool(const std::string& name)> screenshot;  // saves the last frame as NAME
        // Real seconds from any start. When set, an until-top timeout also waits that long in
        // real time: servers answer in real time, and headless frames can run far faster.
        std::function<double()> realSeconds;
    };
    enum class Status { Running, Done, Quit, Failed };

    InputScript(ScriptedInput& input, Hooks hooks) : m_Input(input), m_Hooks(std::move(hooks)) {}
    // False (with Error()) when the file cannot be read or a line is malformed.
    bool LoadFile(const std::string& path);
    bool LoadText(const std::string& text);
    // Runs commands until one has to wait for later frames. Call once before each frame with
    // that frame's duration.
    Status Step(float dt);
    const std::string& Error() const { return m_sError; }
    // The node a PATH names: the first active match in scene order; null when none.
    static Node* FindPath(const std::string& path);
    static constexpr float kDefaultTimeout = 10;

private:
    struct Command {
        int line = 0;
        std::string verb;
        std::vector<std::string> args;
        std::string rest;  // everything after the verb (type, expect-text)
    };
    Status Fail(const Command& c, const std::string& why);
    bool Parse(const std::string& text);

    ScriptedInput& m_Input;
    Hooks m_Hooks;
    std::vector<Command> m_Commands;
    size_t m_nNext = 0;
    std::string m_sError;
    // The wait in progress.
    bool m_bWaiting = false;
    float m_fWaited = 0;
    double m_dRealStart = 0;
    int m_nFramesLeft = 0;
};
