#pragma once
#include "core/ZpLayer.h"

#include <vector>
#include <functional>

class UICaseFileFilmSlot;
class UICaseFileProfileComment;
class UILabel;
class UISprite;

// The profile of the character selected on the film strip. The player's own character can be
// renamed here, for keys.
class UICaseFileProfile : public ZpLayer {
    NM_TYPE(UICaseFileProfile)
public:
    static constexpr float kCOMMENT_SLOT_HEIGHT = 200;
    // Sent to the nickname screen, which takes it by member name.
    NM_NESTED_ENUM(kNICKNAME_NOTIFY, Change)

    void Initialization() override;
    void OnEscapeEvent() override;
    // Closes the case file around this (the case file hands it in when it pushes this).
    void SetCloseCaseFile(std::function<void()> close) { m_CloseCaseFile = std::move(close); }
    void DisposeObject() override;
    void UpdateUI(UICaseFileFilmSlot* _slot);
    // The name of the player's character again (the nickname screen's close callback).
    void UpdateNick();
    void OnBtnRename();

    int GetCharacterCode() const { return m_nCode; }
    UISprite* Thumbnail() const { return m_SpriteOfThumbnail.Get(); }
    UILabel* NameLabel() const { return m_LabelOfName.Get(); }
    UILabel* AgeLabel() const { return m_LabelOfAge.Get(); }
    UILabel* SexLabel() const { return m_LabelOfSex.Get(); }
    UILabel* JobLabel() const { return m_LabelOfJob.Get(); }
    bool IsRenameShown() const;
    const std::vector<UICaseFileProfileComment*>& Comments() const { return m_List; }

private:
    void ReleaseComments();
    void OpenNickName();

    Ref<UISprite> m_SpriteOfThumbnail;
    Ref<Node> m_RootOfEditNick;
    Ref<UILabel> m_LabelOfName, m_LabelOfAge, m_LabelOfSex, m_LabelOfJob;
    Ref<Node> m_TransOfComment;
    std::vector<UICaseFileProfileComment*> m_List;
    int m_nCode = 0;
    std::function<void()> m_CloseCaseFile;
};
