#pragma once
#include "core/ZpLayer.h"
#include "data/records/SERVER_DATA.h"

#include <cstdint>
#include <string>
#include <vector>

class UINoticeSlot;
class UIScrollView;

// The notice board: the notices valid now for this platform, each a picture stacked under the
// one before it as the pictures load.
class UINotice : public ZpLayer {
    NM_TYPE(UINotice)
public:
    NM_NESTED_ENUM(kNOTIFY, UpdateHeight)

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;
    void DisposeObject() override;
    // `serverTime`: milliseconds, the server's current time.
    void UpdateUI(const std::vector<NOTICE_DATA>& _list, int64_t serverTime);
    void UpdateSlotHeight();
    void OnBtnClose();

    // Listed on this platform ("AOS") at time `t` (milliseconds); 0 times are open-ended.
    static bool IsValid(const NOTICE_DATA& _data, int64_t t);
    // Some notice valid at `t` has no cached picture yet (the lobby's badge).
    static bool IsNewNotice(const std::vector<NOTICE_DATA>& _list, int64_t t);
    // The cache's information file for a picture address; empty when the address names no file.
    // The picture itself is this path followed by "_IMAGE".
    static std::string GetNoticeLocalPath(const std::string& _imagePath);

    const std::vector<UINoticeSlot*>& Slots() const { return m_ListSlot; }
    // The "no notices" line, shown while no notice is valid.
    bool IsEmptyShown() const;

private:
    Ref<UIScrollView> m_Scrollview;
    std::vector<UINoticeSlot*> m_ListSlot;
};
