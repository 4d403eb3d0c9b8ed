#pragma once
// Story scripts (Story/*.story) compiled to the story tables the game reads.
#include "Diagnostics.h"
#include "ScriptFile.h"

#include <map>
#include <string>
#include <vector>

namespace pack {

// Where each row of the compiled tables came from, so a problem the checker finds in a table
// is told at the script line the writer wrote.
class SourceMap {
public:
    void Add(const std::string& table, int tableLine, const ScriptPos& pos) { m_Rows[table][tableLine] = pos; }
    // The script position of a compiled table's row; nullptr when the row is not compiled.
    const ScriptPos* Find(const std::string& table, int tableLine) const;
    // Problems in compiled tables moved to their script lines; the rest as they were.
    Diagnostics Remap(const Diagnostics& diag) const;

private:
    std::map<std::string, std::map<int, ScriptPos>> m_Rows;
};

class ScriptCompiler {
public:
    static constexpr const char* kStoryFolder = "Story";

    // A tree whose story is written as scripts: it has a Story folder.
    static bool IsScriptTree(const std::string& root);

    // Writes `root` with its scripts compiled into `out`: every file but the scripts copied,
    // plus DIRECTION_SEQ, ENDING_SEQ, BAD_ENDING, SELECT and one episode and one line-text
    // file per script. False, with the problems in `diag`, when a script cannot be read; then
    // nothing is written.
    static bool Compile(const std::string& root, const std::string& out, Diagnostics& diag,
                        SourceMap* map = nullptr, std::vector<ScriptFile>* scripts = nullptr);

    // The parsed scripts of `root`, sorted by file name; false on the first broken file.
    static bool Parse(const std::string& root, std::vector<ScriptFile>& scripts, Diagnostics& diag);
};

}  // namespace pack
