#pragma once
#include "ContentTree.h"

#include <string>
#include <vector>

namespace pack {

// A picture, sound or voice that the game will load: the package it is looked up in, its
// path there, and for an atlas the sprite wanted from it. `file` and `line` say which row
// asks for it first (empty for the ones the client asks for by itself).
struct AssetRef {
    std::string package;
    std::string path;
    std::string sprite;
    std::string file;
    int line = 0;
    std::string text;  // for a voice, the text of the line it speaks (as written, with markup)
    int speaker = 0;   // for a voice, the line's CHAR_CODE (0: narration)
};

// Every asset the content and the client name, once each, in a stable order. The picture
// and sound generator makes exactly these; a check against built packages walks the same list.
std::vector<AssetRef> CollectAssetRefs(const ContentTree& tree);

}  // namespace pack
