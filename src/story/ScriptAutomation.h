#pragma once
#include "engine/InputScript.h"

// What an input script reads of the story: the line on screen and the options of the open
// choice. The client and the tests hand these to InputScript::SetStoryHooks.
class ScriptAutomation {
public:
    static std::optional<InputScript::StoryPlace> Place();
    // Text options (named Option1, Option2, ... under UISelect/Root) or the two pictures (Left, Right).
    static std::vector<Node*> Options();
    static InputScript::StoryHooks Hooks() { return {&Place, &Options}; }
};
