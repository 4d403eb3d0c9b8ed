#pragma once
#include "core/ZpLayer.h"
#include "engine/meta/Enum.h"

class Node;

// The bar above the story: the auto-mode button (three looks), the reading-log button, and the
// back key, which offers to give the story up.
class UIScriptOption : public ZpLayer {
    NM_TYPE(UIScriptOption)
public:
    NM_NESTED_ENUM(kNOTIFY, Refresh)

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;

    void OnBtnAuto();
    void OnBtnLog();

private:
    void Refresh();

    Ref<Node> m_RootOfNone;
    Ref<Node> m_RootOfAuto;
    Ref<Node> m_RootOfFastAuto;
};
