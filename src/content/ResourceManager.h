#pragma once
#include "core/Constants.h"
#include "core/SingletonGameObject.h"
#include "engine/meta/Json.h"

#include <deque>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

class AtlasData;
class AudioClip;
class Texture;

// Finds assets for screens and managers: in the loaded content packages by package kind and
// path, or in the application's built-in resources by path.
class ResourceManager : public SingletonGameObject<ResourceManager> {
    NM_TYPE(ResourceManager)
public:
    // `_bundlePath`: the prefix of every asset path inside a package; `_useBundle`: whether
    // assets are taken from packages at all. Set once at start-up.
    void Initialization(const std::string& _bundlePath, bool _useBundle);
    const std::string& BundleTargetDirectory() const { return m_sBundleTargetDirectory; }
    bool UseBundle() const { return m_bBundle; }

    // A built-in asset by path without extension; null when missing. T is Texture (PNG),
    // AudioClip (OGG or WAV), AtlasData ("Atlas/Name"), std::string (a text file) or Json
    // (a template or table, parsed).
    template <class T>
    std::shared_ptr<T> LoadResource(const std::string& _path) const {
        if constexpr (std::is_same_v<T, Texture>) return LoadTexture(_path);
        else if constexpr (std::is_same_v<T, AudioClip>) return LoadAudio(_path);
        else if constexpr (std::is_same_v<T, AtlasData>) return LoadAtlas(_path);
        else if constexpr (std::is_same_v<T, std::string>) return LoadText(_path);
        else if constexpr (std::is_same_v<T, Json>) return LoadJson(_path);
        else static_assert(sizeof(T) == 0, "LoadResource: no loader for this asset type");
    }

    // An asset of a loaded content package: the package kind's name in lower case, the asset at
    // the bundle target directory + path + extension. Null when packages are off, the package is
    // not loaded or has no such asset. T as for LoadResource; an AtlasData is a ".prefab" layout
    // object ({"sheet": asset path of the sheet PNG, "sprites": [...]}) of the same package.
    template <class T>
    std::shared_ptr<T> LoadBundle(kBUNDLE _bundleName, const std::string& _filePath, const std::string& _extension) const {
        return LoadBundle<T>(EnumName(_bundleName), _filePath, _extension);
    }
    template <class T>
    std::shared_ptr<T> LoadBundle(const std::string& _bundleName, const std::string& _filePath, const std::string& _extension) const {
        std::string package = Lower(_bundleName), asset = m_sBundleTargetDirectory + _filePath + _extension;
        if constexpr (std::is_same_v<T, Texture>) return BundleTexture(package, asset);
        else if constexpr (std::is_same_v<T, AudioClip>) return BundleAudio(package, asset);
        else if constexpr (std::is_same_v<T, AtlasData>) return BundleAtlas(package, asset);
        else if constexpr (std::is_same_v<T, std::string>) return BundleText(package, asset);
        else if constexpr (std::is_same_v<T, Json>) return BundleJson(package, asset);
        else static_assert(sizeof(T) == 0, "LoadBundle: no loader for this asset type");
    }
    std::shared_ptr<AtlasData> LoadBundleAtlas(kBUNDLE _bundleName, const std::string& _filePath, const std::string& _extension) const {
        return LoadBundle<AtlasData>(_bundleName, _filePath, _extension);
    }

    void DisposeObject() override;

private:
    static std::string Lower(std::string s);
    std::optional<std::string_view> BundleBytes(const std::string& package, const std::string& asset) const;
    std::shared_ptr<Texture> BundleTexture(const std::string& package, const std::string& asset) const;
    std::shared_ptr<AudioClip> BundleAudio(const std::string& package, const std::string& asset) const;
    std::shared_ptr<AtlasData> BundleAtlas(const std::string& package, const std::string& asset) const;
    std::shared_ptr<std::string> BundleText(const std::string& package, const std::string& asset) const;
    std::shared_ptr<Json> BundleJson(const std::string& package, const std::string& asset) const;

    std::shared_ptr<Texture> LoadTexture(const std::string& path) const;
    std::shared_ptr<AudioClip> LoadAudio(const std::string& path) const;
    std::shared_ptr<AtlasData> LoadAtlas(const std::string& path) const;
    std::shared_ptr<std::string> LoadText(const std::string& path) const;
    std::shared_ptr<Json> LoadJson(const std::string& path) const;

    std::string m_sBundleTargetDirectory;
    bool m_bBundle = false;
    // Decoded pictures and atlases stay shared while anything uses them.
    mutable std::map<std::string, std::weak_ptr<Texture>> m_DicTexture;
    mutable std::set<std::string> m_MissingTextures;  // already reported
    mutable std::map<std::string, std::weak_ptr<AtlasData>> m_DicAtlas;
    // The last pictures decoded from packages, kept alive a while after their last user.
    struct RecentTexture {
        std::string key;
        size_t hash;
        size_t size;
        std::shared_ptr<Texture> texture;
    };
    static constexpr size_t kRECENT_TEXTURES = 4;
    mutable std::deque<RecentTexture> m_RecentTextures;
};
