#pragma once
#include "core/ZpLayer.h"
#include "data/records/TableRecords.h"

#include <functional>
#include <vector>

class UIQuitBanner;
class UIScrollView;

// The quit popup the lobby opens on the back key: every promotion of the publisher as a banner
// row, an exit button that quits the game and a way back.
class UIQuitPopup : public ZpLayer {
    NM_TYPE(UIQuitPopup)
public:
    static constexpr float kCELL_SY = 275.0f;
    static constexpr float kCELL_HEIGHT = 220.0f;

    void Initialization() override;
    // Lists `list` (the lobby passes CrossPromotionManager::GetList(), installed apps included);
    // `callback` runs just before the game quits by the exit button (may be null).
    void UpdateUI(const std::vector<BASE_AD_DATA>& list, std::function<void()> callback);
    void OnBtnExit();
    void OnBtnClose();
    void OnEscapeEvent() override { OnBtnClose(); }
    // Returns the rows to their pool.
    void DisposeObject() override;

    const std::vector<UIQuitBanner*>& Rows() const { return m_List; }

    // The lobby's back key: pushes the popup with the whole promotion table.
    static void Open();

private:
    Ref<UIScrollView> m_ScrollView;
    std::function<void()> m_QuitCallback;
    std::vector<UIQuitBanner*> m_List;
};
