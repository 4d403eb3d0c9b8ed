#pragma once
#include <string>

// Makes the pictures, music, effects and voices of a story's asset list (the output of
// `nightmark-pack assets`) as a content source tree: one folder per package kind, so
// `nightmark-pack build` packs it beside the story tree. Output depends only on the list,
// the face positions and this code.
class ContentArt {
public:
    struct Options {
        std::string list;           // the asset list
        std::string out;            // the tree to write (created when missing)
        std::string facePositions;  // CharacterConstants.asset; empty: faces at a default place
    };
    static bool Run(const Options& options, std::string* error);
};
