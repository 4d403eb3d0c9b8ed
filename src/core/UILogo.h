#pragma once
#include "core/ZpLayer.h"

// The logo screen of start-up; its template animation calls EndAnimation at the end, which
// pops it (and so runs the start sequence's dispose callback). From the second start on (the
// logo has been seen to its end once on this device) a touch ends it at once.
class UILogo : public ZpLayer {
    NM_TYPE(UILogo)
public:
    static constexpr const char* kSEEN_KEY = "LOGO_SEEN";

    void Initialization() override;
    void Update(float dt) override;
    void EndAnimation();
    bool IsSkippable() const { return m_bSkippable; }

private:
    bool m_bSkippable = false;
    bool m_bEnded = false;
};
