#pragma once
#include "content/AssetBundleConstants.h"
#include "content/ContentVersionWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace pack {

// Turns content source trees into the packages of one content version. A source tree has one
// folder per package kind (Scripts, BG, Voice, ...); a file's asset path is the kind's asset
// folder plus its path inside the kind's folder (BG/ROOF.png -> "Textures/BG/ROOF.png" in the
// package "bg"). Several trees may be given (hand-written content and generated art); a path
// given by two trees is an error.
class ContentPacker {
public:
    struct Options {
        std::vector<std::string> sources;
        std::string out;
        int version = 0;
        // Prepended to every asset path: the client's bundle target directory.
        std::string assetPrefix = AssetBundleConstants{}.BundleTargetDirectory;
    };
    // Reports progress lines ("scripts: 12 assets, 40.1 KiB") to `progress` when given.
    static bool Build(const Options& options, std::string* error, const std::function<void(const std::string&)>& progress = {});
    // The asset folder of a package kind, e.g. "Textures/BG/" for BG; empty for an unknown kind.
    static std::string AssetFolderOf(const std::string& kind);
    // Reads the trees into packages without writing anything.
    static bool Collect(const Options& options, ContentVersionWriter::Packages& packages, std::string* error);
};

}  // namespace pack
