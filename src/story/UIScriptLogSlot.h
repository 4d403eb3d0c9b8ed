#pragma once
#include "core/ZpObject.h"
#include "engine/meta/Math.h"
#include "story/records/VN_SCRIPT_DATA.h"

class BoxCollider;
class UILabel;
class UISprite;

// One entry of the reading log: the speaker's name (the heroine in her own colour) and the words.
class UIScriptLogSlot : public ZpObject {
    NM_TYPE(UIScriptLogSlot)
public:
    static inline const Color kCOLOR_OF_HEROINE = Color::FromHex("E8A6BC");
    static inline const Color kCOLOR_OF_OTHER = Color::FromHex("A9BCE6");

    void OnCreate() override;
    void UpdateUI(const SCRIPT_LOG_DATA& data);
    // Height of the slot as the log stacks it (its touch area, once fitted).
    float Height() const;
    // Fits the touch area to the widgets, as wide as the screen and `extraHeight` taller.
    void FitCollider(float screenWidth, float extraHeight);
    void DisposeObject() override;

    UILabel* NameLabel() const { return m_LabelOfName.Get(); }
    UILabel* TalkLabel() const { return m_LabelOfTalk.Get(); }
    BoxCollider* Collider() const { return m_BoxCollider.Get(); }

private:
    Ref<UILabel> m_LabelOfName;
    Ref<UILabel> m_LabelOfTalk;
    Ref<UISprite> m_SpriteOfBG;
    Ref<BoxCollider> m_BoxCollider;
    Vector3 m_vNamePosition;
    Vector3 m_vTalkPosition;
};
