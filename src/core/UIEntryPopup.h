#pragma once
#include "core/ZpLayer.h"

class UILabel;

// The title card shown when an episode or side story starts; its template animation calls
// EndCallback, which pops it (the dispose callback continues the story).
class UIEntryPopup : public ZpLayer {
    NM_TYPE(UIEntryPopup)
public:
    void Initialization() override;
    // From the episode's direction row (any record with TYPE, SCEN_NUMBER and STRING_INDEX).
    template <class Row>
    void UpdateUI(const Row& data) {
        UpdateUI(static_cast<int>(data.TYPE), static_cast<int>(data.SCEN_NUMBER), static_cast<int>(data.STRING_INDEX));
    }
    // `type` is a story type code (prologue 1, main story 2, side story 5).
    void UpdateUI(int type, int scenNumber, int stringIndex);
    void EndCallback();

    Ref<UILabel> m_LabelOfNo;
    Ref<UILabel> m_LabelOfTitle;
    Ref<UILabel> m_LabelOfDesc;
};
