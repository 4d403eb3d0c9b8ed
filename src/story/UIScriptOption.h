#pragma once
#include "core/ZpLayer.h"
#include "engine/meta/Enum.h"

#include <vector>

class Node;

// The bar above the story: the auto-mode button (three looks), the skip button (read lines
// only), the reading-log button, the button that hides the interface until the next touch, and
// the back key, which offers to give the story up.
class UIScriptOption : public ZpLayer {
    NM_TYPE(UIScriptOption)
public:
    NM_NESTED_ENUM(kNOTIFY, Refresh)

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;

    void OnBtnAuto();
    void OnBtnLog();
    void OnBtnSkip();
    // Hides the talk box, open choices, the place caption, the bar and the top bar to show the
    // picture; a touch brings them back.
    void OnBtnHide();
    void OnBtnShowUI();
    void OnApplicationFocus(bool focus) override;
    void DisposeObject() override;

    bool IsSkipOn() const;
    bool IsInterfaceHidden() const { return m_bHidden; }

private:
    void Refresh();

    Ref<Node> m_RootOfNone;
    Ref<Node> m_RootOfAuto;
    Ref<Node> m_RootOfFastAuto;
    Ref<Node> m_RootOfSkipOn;
    Ref<Node> m_RootOfBar;
    Ref<Node> m_RootOfShowUI;
    std::vector<Ref<Node>> m_ListOfHidden;  // layers the hide button took down, to bring back
    bool m_bHidden = false;
};
