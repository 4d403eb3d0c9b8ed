#pragma once
#include "core/ZpObject.h"
#include "story/records/DIRECTION_SEQ_DATA.h"

#include <functional>

class UILabel;
class UITexture;

// One ending of the record (pooled): its picture, or the locked one until it is reached.
// A reached ending opens its illustration and can be replayed.
class UICaseFileRecordEndingSlot : public ZpObject {
    NM_TYPE(UICaseFileRecordEndingSlot)
public:
    void OnCreate() override;
    void UpdateUI(const BASE_DIRECTION_SEQ_DATA& _data);
    void OnBtn();
    void OnBtnReplay();
    void DisposeObject() override;

    const BASE_DIRECTION_SEQ_DATA& GetData() const { return m_Data; }
    bool IsLockShown() const;
    bool IsShareShown() const;
    UITexture* Texture() const { return m_Texture.Get(); }
    UILabel* NumLabel() const { return m_LabelOfNum.Get(); }
    UILabel* NameLabel() const { return m_LabelOfName.Get(); }

    // Closes the case file around this (handed in by the record that lists it).
    void SetCloseCaseFile(std::function<void()> close) { m_CloseCaseFile = std::move(close); }

private:
    Ref<Node> m_RootOfLock;
    Ref<Node> m_RootOfShare;
    Ref<UITexture> m_Texture;
    Ref<UITexture> m_TextureOfHiddenLock;
    Ref<UILabel> m_LabelOfNum;
    Ref<UILabel> m_LabelOfName;
    BASE_DIRECTION_SEQ_DATA m_Data;
    std::function<void()> m_CloseCaseFile;
};
