#pragma once
#include "core/SingletonGameObject.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "platform/AccountService.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Sign-in: the start-up check of the account service, guest and provider sign-in (each tries
// the account remembered on the device first), linking a provider identity to the current
// account, the user id and sign-out. Results and busy notifications always reach their
// listeners on the main thread.
class FirebaseManager : public SingletonGameObject<FirebaseManager> {
    NM_TYPE(FirebaseManager)
public:
    NM_NESTED_ENUM(kINIT_STATE, None, Ing, Complete)
    // AccountLost: the remembered account cannot be restored and a guest sign-in was asked;
    // the player chooses between a provider sign-in and a new start (DiscardLostAccount).
    NM_NESTED_ENUM(kAUTH_STATE, Failure, Success, Cancel, CallGameCenter, AccountLost)
    using OnConnectHandler = std::function<void(bool connected)>;
    using AuthCallback = std::function<void(kAUTH_STATE)>;

    // Busy notification: true while an account operation waits on the network.
    static inline Event<bool> OnConnect;

    // Calls back true (on the frame after the check succeeded) when the service can be used.
    void CheckAndFixDependenciesAsync(std::function<void(bool)> _callback);
    // Configures the Google game service.
    void Initialization() override;

    void ReloadUser(std::function<void(bool)> callback);
    void SignInGuest(AuthCallback callback);
    void SignInWithFacebook(AuthCallback callback);
    void SignInWithTwitter(AuthCallback callback);
    void SignInWithGoogle(AuthCallback callback);
    // No flow in this build: never calls back.
    void SignInWithGameCenter(AuthCallback callback) {}
    // Waits up to 10 s of frames for a Google ID token; start it with StartRoutine.
    Routine RequestLoginGoogle(std::function<void(std::optional<AuthCredential>)> callback);

    void LinkWithGoogle(std::function<void(bool)> successCallback);
    void LinkWithFacebook(std::function<void(bool)> successCallback);
    void LinkWithTwitter(std::function<void(bool)> successCallback);
    void LinkAccount(const AuthCredential& credential, std::function<void(bool)> successCallback);

    // The current account's user id; empty when there is none.
    std::string GetUUID() const;
    // The current account's provider identities ("google", …; none for a guest); nullopt when unknown.
    std::optional<std::vector<std::string>> GetProviders() const;
    // The player chose a new start over a remembered account that cannot be restored.
    void DiscardLostAccount();
    // The current account's ID token for game-server requests; empty when signed out.
    std::string GetIdToken() const;
    void SignOut();
    void SetPushable(bool _enable);
    bool IsPushable() const { return m_bPush; }
    kINIT_STATE GetInitState() const { return m_InitState; }
    // Empty when the operation succeeded, else its message (never empty then).
    static std::string GetErrorMessage(const AsyncResult& _task);

    void Update(float dt) override;
    void OnDestroy() override;

private:
    // Completions of the services may come on any thread; they run on the main thread (at once
    // when already there, else in the next Update), and not at all once this object is gone.
    struct MainQueue {
        std::mutex mutex;
        std::vector<std::function<void()>> list;
        std::thread::id mainThread = std::this_thread::get_id();
        bool alive = true;
        void Run(std::function<void()> fn);
        void Drain();
    };
    template <class Arg>
    std::function<void(Arg)> Handover(std::function<void(std::decay_t<Arg>)> fn) {
        return [queue = m_MainQueue, fn = std::move(fn)](Arg a) {
            queue->Run([fn, v = std::decay_t<Arg>(a)] { fn(v); });
        };
    }
    AccountService::Completion Handover(std::function<void(const AsyncResult&)> fn) {
        return Handover<const AsyncResult&>(std::move(fn));
    }

    AccountService* Auth() const;
    void ExecuteConnectedDBCallback(bool _connected) { OnConnect.Invoke(_connected); }
    // Every sign-in tries the remembered account first; `providerStep` runs only when there is
    // none. A remembered account that cannot be reached now is a Failure (tried again later),
    // never replaced; one that is lost is AccountLost for a guest sign-in.
    void SignInRemembered(const AuthCallback& callback, bool guest, std::function<void()> providerStep);
    // Signs in with the credential, then busy off and Success or Failure.
    void SignInWithCredential(const AuthCredential& credential, const AuthCallback& callback);
    std::string ReadGoogleIdToken() const;

    kINIT_STATE m_InitState = kINIT_STATE::None;
    uint64_t m_nInitFrame = 0;
    bool m_bDraining = false;
    std::function<void(bool)> m_ActionOfInitFirebase;
    AccountService* m_FirebaseAuth = nullptr;
    bool m_bPush = false;
    std::shared_ptr<MainQueue> m_MainQueue = std::make_shared<MainQueue>();
};
