#pragma once
#include "core/ZpLayer.h"

#include <functional>

// The first screen after the logo: runs the validation and download screen, then signs the
// player in (automatically with the provider used last time, or through the buttons), and on
// success hands over to the lobby. Also where the player lands after signing out.
class UITitle : public ZpLayer {
    NM_TYPE(UITitle)
public:
    // AccountLost: the remembered account cannot be restored; the player picks a provider
    // sign-in or a new start.
    NM_NESTED_ENUM(kNOTIFY, SignInSuccess, SignInFailure, SignOut, CheckValidClient, ValidClient, AccountLost)

    void Initialization() override;
    void Notify(const EnumValue& value) override;
    void OnEscapeEvent() override;
    // What runs once the content packages are checked (ValidClient), before the sign-in: the
    // start-up that pushed the title hands it in.
    void SetOnContentReady(std::function<void()> callback) { m_OnContentReady = std::move(callback); }

    void OnBtnSignInGuest();
    void OnSignInGuestYes();
    // The explicit new start after a lost account: a new guest account.
    void OnSignInNewStartYes();
    void OnBtnSignInGoogle();
    void OnBtnSignInGameCenter();
    void OnBtnSignInFacebook();
    void OnBtnSignInTwitter();

private:
    void SetButtonsShown(bool shown);
    void SignIn(int loginType);
    void ResSignInSuccess();
    void ShowAccountLost();

    Ref<Node> m_RootOfButtons;
    Ref<Node> m_RootOfGoogle;
    Ref<Node> m_RootOfGameCenter;
    std::function<void()> m_OnContentReady;
};
