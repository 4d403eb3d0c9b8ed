#pragma once
#include "Diagnostics.h"
#include "ScriptFile.h"

#include <map>
#include <optional>
#include <string>

namespace pack {

// Reads one story script. The first problem stops the file: what follows a broken line would
// only repeat it.
class ScriptParser {
public:
    // `cast`: speaker name -> character code (the lowest code with that name text).
    // `codeNames`: character code -> name text, for "name#code".
    static std::optional<ScriptFile> Parse(const std::string& file, const std::string& text,
                                           const std::map<std::string, int>& cast,
                                           const std::map<int, std::string>& codeNames, Diagnostics& diag);
};

}  // namespace pack
