#pragma once
#include "core/ZpLayer.h"
#include "engine/meta/Enum.h"
#include "story/PendingRequest.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Node;
class UIInput;
class UILabel;

// The nickname screen. Opened by the talk box for a first name, which the story waits for and
// which cannot be skipped; or from the profile to change the name, which costs keys.
class UIInputNickName : public ZpLayer {
    NM_TYPE(UIInputNickName)
public:
    NM_NESTED_ENUM(kNOTIFY, Change = 0)

    // Used when the value table has no positive maximum, so a first name can still be given.
    static constexpr int kDEFAULT_NICKNAME_MAX = 10;

    // The typed text trimmed of white space at both ends, when that is a valid nickname: not
    // empty, none of the characters [ ] { } , # - : / < >, well-formed UTF-8, and at most
    // `maxUnits` UTF-16 units.
    static std::optional<std::string> CheckNickName(std::string_view typed, int maxUnits);
    // Opens the screen to change the name (the profile). `onClose` runs when it closes, whether
    // a new name was stored or the player went back. The caller has checked the keys and had
    // the change confirmed. The same by type name: PushTypeName, SetDisposeCallback, then
    // Notify of a value named "Change".
    static void PushForChange(std::function<void()> onClose);

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    // The field's submit (and the submit button) with the typed text.
    void OnBtnSubmit(const std::string& value);

    bool IsFirstInput() const { return m_bFirstInput; }
    bool IsRequestPending() const { return m_Request.IsPending(); }
    UIInput* Input() const { return m_Input.Get(); }

private:
    Ref<UILabel> m_Label;
    Ref<UIInput> m_Input;
    Ref<Node> m_RootOfClose;
    Ref<UILabel> m_LabelOfTitle;
    Ref<UILabel> m_LabelOfPrice;
    bool m_bFirstInput = true;
    PendingRequest m_Request;
};
