#include "content/ResourceManager.h"

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIAtlas.h"

void ResourceManager::Initialization(const std::string& _bundlePath, bool _useBundle) {
    m_sBundleTargetDirectory = _bundlePath;
    m_bBundle = _useBundle;
}

std::shared_ptr<Texture> ResourceManager::LoadTexture(const std::string& path) const { return Texture::LoadBuiltIn(path); }
std::shared_ptr<AudioClip> ResourceManager::LoadAudio(const std::string& path) const { return AudioClip::LoadBuiltIn(path); }

std::shared_ptr<AtlasData> ResourceManager::LoadAtlas(const std::string& path) const {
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
    ZpObject::DisposeObject();
    Engine::Get().Destroy(GetNode());
}
