#pragma once
#include "core/ZpLayer.h"

#include <vector>

class UICaseFileFilmSlot;
class UIGrid;
class UIScrollView;

// The film strip: a slot per character or per photo, rebuilt from its table on every Notify.
// Never the top layer and deaf to the back key; the tab beside it handles both.
class UICaseFileFilm : public ZpLayer {
    NM_TYPE(UICaseFileFilm)
public:
    NM_NESTED_ENUM(kNOTIFY, ShowProfile, ShowPhoto)

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void DisposeObject() override;
    void OnSelectedProfile(UICaseFileFilmSlot* _slot);
    void OnSelectedPhoto(UICaseFileFilmSlot* _slot);

    const std::vector<UICaseFileFilmSlot*>& Slots() const { return m_List; }
    UICaseFileFilmSlot* SelectedSlot() const { return m_SelectedSlot; }

private:
    void DisposeUI();
    void ShowProfile();
    void ShowPhoto();
    void FinishList();
    void CountProfileView(int _code);

    Ref<UIScrollView> m_ScrollView;
    Ref<UIGrid> m_Grid;
    std::vector<UICaseFileFilmSlot*> m_List;
    UICaseFileFilmSlot* m_SelectedSlot = nullptr;  // one of m_List
};
