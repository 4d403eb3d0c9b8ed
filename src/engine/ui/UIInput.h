#pragma once
#include "engine/Component.h"
#include "engine/ui/UIEventSystem.h"

#include <functional>
#include <string>

class UILabel;

// A text field. A tap selects it (and starts the platform's text input, so Hangul arrives
// composed); typed text, backspace and enter reach the selected field. The label shows the
// value, the text being composed, or the default text when both are empty.
class UIInput : public Component, public IPointerHandler {
    NM_TYPE(UIInput)
public:
    std::string defaultText;
    int characterLimit = 0;  // in code points; 0: no limit
    std::string onChange;    // handler names
    std::string onSubmit;

    void ReadTemplate(const Json& j) override;
    void OnCreate() override;
    void Update(float dt) override;
    void OnDestroy() override;
    void OnClick() override;
    void OnSelect(bool selected);
    bool IsSelected() const { return m_bSelected; }
    const std::string& GetValue() const { return m_sValue; }
    // Replaces the value (clipped to the limit); calls onChange when it differs.
    void SetValue(std::string value);
    UILabel* Label() const;

    // Starts and stops the platform's text input (SDL_StartTextInput); set by the window.
    static inline std::function<void(bool)> s_TextInputHook;

private:
    void Refresh();
    std::string m_sLabel;
    std::string m_sValue;
    std::string m_sComposition;
    bool m_bSelected = false;
};
