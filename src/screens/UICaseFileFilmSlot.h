#pragma once
#include "core/ZpObject.h"
#include "data/records/TableRecords.h"

#include <functional>
#include <optional>

class UISprite;
class UITexture;

// One frame of the film strip (pooled): a character badge or a photo. Touching it calls the
// strip's callback with the slot.
class UICaseFileFilmSlot : public ZpObject {
    NM_TYPE(UICaseFileFilmSlot)
public:
    using TouchCallback = std::function<void(UICaseFileFilmSlot*)>;

    void OnCreate() override;
    // `data`: the character's profile row, null when the table has none.
    void UpdateCharacter(int _code, const PROFILE_DATA* _data, TouchCallback _callback);
    void UpdateCutScene(const CUTSCENE_PHOTO_DATA& _data, TouchCallback _callback);
    // Character slots: the badge lit or dimmed, with or without the frame.
    void SetCharacterSelected(bool _selected);
    // Photo slots: the frame, and the photo (or its lock) again.
    void SetPhotoSelected(bool _selected);
    void OnBtn();
    void DisposeObject() override;

    int GetIndex() const { return m_nIndex; }
    const std::optional<PROFILE_DATA>& GetProfileData() const { return m_ProfileData; }
    const std::optional<CUTSCENE_PHOTO_DATA>& GetPhotoData() const { return m_PhotoData; }
    UISprite* Sprite() const { return m_Sprite.Get(); }
    UITexture* Texture() const { return m_Texture.Get(); }
    bool IsSelectorShown() const;

private:
    void UpdateCutSceneTexture();

    Ref<UISprite> m_Sprite;
    Ref<Node> m_SpriteOfSelector;
    Ref<UITexture> m_Texture;
    int m_nIndex = 0;
    TouchCallback m_TouchCallback;
    std::optional<PROFILE_DATA> m_ProfileData;
    std::optional<CUTSCENE_PHOTO_DATA> m_PhotoData;
};
