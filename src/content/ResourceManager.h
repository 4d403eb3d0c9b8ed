#pragma once
#include "core/SingletonGameObject.h"
#include "engine/meta/Json.h"

#include <memory>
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

    void DisposeObject() override;

private:
    std::shared_ptr<Texture> LoadTexture(const std::string& path) const;
    std::shared_ptr<AudioClip> LoadAudio(const std::string& path) const;
    std::shared_ptr<AtlasData> LoadAtlas(const std::string& path) const;
    std::shared_ptr<std::string> LoadText(const std::string& path) const;
    std::shared_ptr<Json> LoadJson(const std::string& path) const;

    std::string m_sBundleTargetDirectory;
    bool m_bBundle = false;
};
