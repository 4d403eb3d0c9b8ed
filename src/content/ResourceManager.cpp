/*
 * Turns asset paths into decoded objects, taken from content packages or from built-in resources.
 * Package requests arrive through the LoadBundle templates, which pick a loader by type; that
 * loader gets the raw bytes from BundleBytes and decodes them. Built-in requests go through
 * LoadResource to the loaders further down and do not touch the packages. Textures and atlases are
 * shared through weak maps keyed by package and asset, while sounds, texts and JSON are not kept
 * here. Initialization has to run first, since package lookups give nothing until it turns them
 * on.
 */
#include "content/ResourceManager.h"

#include "content/BundleManager.h"
#include "core/SoundManager.h"
#include "core/UtilManager.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIAtlas.h"

void ResourceManager::Initialization(const std::string& _bundlePath, bool _useBundle) {
    m_sBundleTargetDirectory = _bundlePath;
    m_bBundle = _useBundle;
    // Content tables are read through the utilities, which sit below this loader.
    UtilManager::SetBundleTextLoader([](kBUNDLE bundle, const std::string& pathWithExtension) -> std::optional<std::string> {
        // The instance is looked up at each call instead of being captured, so a call made while
        // there is no manager gives nothing rather than reaching a dead object.
        if (!HasInstance()) return std::nullopt;
        // The path already carries its extension, hence the empty last argument.
        auto text = Instance()->LoadBundle<std::string>(bundle, pathWithExtension, "");
        if (!text) return std::nullopt;
        return *text;
    });
    // So are the sound player's package clips (music, effects, voices; full asset paths).
    SoundManager::SetBundleClipLoader([](kBUNDLE bundle, const std::string& pathWithExtension) -> std::shared_ptr<AudioClip> {
        if (!HasInstance()) return nullptr;
        return Instance()->LoadBundle<AudioClip>(bundle, pathWithExtension, "");
    });
}

std::string ResourceManager::Lower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char above 127 can be, so each
    // byte passes through unsigned char.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Hands out a view, not a copy, so the loaders below copy or parse the bytes before they return.
std::optional<std::string_view> ResourceManager::BundleBytes(const std::string& package, const std::string& asset) const {
    if (!m_bBundle || !BundleManager::HasInstance()) return std::nullopt;
    return BundleManager::Instance()->LoadBundleObject(package, asset);
}

std::shared_ptr<Texture> ResourceManager::BundleTexture(const std::string& package, const std::string& asset) const {
    std::string key = package + ":" + asset;
    // A texture that is still alive is returned without reading the package; an expired entry
    // falls through and is overwritten after the next decode.
    if (auto it = m_DicTexture.find(key); it != m_DicTexture.end())
        if (auto live = it->second.lock()) return live;
    auto bytes = BundleBytes(package, asset);
    if (!bytes) {
        // Told once a picture: the route bot and a writer's log find what the packages lack.
        if (m_bBundle && m_MissingTextures.insert(key).second) Log::Warning("ResourceManager", "missing picture " + asset + " in package " + package);
        return nullptr;
    }
    // A picture let go a moment ago (a fade's overlay between two fades) is not decoded again,
    // as long as the package still holds the same bytes.
    const size_t hash = std::hash<std::string_view>{}(*bytes);
    for (auto it = m_RecentTextures.begin(); it != m_RecentTextures.end(); ++it)
        if (it->key == key && it->hash == hash && it->size == bytes->size()) {
            std::shared_ptr<Texture> tex = it->texture;
            m_DicTexture[key] = tex;
            return tex;
        }
    auto tex = Texture::FromPNG(std::vector<uint8_t>(bytes->begin(), bytes->end()), asset);
    // A failed decode changes neither the map nor the queue, so the next request tries again.
    if (!tex) return nullptr;
    m_DicTexture[key] = tex;
    // The queue owns its textures, so the weak entry above keeps working without other users. With
    // a limit of 4, decoding a fifth picture drops the one decoded first.
    m_RecentTextures.push_front({key, hash, bytes->size(), tex});
    if (m_RecentTextures.size() > kRECENT_TEXTURES) m_RecentTextures.pop_back();
    return tex;
}

