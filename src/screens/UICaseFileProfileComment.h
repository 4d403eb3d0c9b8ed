#pragma once
#include "core/ZpObject.h"

class UILabel;
class UISprite;

// One comment line of a profile (pooled): who says it, and what.
class UICaseFileProfileComment : public ZpObject {
    NM_TYPE(UICaseFileProfileComment)
public:
    void OnCreate() override;
    // `_code`: the speaker's character code; `_text`: the comment's text code.
    void UpdateUI(int _code, int _text);
    void DisposeObject() override;

    UISprite* Sprite() const { return m_Sprite.Get(); }
    UILabel* Label() const { return m_Label.Get(); }

private:
    Ref<UISprite> m_Sprite;
    Ref<UILabel> m_Label;
};
