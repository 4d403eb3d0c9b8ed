#pragma once
#include "ContentTree.h"
#include "Diagnostics.h"

#include <string>
#include <vector>

namespace pack {

// Looks up every picture, sound and voice the content and the client name (CollectAssetRefs)
// in the source trees that will be packed together, the way the client will: a file in the
// package's folder, and for an atlas its ".prefab" table, the sprite in it and its sheet.
class AssetChecker {
public:
    // `sources`: every tree packed into the version (the story tree and the art trees).
    static void Check(const ContentTree& tree, const std::vector<std::string>& sources, Diagnostics& diag);
};

}  // namespace pack
