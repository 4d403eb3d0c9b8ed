#pragma once
#include <map>
#include <string>

// Writes one content version in the content-server layout: {out}/AOS/{version}/ with one file
// per package, the manifest package and BundleData.json. Packages are written in name order
// and byte-identically for equal inputs, so unchanged packages keep their hashes.
class ContentVersionWriter {
public:
    static constexpr const char* kManifestName = "manifest";

    using Assets = std::map<std::string, std::string>;        // asset path -> bytes
    using Packages = std::map<std::string, Assets>;            // package name -> assets

    // Returns false with `error` set when a name is unsafe or a file cannot be written.
    static bool Write(const std::string& outRoot, int version, const Packages& packages, std::string* error);
    static std::string VersionFolder(const std::string& outRoot, int version);
};