std::shared_ptr<AudioClip> ResourceManager::BundleAudio(const std::string& package, const std::string& asset) const {
    auto bytes = BundleBytes(package, asset);
    if (!bytes) return nullptr;
    return AudioClip::FromBytes(std::vector<uint8_t>(bytes->begin(), bytes->end()), asset);
}

std::shared_ptr<AtlasData> ResourceManager::BundleAtlas(const std::string& package, const std::string& asset) const {
    std::string key = package + ":" + asset;
    if (auto it = m_DicAtlas.find(key); it != m_DicAtlas.end())
        if (auto live = it->second.lock()) return live;
    auto bytes = BundleBytes(package, asset);
    if (!bytes) return nullptr;
    // With exceptions switched off, bad JSON comes back as a discarded value. The tests run left
    // to right, so "sheet" is read only from an object that has it.
    Json table = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (table.is_discarded() || !table.is_object() || !table.contains("sheet") || !table["sheet"].is_string()) return nullptr;
    // The layout names its sheet relative to the bundle target directory, so the prefix is added
    // here.
    auto sheet = BundleTexture(package, m_sBundleTargetDirectory + table["sheet"].get<std::string>());
    if (!sheet) return nullptr;
    // "UI/Icons.prefab" becomes "Icons.prefab" and then "Icons". Without a slash, npos + 1 wraps
    // to 0 and the whole string is kept.
    std::string name = asset.substr(asset.rfind('/') + 1);
    auto atlas = AtlasData::FromJson(table, sheet, name.substr(0, name.rfind('.')));
    if (atlas) m_DicAtlas[key] = atlas;
    return atlas;
}

std::shared_ptr<std::string> ResourceManager::BundleText(const std::string& package, const std::string& asset) const {
    auto bytes = BundleBytes(package, asset);
    // An empty asset gives an empty string; null means that no bytes were found.
    return bytes ? std::make_shared<std::string>(*bytes) : nullptr;
}

std::shared_ptr<Json> ResourceManager::BundleJson(const std::string& package, const std::string& asset) const {
    auto bytes = BundleBytes(package, asset);
    if (!bytes) return nullptr;
    Json j = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (j.is_discarded()) return nullptr;
    return std::make_shared<Json>(std::move(j));
}

std::shared_ptr<Texture> ResourceManager::LoadTexture(const std::string& path) const { return Texture::LoadBuiltIn(path); }
std::shared_ptr<AudioClip> ResourceManager::LoadAudio(const std::string& path) const { return AudioClip::LoadBuiltIn(path); }

std::shared_ptr<AtlasData> ResourceManager::LoadAtlas(const std::string& path) const {
    // rfind with position 0 is a prefix test, and 6 is the length of "Atlas/": "Atlas/Common"
    // becomes "Common", and a bare "Common" stays as it is.
    std::string name = path.rfind("Atlas/", 0) == 0 ? path.substr(6) : path;
    return AtlasData::LoadBuiltIn(name);
}

std::shared_ptr<std::string> ResourceManager::LoadText(const std::string& path) const {
    auto text = Resources::LoadText(path);
    return text ? std::make_shared<std::string>(std::move(*text)) : nullptr;
}

std::shared_ptr<Json> ResourceManager::LoadJson(const std::string& path) const {
    auto text = Resources::LoadText(path);
    if (!text) return nullptr;
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded()) return nullptr;
    return std::make_shared<Json>(std::move(j));
}

void ResourceManager::DisposeObject() {
    StopAllRoutines();
    // Lets go of the pictures that only the queue was keeping alive.
    m_RecentTextures.clear();
    UtilManager::SetBundleTextLoader(nullptr);
    ZpObject::DisposeObject();
    Engine::Get().Destroy(GetNode());
}
