#pragma once
#include "core/ZpLayer.h"

class UISprite;

// The case file: switches which of its layers are present. Profile and photo sit beside the
// film strip; the record replaces it.
class UICaseFile : public ZpLayer {
    NM_TYPE(UICaseFile)
public:
    NM_NESTED_ENUM(kTab, Profile, Photo, Record)

    void Initialization() override;
    void OnEscapeEvent() override;
    // Takes down the current tab and the film strip.
    void DisposeObject() override;
    void ShowTab(kTab _tab);
    void OnBtnProfile() { ShowTab(kTab::Profile); }
    void OnBtnPhoto() { ShowTab(kTab::Photo); }
    void OnBtnRecord() { ShowTab(kTab::Record); }
    void OnBtnClose();

    kTab GetTab() const { return m_Tab; }

private:
    void DisposeUI();
    void UpdateTabButtons();

    kTab m_Tab = kTab::Profile;
    Ref<UISprite> m_SpriteOfTab[3];
};
