#pragma once
#include "data/CharacterConstants.h"
#include "engine/meta/Enum.h"
#include "story/UIBaseTalkBox.h"

class Node;
class UILabel;
class UISprite;
class UITweenAlpha;

// The talk box of this game: box style by speaker, the heroine's portrait inside the box or the
// speaker's name tag, the line's voice, and the blinking end mark placed after the last
// character. Hands a line with "{0}" to the nickname screen first when there is no nickname.
class UIScript : public UIBaseTalkBox {
    NM_TYPE(UIScript)
public:
    NM_NESTED_ENUM(kNOTIFY, Off, On, Pause, Resume, FastSpeed, NormalSpeed)
    NM_NESTED_ENUM(kTALK_BOX_TYPE, Monolog = 1, Conversation = 3)

    static constexpr int kEND_POINT_CHAR_WIDTH = 12;

    void Initialization() override;
    void UpdateUI(const VN_CHARACTER_DATA& characterData, const VN_TALKBOX_DATA& talkData, std::function<void()> callback) override;
    void Notify(const EnumValue& value) override;
    // The nickname screen calls this when it closes; a held line then goes on with the nickname.
    void OnCloseNickName();
    void DisposeObject() override;

    bool IsWaitNickName() const { return m_bWaitNickName; }
    UILabel* EndPointLabel() const { return m_LabelOfEndPoint.Get(); }
    UILabel* TalkLabel() const { return m_LabelTalk.Get(); }
    int EndPointPosX() const { return m_EndPointPosX; }
    int TextLine() const { return m_nTextLine; }

protected:
    void OnFinishText() override;

private:
    void ShowLine(const VN_CHARACTER_DATA& characterData, VN_TALKBOX_DATA talkData, std::function<void()> callback);
    void SetFace(int charCode, int face);
    void UpdateEndPoint();

    Ref<Node> m_RootOfNameTag;
    Ref<UILabel> m_LabelOfName;
    Ref<Node> m_RootOfChar;
    Ref<UISprite> m_SpriteOfChar;
    Ref<UISprite> m_SpriteOfFace;
    Ref<UILabel> m_LabelOfEndPoint;
    Ref<UITweenAlpha> m_TweenAlpha;
    Ref<UISprite> m_SpriteOfBG;
    bool m_bWaitforSec = false;
    int m_nPrevEndPointWidth = 0;
    int m_nTextLine = 0;
    int m_EndPointPosX = 0;
    CharacterConstants m_CharacterConstants;

    // A line held back until the player has a nickname.
    bool m_bWaitNickName = false;
    VN_CHARACTER_DATA m_WaitCharacter;
    VN_TALKBOX_DATA m_WaitTalk;
    std::function<void()> m_WaitCallback;
};
