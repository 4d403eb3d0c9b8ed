/*
 * Gathers the files of the source trees into in-memory packages and hands them to the version
 * writer. Build refuses a bad version first, then has Collect read the trees, then reports sizes
 * and writes, so the writer runs only after a complete collection. The first failure stops the
 * work and leaves its message in `error`, which may be null.
 */
#include "ContentPacker.h"

#include "core/Constants.h"
#include "engine/FileUtil.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace pack {

namespace {
// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

// Collect skips a folder whose kind has no entry here, so a new kind needs one as well as a name
// that EnumParse<kBUNDLE> accepts.
std::string ContentPacker::AssetFolderOf(const std::string& kind) {
    static const std::map<std::string, std::string> folders = {
        {"Ads", "Ads/"},           {"Atlas", "Atlas/"},
        {"Object", "Object/"},     {"Scripts", "Scripts/"},
        {"BGM", "Sound/BGM/"},     {"Effect", "Sound/Effect/"},
        {"Voice", "Sound/Voice/"}, {"BG", "Textures/BG/"},
        {"CutScene", "Textures/CutScene/"}, {"Etc", "Etc/"},
        {"Illust", "Textures/Illust/"},     {"ImageChoice", "Textures/ImageChoice/"},
        {"Lobby", "Textures/Lobby/"},       {"Record", "Textures/Record/"},
        {"Share", "Textures/Share/"},
    };
    auto it = folders.find(kind);
    return it == folders.end() ? std::string() : it->second;
}

bool ContentPacker::Collect(const Options& o, ContentVersionWriter::Packages& packages, std::string* error) {
    std::map<std::string, std::string> origin;  // asset key -> source file, to name clashes
    for (const std::string& root : o.sources) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) {
            if (error) *error = root + ": not a folder";
            return false;
        }
        for (const auto& entry : fs::directory_iterator(root)) {
            if (!entry.is_directory()) continue;
            std::string kind = entry.path().filename().string();
            if (!EnumParse<kBUNDLE>(kind) || AssetFolderOf(kind).empty()) continue;  // not a package folder
            std::string package = Lower(kind);
            auto& assets = packages[package];
            std::vector<fs::path> files;
            for (const auto& f : fs::recursive_directory_iterator(entry.path()))
                if (f.is_regular_file()) files.push_back(f.path());
            // Directory iteration has no specified order; sorting makes the first clash or
            // unreadable file reported within a folder the same from run to run.
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                std::string rel = fs::relative(file, entry.path()).generic_string();
                // The first test catches ".x" at the top of the folder, the last one deeper names
                // such as "a/.cache/b.png"; generic_string gives the forward slashes it relies on.
                if (rel.empty() || rel[0] == '.' || rel.find("/.") != std::string::npos) continue;  // hidden files
                std::string path = o.assetPrefix + AssetFolderOf(kind) + rel;
                // `origin` outlives the loop over the trees, so a path given by a later tree is
                // caught here before it could replace the earlier bytes.
                std::string key = package + ":" + path;
                if (auto it = origin.find(key); it != origin.end()) {
                    if (error) *error = file.string() + ": the asset " + path + " is also given by " + it->second;
                    return false;
                }
                auto bytes = FileUtil::ReadText(file.string());
                if (!bytes) {
                    if (error) *error = file.string() + ": cannot be read";
                    return false;
                }
                origin[key] = file.string();
                assets[path] = std::move(*bytes);
            }
        }
    }
    // packages[package] above makes an entry even for a folder with no usable files; dropping
    // those keeps empty packages from the writer and lets the next test see that nothing was
    // found.
    std::erase_if(packages, [](const auto& p) { return p.second.empty(); });
    if (packages.empty()) {
        if (error) *error = "no package folders found in the sources";
        return false;
    }
    return true;
}

bool ContentPacker::Build(const Options& o, std::string* error, const std::function<void(const std::string&)>& progress) {
    if (o.version <= 0) {
        if (error) *error = "the content version must be a positive whole number";
        return false;
    }
    ContentVersionWriter::Packages packages;
    if (!Collect(o, packages, error)) return false;
    if (progress) {
        for (const auto& [name, assets] : packages) {
            size_t bytes = 0;
            for (const auto& [p, b] : assets) bytes += b.size();
            char line[160];
            std::snprintf(line, sizeof line, "%s: %zu assets, %.1f KiB", name.c_str(), assets.size(), static_cast<double>(bytes) / 1024.0);
            progress(line);
        }
    }
    return ContentVersionWriter::Write(o.out, o.version, packages, error);
}

}  // namespace pack
