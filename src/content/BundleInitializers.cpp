/*
 * Two components that fill a widget from a content package as their node is created. ReadTemplate
 * has to run before OnCreate, which finds the widget, asks ResourceManager for the asset, assigns
 * it and then destroys the component, so the load happens once. A widget reference that is already
 * set wins over the node path from the template.
 */
#include "content/BundleSpriteInitializer.h"
#include "content/BundleTextureInitializer.h"
#include "content/ResourceManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/meta/Json.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"

NM_REGISTER_COMPONENT(BundleSpriteInitializer);
NM_REGISTER_COMPONENT(BundleTextureInitializer);

// An absent "sprite" resets the path to empty, which means this node; the other keys leave the
// field's present value alone.
void BundleSpriteInitializer::ReadTemplate(const Json& j) {
    m_sSpritePath = j.value("sprite", std::string());
    m_sAtlasName = j.value("atlasName", m_sAtlasName);
    m_sSpriteName = j.value("spriteName", m_sSpriteName);
    m_sBundleName = j.value("bundleName", m_sBundleName);
}

void BundleSpriteInitializer::OnCreate() {
    if (!m_Sprite) {
        Node* n = m_sSpritePath.empty() ? GetNode() : GetNode()->Find(m_sSpritePath);
        if (n) m_Sprite = Ref<UISprite>(n->GetComponent<UISprite>());
    }
    UISprite* sprite = m_Sprite.Get();
    if (!sprite) return;  // nothing to fill: stays, as the layout asked for it
    // The package is fixed here: the atlas name "Common" is asked for as "Atlas/Common" with
    // ".prefab".
    sprite->atlas = ResourceManager::Instance()->LoadBundleAtlas(kBUNDLE::Atlas, "Atlas/" + m_sAtlasName, ".prefab");
    sprite->spriteName = m_sSpriteName;
    Engine::Get().Destroy(this);
}

void BundleTextureInitializer::ReadTemplate(const Json& j) {
    m_sTexturePathInTree = j.value("texture", std::string());
    m_sBundleName = j.value("bundleName", m_sBundleName);
    m_sTexturePath = j.value("texturePath", m_sTexturePath);
    m_sTextureName = j.value("textureName", m_sTextureName);
}

// Folder and name are joined with nothing between them, so texturePath must bring its own slash:
// "Icons/" and "Key" give "Icons/Key".
void BundleTextureInitializer::OnCreate() {
    if (!m_Texture) {
        Node* n = m_sTexturePathInTree.empty() ? GetNode() : GetNode()->Find(m_sTexturePathInTree);
        if (n) m_Texture = Ref<UITexture>(n->GetComponent<UITexture>());
    }
    UITexture* texture = m_Texture.Get();
    if (!texture) return;
    // A missing picture leaves an empty texture; the initializer leaves either way.
    texture->mainTexture = ResourceManager::Instance()->LoadBundle<Texture>(m_sBundleName, m_sTexturePath + m_sTextureName, ".png");
    Engine::Get().Destroy(this);
}
