#pragma once
#include "engine/meta/Record.h"

#include <cstdint>
#include <map>
#include <string>

// BundleData.json of a content version.
struct ASSET_BUNDLE_DATA {
    std::string MANIFEST_NAME;
    std::string HASH;  // the manifest package's MD5, 32 hexadecimal digits
    std::map<std::string, double> BUNDLE_SIZE;  // package name -> bytes
    double TOTAL_SIZE = 0;
    NM_RECORD(ASSET_BUNDLE_DATA, MANIFEST_NAME, HASH, BUNDLE_SIZE, TOTAL_SIZE)
};
