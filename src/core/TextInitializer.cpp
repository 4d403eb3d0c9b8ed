/*
 * Copies a table text into a label once, at creation, so the TextManager tables must be loaded
 * before the node is built: a code absent at that moment leaves the label empty.
 */
#include "core/TextInitializer.h"

#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/meta/Json.h"
#include "engine/ui/UILabel.h"

NM_REGISTER_COMPONENT(TextInitializer);

void TextInitializer::ReadTemplate(const Json& j) {
    m_nTextCode = j.value("textCode", m_nTextCode);
    m_bLocalText = j.value("localText", m_bLocalText);
    m_sLabelPath = j.value("label", m_sLabelPath);
}

void TextInitializer::OnCreate() {
    // A label assigned beforehand wins over the template path. When neither gives a label, no text
    // is set, but the component still removes itself.
    if (!m_Label) {
        Node* n = m_sLabelPath.empty() ? GetNode() : GetNode()->Find(m_sLabelPath);
        m_Label = Ref<UILabel>(n ? n->GetComponent<UILabel>() : nullptr);
    }
    if (UILabel* label = m_Label.Get()) {
        TextManager* tm = TextManager::Instance();
        label->SetText(m_bLocalText ? tm->GetLocalText(m_nTextCode) : tm->GetBundleText(m_nTextCode));
    }
    Engine::Get().Destroy(this);  // gone at the end of the frame; never read again
}
