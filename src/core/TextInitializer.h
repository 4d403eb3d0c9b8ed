#pragma once
#include "core/ZpObject.h"

class UILabel;

// Fills a template label from a text table when the template is built, then removes itself:
// the label keeps the text of that moment.
class TextInitializer : public ZpObject {
    NM_TYPE(TextInitializer)
public:
    Ref<UILabel> m_Label;
    int m_nTextCode = 0;
    bool m_bLocalText = true;

    // "textCode", "localText" (default true), "label" (path; default: this node's label).
    void ReadTemplate(const Json& j) override;
    void OnCreate() override;

private:
    std::string m_sLabelPath;
};
