#pragma once
// What a player would see wrong in a script that compiles: text that does not fit its box or
// button, broken colour markup or placeholders, empty lines, unknown box styles, bad branches
// that do not end the episode, a fatal option a timer may pick.
#include "Diagnostics.h"
#include "ScriptFile.h"

#include <string>
#include <vector>

namespace pack {

class ScriptLint {
public:
    // `root`: the compiled tree (its text table and the client's layouts are read from it).
    static void Lint(const std::vector<ScriptFile>& scripts, const std::string& root, Diagnostics& diag);

    // Problems of one text's markup: unclosed or stray colour tags, placeholders other than
    // "{0}". Empty when the text is well formed.
    static std::vector<std::string> MarkupProblems(const std::string& text);
};

}  // namespace pack
