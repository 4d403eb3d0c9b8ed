/*
 * Edits a string from the frame's input and mirrors it in a label. A click goes through
 * UIEventSystem::Select, and OnSelect switches the field on or off. While selected, Update applies
 * typed text, backspace, composition and enter in that order; edits pass through SetValue, which
 * clips, redraws and notifies.
 */
#include "engine/ui/UIInput.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/Utf8.h"
#include "engine/meta/Json.h"
#include "engine/ui/UILabel.h"

NM_REGISTER_COMPONENT(UIInput);

void UIInput::ReadTemplate(const Json& j) {
    m_sLabel = TemplateValue(j, "label", m_sLabel);
    defaultText = TemplateValue(j, "defaultText", defaultText);
    characterLimit = TemplateValue(j, "characterLimit", characterLimit);
    onChange = TemplateValue(j, "onChange", onChange);
    onSubmit = TemplateValue(j, "onSubmit", onSubmit);
    m_sValue = TemplateValue(j, "value", m_sValue);
}

void UIInput::OnCreate() { Refresh(); }

void UIInput::OnDestroy() {
    if (m_bSelected && s_TextInputHook) s_TextInputHook(false);
}

UILabel* UIInput::Label() const {
    Node* n = m_sLabel.empty() ? GetNode() : GetNode()->Find(m_sLabel);
    return n ? n->GetComponent<UILabel>() : nullptr;
}

void UIInput::OnClick() { UIEventSystem::Select(this); }

void UIInput::OnSelect(bool selected) {
    // Selecting twice must not restart text input or discard a composition in progress.
    if (m_bSelected == selected) return;
    m_bSelected = selected;
    m_sComposition.clear();
    if (s_TextInputHook) s_TextInputHook(selected);
    Refresh();
}

void UIInput::SetValue(std::string value) {
    if (characterLimit > 0 && Utf8::Length(value) > static_cast<size_t>(characterLimit))
        value = Utf8::Prefix(value, static_cast<size_t>(characterLimit));
    // Compared after clipping, so typing into a full field sends no onChange.
    if (value == m_sValue) return;
    m_sValue = std::move(value);
    Refresh();
    // The handler name is passed as a copy, so it stays valid if the handler changes onChange.
    if (!onChange.empty()) Component::SendMessageUpwards(GetNode(), std::string(onChange));
}

void UIInput::Update(float) {
    if (!m_bSelected) return;
    const InputFrame& in = Engine::Get().Input();
    if (!in.text.empty()) {
        std::string v = m_sValue;
        // Control characters never enter a field.
        for (size_t i = 0; i < in.text.size();) {
            char32_t cp = Utf8::Next(in.text, i);
            if (cp >= 0x20 && cp != 0x7F) Utf8::Append(v, cp);
        }
        SetValue(std::move(v));
    }
    // m_sComposition still holds the previous frame's text here, so the backspace that empties a
    // composition does not also delete a character of the value.
    if (in.backspace && m_sComposition.empty()) {
        std::string v = m_sValue;
        if (Utf8::PopBack(v)) SetValue(std::move(v));
    }
    if (in.composition != m_sComposition) {
        m_sComposition = in.composition;
        Refresh();
    }
    // Runs last, so the handler sees text typed in the same frame.
    if (in.enter && !onSubmit.empty()) Component::SendMessageUpwards(GetNode(), std::string(onSubmit));
}

void UIInput::Refresh() {
    UILabel* l = Label();
    if (!l) return;
    std::string shown = m_sValue + m_sComposition;
    // A selected empty field shows just the "|" cursor, not the default text.
    if (shown.empty() && !m_bSelected) l->SetText(defaultText);
    else l->SetText(m_bSelected ? shown + "|" : shown);
}
