/*
 * Lets the player link the current account to another sign-in provider and collects the reward for
 * it. Each provider button starts a link in FirebaseManager with a callback from Complete, which
 * brings the result back to LinkComplete. A successful link requests the clover reward and stores
 * the provider for automatic sign-in, and the reward's callback closes the screen.
 */
#include "screens/UITransferAccount.h"

#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "net/FirebaseManager.h"
#include "net/NetworkManager.h"

NM_REGISTER_COMPONENT(UITransferAccount);

void UITransferAccount::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    m_AosButton = Ref<Node>(GetNode()->Find("Root/Aos"));
    m_IosButton = Ref<Node>(GetNode()->Find("Root/Ios"));
    // The Aos group is shown and the Ios group hidden, whatever the platform.
    if (Node* n = m_AosButton.Get()) n->SetActive(true);
    if (Node* n = m_IosButton.Get()) n->SetActive(false);
    AddHandler("OnTouchGoogle", [this] { OnTouchGoogle(); });
    AddHandler("OnTouchFacebook", [this] { OnTouchFacebook(); });
    AddHandler("OnTouchTwitter", [this] { OnTouchTwitter(); });
    AddHandler("OnTouchGameCenter", [this] { OnTouchGameCenter(); });
    AddHandler("OnEscapeEvent", [this] { OnEscapeEvent(); });
}

void UITransferAccount::OnEscapeEvent() { GameManager::Instance()->Pop<UITransferAccount>(); }

namespace {
// Builds the answer handler for a link request. It holds a Ref instead of a bare pointer, so an
// answer that arrives after the screen is gone is dropped.
std::function<void(bool)> Complete(UITransferAccount* screen, kLOGIN_TYPE type) {
    Ref<UITransferAccount> self(screen);
    return [self, type](bool ok) {
        if (UITransferAccount* me = self.Get()) me->LinkComplete(ok, static_cast<int>(type));
    };
}
}  // namespace

void UITransferAccount::OnTouchGoogle() { FirebaseManager::Instance()->LinkWithGoogle(Complete(this, kLOGIN_TYPE::Google)); }
void UITransferAccount::OnTouchFacebook() { FirebaseManager::Instance()->LinkWithFacebook(Complete(this, kLOGIN_TYPE::Facebook)); }
void UITransferAccount::OnTouchTwitter() { FirebaseManager::Instance()->LinkWithTwitter(Complete(this, kLOGIN_TYPE::Twitter)); }

void UITransferAccount::LinkComplete(bool success, int loginType) {
    // A failed link shows a toast and leaves the screen open for another try; no reward is
    // requested and the stored provider stays as it was.
    if (!success) {
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) toast->Show(40058, 0, true);
        return;
    }
    int reward = DataManager::Instance()->GetValue(Constants::kIVALUE_CONNECT_ACCOUNT_REWARD);
    // The callback captures nothing from this screen, so it can run even if the screen has closed
    // in the meantime.
    NetworkManager::Instance()->ReqLinkReward(Constants::kITEM_CLOVER, reward, [] {
        GameManager* gm = GameManager::Instance();
        gm->PopTypeName("UIConfig");  // the settings screen it was opened from
        gm->Pop<UITransferAccount>();
    });
    // Set outside the reward callback, so remembering the provider does not depend on the reward's
    // answer.
    DataManager::Instance()->SetAutoLogin(static_cast<kLOGIN_TYPE>(loginType));
}
