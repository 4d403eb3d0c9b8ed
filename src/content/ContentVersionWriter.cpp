/*
 * Builds each package in memory, writes it and records its MD5 hash and size, then writes a
 * manifest package listing the hashes. BundleData.json holds the manifest's own hash, so a client
 * can check the whole version starting from that one file. Write stops at the first failure and
 * leaves the files already written.
 */
#include "content/ContentVersionWriter.h"

#include "data/records/ASSET_BUNDLE_DATA.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleManifest.h"
#include "engine/FileUtil.h"
#include "engine/Md5.h"
#include "engine/PackageCache.h"
#include "engine/meta/RecordJson.h"

std::string ContentVersionWriter::VersionFolder(const std::string& outRoot, int version) {
    return FileUtil::Join(FileUtil::Join(outRoot, "AOS"), std::to_string(version));
}

bool ContentVersionWriter::Write(const std::string& outRoot, int version, const Packages& packages, std::string* error) {
    std::string dir = VersionFolder(outRoot, version);
    if (!FileUtil::MakeDirs(dir)) {
        if (error) *error = "cannot create " + dir;
        return false;
    }
    AssetBundleManifest manifest;
    ASSET_BUNDLE_DATA data;
    for (const auto& [name, assets] : packages) {
        // The manifest goes into the same folder, so a package of that name would be overwritten
        // by it.
        if (!PackageCache::IsValidName(name) || name == kManifestName) {
            if (error) *error = "package name '" + name + "' is not a plain lower-case name";
            return false;
        }
        std::string bytes = AssetBundle::Build(assets);
        if (!FileUtil::WriteAtomic(FileUtil::Join(dir, name), bytes)) {
            if (error) *error = "cannot write package " + name;
            return false;
        }
        manifest.bundles.emplace_back(name, Md5::Of(bytes));
        // Packages of 300 and 700 bytes give a TOTAL_SIZE of 1000. BundleManager passes the single
        // sizes to its packets as the expected length.
        data.BUNDLE_SIZE[name] = static_cast<double>(bytes.size());
        data.TOTAL_SIZE += static_cast<double>(bytes.size());
    }
    std::string manifestBytes = AssetBundle::Build({{std::string(AssetBundleManifest::kAssetName), manifest.ToText()}});
    if (!FileUtil::WriteAtomic(FileUtil::Join(dir, kManifestName), manifestBytes)) {
        if (error) *error = "cannot write the manifest";
        return false;
    }
    data.MANIFEST_NAME = kManifestName;
    data.HASH = Md5::Of(manifestBytes);
    // Written last, so that everything it refers to is already in place.
    if (!FileUtil::WriteAtomic(FileUtil::Join(dir, "BundleData.json"), nm_json::WriteJson(data).dump(1))) {
        if (error) *error = "cannot write BundleData.json";
        return false;
    }
    return true;
}
