#pragma once
#include "core/ZpLayer.h"
#include "data/records/TableRecords.h"

#include <functional>

class UILabel;
class UITexture;

// The photo selected on the film strip, with its caption; a photo not yet seen stays hidden.
class UICaseFilePhoto : public ZpLayer {
    NM_TYPE(UICaseFilePhoto)
public:
    void Initialization() override;
    void OnEscapeEvent() override;
    // Closes the case file around this (the case file hands it in when it pushes this).
    void SetCloseCaseFile(std::function<void()> close) { m_CloseCaseFile = std::move(close); }
    void UpdateUI(const CUTSCENE_PHOTO_DATA& _data);

    UITexture* Texture() const { return m_Texture.Get(); }
    UILabel* NameLabel() const { return m_LabelOfName.Get(); }
    UILabel* CommentLabel() const { return m_LabelOfComment.Get(); }

private:
    Ref<UILabel> m_LabelOfName;
    Ref<UITexture> m_Texture;
    Ref<UILabel> m_LabelOfComment;
    std::function<void()> m_CloseCaseFile;
};
