/*
 * Draws one pooled frame of the film strip, either as a character badge or as a photo. The two
 * Update methods store the data and the callback, clear what the other kind left and draw the slot
 * unselected; the strip then switches the selection. Both kinds share the sprite, which serves as
 * badge or as lock, and m_nIndex, which holds a character code or a cutscene number. DisposeObject
 * empties the slot and returns it to the pool.
 */
#include "screens/UICaseFileFilmSlot.h"

#include "content/ResourceManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "screens/CaseFileText.h"

NM_REGISTER_COMPONENT(UICaseFileFilmSlot);

namespace {
std::string BadgeName(int code, bool enabled) {
    // Code 12 gives "incident file_z_12_Enable" when selected and "incident file_z_12_Disable"
    // otherwise.
    return "incident file_z_" + CaseFileText::Digits(code, 2) + (enabled ? "_Enable" : "_Disable");
}
}  // namespace

void UICaseFileFilmSlot::OnCreate() {
    Node* n = GetNode();
    if (Node* s = n->Find("Sprite")) m_Sprite = Ref<UISprite>(s->GetComponent<UISprite>());
    m_SpriteOfSelector = Ref<Node>(n->Find("Selector"));
    if (Node* t = n->Find("Texture")) m_Texture = Ref<UITexture>(t->GetComponent<UITexture>());
    AddHandler("OnBtn", [this] { OnBtn(); });
}

void UICaseFileFilmSlot::UpdateCharacter(int _code, const PROFILE_DATA* _data, TouchCallback _callback) {
    m_nIndex = _code;
    // The row is copied because the caller's table is a local that is gone once the strip is
    // built.
    m_ProfileData = _data ? std::optional<PROFILE_DATA>(*_data) : std::nullopt;
    m_PhotoData.reset();
    m_TouchCallback = std::move(_callback);
    // A reused slot may last have shown a photo, which hid the sprite and left the texture active.
    if (UITexture* t = m_Texture.Get()) {
        t->mainTexture = nullptr;
        t->GetNode()->SetActive(false);
    }
    if (UISprite* s = m_Sprite.Get()) s->GetNode()->SetActive(true);
    SetCharacterSelected(false);
    Show();
}

void UICaseFileFilmSlot::UpdateCutScene(const CUTSCENE_PHOTO_DATA& _data, TouchCallback _callback) {
    // This is CUT_NAME, not INDEX: both the seen test and the texture path are keyed by it.
    m_nIndex = _data.CUT_NAME;
    m_PhotoData = _data;
    m_ProfileData.reset();
    m_TouchCallback = std::move(_callback);
    // Also draws the photo or its lock from m_nIndex, so the index has to be set before.
    SetPhotoSelected(false);
    Show();
}

void UICaseFileFilmSlot::SetCharacterSelected(bool _selected) {
    if (UISprite* s = m_Sprite.Get()) s->spriteName = BadgeName(m_nIndex, _selected);
    if (Node* f = m_SpriteOfSelector.Get()) f->SetActive(_selected);
}

void UICaseFileFilmSlot::SetPhotoSelected(bool _selected) {
    if (Node* f = m_SpriteOfSelector.Get()) f->SetActive(_selected);
    UpdateCutSceneTexture();
}

void UICaseFileFilmSlot::UpdateCutSceneTexture() {
    bool seen = DataManager::Instance()->HasCutScene(m_nIndex);
    if (UITexture* t = m_Texture.Get()) {
        t->mainTexture = seen ? ResourceManager::Instance()->LoadBundle<::Texture>(kBUNDLE::CutScene, "Textures/CutScene/" + std::to_string(m_nIndex), ".png")
                              : nullptr;
        t->GetNode()->SetActive(seen);
    }
    if (UISprite* s = m_Sprite.Get()) {
        s->spriteName = "photo_lock";
        s->GetNode()->SetActive(!seen);
    }
}

void UICaseFileFilmSlot::OnBtn() {
    SoundManager::Instance()->PlayEffect(kBUNDLE::Effect, kSOUND_EFFECT::FilmChoice);
    if (m_TouchCallback) m_TouchCallback(this);
}

bool UICaseFileFilmSlot::IsSelectorShown() const {
    Node* f = m_SpriteOfSelector.Get();
    return f && f->ActiveSelf();
}

void UICaseFileFilmSlot::DisposeObject() {
    m_TouchCallback = nullptr;
    m_ProfileData.reset();
    m_PhotoData.reset();
    m_nIndex = 0;
    if (UITexture* t = m_Texture.Get()) t->mainTexture = nullptr;
    if (Node* f = m_SpriteOfSelector.Get()) f->SetActive(false);
    ZpObject::DisposeObject();
    // Comes last, since the slot may be taken again once it is in the pool.
    PoolManager::Instance()->Push<UICaseFileFilmSlot>(this);
}
