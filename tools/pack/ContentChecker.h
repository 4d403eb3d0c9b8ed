#pragma once
#include "ContentTree.h"
#include "Diagnostics.h"

#include <string>
#include <vector>

namespace pack {

// Lints a story content tree: every file a table names exists, rows have the record's shape,
// keys are unique, every choice group has rows and label lines, every text code the content
// or the client uses is in the text table, and every line, branch, direction, ending and bad
// ending is reached by some play. Pictures, sounds and voices are looked up only when the
// art trees packed with the story are given, since most of them are generated in the build.
class ContentChecker {
public:
    // `clientTextCodes`: the bundle text codes the client looks up by number.
    // `artTrees`: the other source trees packed with `root`; when given, every picture, sound
    // and voice must be held by one of the trees.
    static Diagnostics Check(const std::string& root, const std::vector<int>& clientTextCodes,
                             const std::vector<std::string>& artTrees = {});
    static Diagnostics Check(const ContentTree& tree, const std::vector<int>& clientTextCodes, Diagnostics diag);
};

// Reads a JSON array of integers; nullopt with a message on failure.
std::optional<std::vector<int>> ReadCodeList(const std::string& path, std::string& error);

}  // namespace pack
