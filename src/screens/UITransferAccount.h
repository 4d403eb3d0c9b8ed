#pragma once
#include "core/ZpLayer.h"

// Links the guest account to a Google, Facebook or Twitter identity, so the same progress can
// be reached from another device; the first link is rewarded with clovers.
class UITransferAccount : public ZpLayer {
    NM_TYPE(UITransferAccount)
public:
    void Initialization() override;
    void OnEscapeEvent() override;

    void OnTouchGoogle();
    void OnTouchFacebook();
    void OnTouchTwitter();
    void OnTouchGameCenter() {}
    void LinkComplete(bool success, int loginType);

private:
    Ref<Node> m_AosButton;
    Ref<Node> m_IosButton;
};
