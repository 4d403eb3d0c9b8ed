#pragma once
#include <string>

// The content-package settings asset: whether assets come from packages and the path prefix
// of every asset inside a package. The package-building fields are the tools' only.
struct AssetBundleConstants {
    bool UseBundle = true;
    std::string BundleTargetDirectory = "Assets/Editor Default Resources/BundleResources/";
    std::string BundleDirectory = "Assets/AssetBundles/";
};
