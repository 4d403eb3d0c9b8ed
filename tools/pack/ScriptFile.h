#pragma once
// One story script parsed: the rows it compiles to, each with the script position it came from.
#include "ContentTree.h"

#include <string>
#include <vector>

namespace pack {

// A place in a script: the file (relative to the tree), 1-based line and column (characters).
struct ScriptPos {
    std::string file;
    int line = 0;
    int column = 0;
};

template <class T>
struct Placed {
    T data;
    ScriptPos pos;
};

struct ScriptLine {
    EPISODE_DATA row;
    std::string text;      // the words; for a label line, the choice's caption
    ScriptPos pos;         // where the words (or the caption) start
    ScriptPos attrsPos;    // the first "@" line that applies to it; pos when none
    bool label = false;    // an option line: never played, its text is the button's caption
    bool boxGiven = false; // "@box" was written
};

struct ScriptFile {
    std::string file;  // "Story/EP_05.story"
    std::string stem;  // "EP_05": the episode and line-text file names
    std::vector<Placed<DIRECTION_SEQ_DATA>> directions;
    std::vector<Placed<ENDING_SEQ_DATA>> endings;
    std::vector<Placed<BAD_ENDING_DATA>> badEndings;
    // Texts the script holds itself ("about"): code, words, where written.
    std::vector<Placed<STRING_DATA>> texts;
    std::vector<ScriptLine> lines;  // line INDEX = position + 1
    std::vector<Placed<SELECT_DATA>> options;
};

}  // namespace pack
