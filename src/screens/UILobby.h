#pragma once
#include "core/ZpLayer.h"
#include "engine/Event.h"

#include <optional>

class UILabel;

// The home screen between stories: the caption of the episode Play starts, the badges, the
// buttons to every other screen. Pushed after sign-in with the top bar and kept for the run;
// hidden while a story plays.
class UILobby : public ZpLayer {
    NM_TYPE(UILobby)
public:
    NM_NESTED_ENUM(kNOTIFY, ShowUI, HideUI, CompleteHiddenEnding, CompleteHappyEnding, CompleteNormalEnding, Play, NewMail)

    void Initialization() override;
    // Shown again, the lobby ignores touches for kTOUCH_GUARD seconds: taps still coming from
    // the story's end would land on its buttons.
    void Show() override;
    void Update(float dt) override;
    static constexpr float kTOUCH_GUARD = 0.5f;
    bool IsGuarded() const { return m_fGuard > 0; }
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;
    void DisposeObject() override;

    void UpdateNewNotice();
    void UpdateNewMail();
    void UpdateEpisodeIndex();

    void OnBtnPlay();
    void OnBtnCaseFile();
    void OnBtnInvestigation();
    void OnBtnSideStory();
    void OnBtnMail();
    void OnBtnNotice();
    void OnBtnAchievement();
    void OnBtnTapjoy();
    void OnTouchIronSource();

    void CompleteHiddenEnding();
    void CompleteHappyEnding();
    void CompleteNormalEnding();

    bool IsShowSpecialProductPopup() const { return m_IsShowSpecialProductPopup; }

private:
    void UpdateApplicationFocusEvent(bool _focus);
    void ShowCompleteEnding(const char* _message);
    // The screens other helpers build appear only once their class is linked in.
    void UpdateButtons();
    static bool IsNewPlayer();

    Ref<Node> m_RootOfUI;
    Ref<UILabel> m_LabelOfEpisodeIndex;
    Ref<Node> m_SpriteOfNewNotice;
    Ref<Node> m_SpriteOfNewMail;
    bool m_IsShowSpecialProductPopup = false;
    float m_fGuard = 0;
    std::optional<Event<bool>::Id> m_FocusId;
};
