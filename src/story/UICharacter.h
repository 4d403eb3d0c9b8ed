#pragma once
#include "data/CharacterConstants.h"
#include "engine/meta/Enum.h"
#include "story/UIBaseStageLayers.h"

class UISprite;

// The standing portrait of the speaking character: body and face from the character's atlas.
// The heroine never stands here; she appears inside the talk box.
class UICharacter : public UIBaseCharacter {
    NM_TYPE(UICharacter)
public:
    NM_NESTED_ENUM(kNOTIFY, Off, On)
    NM_NESTED_ENUM(kFACE, None = 1, Smile, Laugh, Flustered, Annoy, Tough, Smirk, Unconcern, GladEye, Surprised, Cry, Compose, Displeased,
                   Listening, SmileBlush, LaughBlush, FlusterBlush, ComposeBlush, Puppy, Proposed)

    void Initialization() override;
    void UpdateUI(const VN_CHARACTER_DATA& data) override;
    void FinishDirection() override { EnableDirection = false; }
    void Notify(const EnumValue& value) override;
    void DisposeObject() override;

    const VN_CHARACTER_DATA& Data() const { return m_Data; }
    UISprite* BodySprite() const { return m_SpriteOfBody.Get(); }
    UISprite* FaceSprite() const { return m_SpriteOfFace.Get(); }

private:
    Ref<UISprite> m_SpriteOfBody;
    Ref<UISprite> m_SpriteOfFace;
    bool m_bWaitforSec = false;
    VN_CHARACTER_DATA m_Data;
    CharacterConstants m_CharacterConstants;
};
