/*
 * Drives account sign-in and linking through the platform's account, Google, Facebook and Twitter
 * services. A dependency check must succeed first, since it stores the service pointer that Auth
 * hands to the other methods. Sign-ins go through SignInRemembered, which either settles the
 * result from the stored account or runs a provider step that obtains a credential. Linking skips
 * that stage and obtains its credential directly. Service answers pass through Handover into the
 * shared main queue, which Update drains, so callbacks touch the manager's state on the main
 * thread.
 */
#include "net/FirebaseManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/PlatformServices.h"

namespace {
constexpr float kGOOGLE_TOKEN_WAIT_SECONDS = 10.f;

// UnavailableOther leaves the switch and shares the final return with values outside the enum.
std::string StatusName(AccountService::DependencyStatus s) {
    switch (s) {
        case AccountService::DependencyStatus::Available: return "Available";
        case AccountService::DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case AccountService::DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case AccountService::DependencyStatus::UnavailableOther: break;
    }
    return "UnavailableOther";
}
}  // namespace

// The lock is released before fn runs at once, because fn may call Run again and std::mutex is not
// recursive. From another thread fn is stored for the next Drain instead. Once alive is false, the
// work is dropped.
void FirebaseManager::MainQueue::Run(std::function<void()> fn) {
    std::unique_lock lock(mutex);
    if (!alive) return;
    if (std::this_thread::get_id() == mainThread) {
        lock.unlock();
        fn();
        return;
    }
    list.push_back(std::move(fn));
}

void FirebaseManager::MainQueue::Drain() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex);
        // Swapping the list out lets the callbacks run without the lock, so other threads can keep
        // adding work. What they add meanwhile waits for the next Drain.
        ready.swap(list);
    }
    for (auto& fn : ready) fn();
}

// Completions still held by the services share ownership of the queue, so it can outlive this
// manager. Clearing alive under the lock makes a late completion return without running its
// function, which may have captured this.
void FirebaseManager::OnDestroy() {
    std::lock_guard lock(m_MainQueue->mutex);
    m_MainQueue->alive = false;
    m_MainQueue->list.clear();
}

AccountService* FirebaseManager::Auth() const {
    // The instance taken at the start-up check, while it is still the installed one.
    return m_FirebaseAuth && m_FirebaseAuth == PlatformServices::Account() ? m_FirebaseAuth : nullptr;
}

// An empty result stands for success throughout this code, so a failure without a message needs a
// substitute: a cancelled task with no text yields "cancelled", another failure "faulted".
std::string FirebaseManager::GetErrorMessage(const AsyncResult& _task) {
    if (_task.IsSuccess()) return {};
    if (!_task.Message.empty()) return _task.Message;
    return _task.IsCanceled ? "cancelled" : "faulted";
}

// Success is reported in two stages: the service's answer sets the state to Ing, and a later
// Update turns it into Complete and calls back. A failure calls back false and leaves the state as
// it was, so the check can be asked for again. Once Complete, the callback runs inside this call.
void FirebaseManager::CheckAndFixDependenciesAsync(std::function<void(bool)> _callback) {
    if (m_InitState == kINIT_STATE::Complete) {
        if (_callback) _callback(true);
        return;
    }
    m_ActionOfInitFirebase = std::move(_callback);
    AccountService* service = PlatformServices::Account();
    auto fail = [this](const std::string& why) {
        Log::Error("FirebaseManager::CheckAndFixDependenciesAsync", "Could not resolve all dependencies: " + why);
        // The member is emptied before the call, so a callback that starts a new check can store
        // its own callback without having it wiped afterwards.
        auto callback = std::exchange(m_ActionOfInitFirebase, nullptr);
        if (callback) callback(false);
    };
    if (!service) {
        m_MainQueue->Run([fail] { fail("no account service installed"); });
        return;
    }
    service->CheckDependencies(Handover<AccountService::DependencyStatus>([this, fail](AccountService::DependencyStatus status) {
        if (status != AccountService::DependencyStatus::Available) return fail(StatusName(status));
        m_FirebaseAuth = PlatformServices::Account();
        m_InitState = kINIT_STATE::Ing;
        // Handed over from another thread, the check completed before this frame.
        m_nInitFrame = Engine::Get().FrameCount() - (m_bDraining ? 1 : 0);
    }));
}

// Without a Google service this only logs; the Google sign-in and link methods test for the
// service themselves and report failure then.
void FirebaseManager::Initialization() {
    GoogleGameService* google = PlatformServices::Google();
    if (!google) {
        Log::Warning("FirebaseManager::Initialization", "no Google game service installed");
        return;
    }
    google->Configure({.requestIdToken = true, .requestEmail = true, .requestServerAuthCode = false});
    google->SetDebugLog(true);
    google->Activate();
}

void FirebaseManager::Update(float) {
    // The flag is up only while queued completions run, which is how the dependency check tells a
    // handed-over answer from a direct one. Draining comes before the Ing test so that such an
    // answer can complete in this Update.
    m_bDraining = true;
    m_MainQueue->Drain();
    m_bDraining = false;
    if (m_InitState == kINIT_STATE::Ing && Engine::Get().FrameCount() > m_nInitFrame) {
        m_InitState = kINIT_STATE::Complete;
        auto callback = std::exchange(m_ActionOfInitFirebase, nullptr);
        if (callback) callback(true);
    }
    // Ticking depends on Auth alone, so it begins once the check has stored the service, even
    // before the state is Complete.
    if (AccountService* auth = Auth()) auth->Tick();
}

// False covers both a missing account and a failed refresh. SignInRemembered tells them apart by
// looking at CurrentUserId afterwards. Without a service or user the callback runs inside this
// call.
void FirebaseManager::ReloadUser(std::function<void(bool)> callback) {
    AccountService* auth = Auth();
    if (!auth || !auth->CurrentUserId()) {
        if (callback) callback(false);
        return;
    }
    auth->Refresh(Handover([callback](const AsyncResult& task) {
        if (callback) callback(GetErrorMessage(task).empty());
    }));
}

void FirebaseManager::SignInWithCredential(const AuthCredential& credential, const AuthCallback& callback) {
    AccountService* auth = Auth();
    // One closure handles both the missing service and the service's answer, so the busy signal is
    // lowered before the caller hears the result on either path.
    auto finish = [this, callback](const AsyncResult& task) {
        ExecuteConnectedDBCallback(false);
        if (callback) callback(GetErrorMessage(task).empty() ? kAUTH_STATE::Success : kAUTH_STATE::Failure);
    };
    if (!auth) {
        Log::Error("FirebaseManager::SignInWithCredential", "the account service is not ready");
        return finish(AsyncResult::Fault("no account service"));
    }
    auth->SignInWithCredential(credential, Handover(finish));
}

void FirebaseManager::SignInRemembered(const AuthCallback& callback, bool guest, std::function<void()> providerStep) {
    // The outcome depends on what is left after the reload. A reloaded account is Success at once.
    // If it failed but a user id remains, the account is kept and the result is Failure, since
    // going on to the provider could put another account in its place. A lost account stops only a
    // guest sign-in; a provider sign-in carries on to its step.
    ReloadUser([this, callback, guest, providerStep = std::move(providerStep)](bool reloaded) {
        if (reloaded) {
            if (callback) callback(kAUTH_STATE::Success);
            return;
        }
        AccountService* auth = Auth();
        if (auth && auth->CurrentUserId()) {
            Log::Warning("FirebaseManager::SignIn", "the remembered account cannot be reached now; it is kept");
            if (callback) callback(kAUTH_STATE::Failure);
            return;
        }
        if (guest && auth && auth->RememberedAccountLost()) {
            if (callback) callback(kAUTH_STATE::AccountLost);
            return;
        }
        providerStep();
    });
}

void FirebaseManager::DiscardLostAccount() {
    if (AccountService* auth = Auth()) auth->DiscardLostAccount();
}

// The nullopt keeps a missing service distinct from an empty list, which a guest account has.
std::optional<std::vector<std::string>> FirebaseManager::GetProviders() const {
    AccountService* auth = Auth();
    if (!auth) return std::nullopt;
    return auth->CurrentProviders();
}

void FirebaseManager::SignInGuest(AuthCallback callback) {
    // With no service at all, the reload reports false, the lost-account test is skipped, and this
    // step runs. It then finds Auth null and finishes with Failure, after a matching busy on and
    // off.
    SignInRemembered(callback, true, [this, callback] {
        // Raised inside the step, so a remembered account that settles the sign-in sends no busy
        // signal from here.
        ExecuteConnectedDBCallback(true);
        auto finish = [this, callback](const AsyncResult& task) {
            ExecuteConnectedDBCallback(false);
            if (callback) callback(GetErrorMessage(task).empty() ? kAUTH_STATE::Success : kAUTH_STATE::Failure);
        };
        AccountService* auth = Auth();
        if (!auth) {
            Log::Error("FirebaseManager::SignInGuest", "the account service is not ready");
            return finish(AsyncResult::Fault("no account service"));
        }
        auth->SignInAnonymously(Handover(finish));
    });
}

void FirebaseManager::SignInWithFacebook(AuthCallback callback) {
    SignInRemembered(callback, false, [this, callback] {
        ExecuteConnectedDBCallback(true);
        FacebookClient* facebook = PlatformServices::Facebook();
        if (!facebook) {
            Log::Error("FirebaseManager::SignInWithFacebook", "no Facebook client installed");
            ExecuteConnectedDBCallback(false);
            if (callback) callback(kAUTH_STATE::Failure);
            return;
        }
        // Handover copies the token, so the reference given by the client need not outlive its
        // callback when the work waits for a later Update. An empty token is reported as Cancel,
        // and a filled one goes to SignInWithCredential, which ends the busy state.
        facebook->Authenticate(Handover<const std::string&>([this, callback](const std::string& token) {
            if (token.empty()) {
                ExecuteConnectedDBCallback(false);
                if (callback) callback(kAUTH_STATE::Cancel);
                return;
            }
            SignInWithCredential(AccountService::FacebookCredential(token), callback);
        }));
    });
}

void FirebaseManager::SignInWithTwitter(AuthCallback callback) {
    SignInRemembered(callback, false, [this, callback] {
        TwitterClient* twitter = PlatformServices::Twitter();
        if (!twitter) {
            Log::Error("FirebaseManager::SignInWithTwitter", "no Twitter client installed");
            ExecuteConnectedDBCallback(false);
            if (callback) callback(kAUTH_STATE::Failure);
            return;
        }
        twitter->Authenticate(Handover<bool>([this, callback](bool ok) {
            // The client is looked up again because the answer may come much later, when the
            // earlier pointer could be out of date. A client that has gone is reported as Cancel,
            // like a refusal.
            TwitterClient* twitter = PlatformServices::Twitter();
            if (!ok || !twitter) {
                ExecuteConnectedDBCallback(false);
                if (callback) callback(kAUTH_STATE::Cancel);
                return;
            }
            SignInWithCredential(AccountService::TwitterCredential(twitter->SessionToken(), twitter->SessionSecret()), callback);
        }));
    });
}

// Runs in three stages: authenticate with Google, wait for an ID token, then sign in with the
// credential made from it. The busy signal stays on across them and is lowered by whichever stage
// ends the attempt. A refused first stage is Cancel, a token that never arrives is Failure.
void FirebaseManager::SignInWithGoogle(AuthCallback callback) {
    SignInRemembered(callback, false, [this, callback] {
        ExecuteConnectedDBCallback(true);
        GoogleGameService* google = PlatformServices::Google();
        if (!google) {
            Log::Error("FirebaseManager::SignInWithGoogle", "no Google game service installed");
            ExecuteConnectedDBCallback(false);
            if (callback) callback(kAUTH_STATE::Failure);
            return;
        }
        google->Authenticate(Handover<bool>([this, callback](bool ok) {
            if (!ok) {
                ExecuteConnectedDBCallback(false);
                if (callback) callback(kAUTH_STATE::Cancel);
                return;
            }
            // RequestLoginGoogle is a coroutine that waits over frames, so it has to be handed to
            // StartRoutine to be resumed.
            StartRoutine(RequestLoginGoogle([this, callback](std::optional<AuthCredential> credential) {
                if (!credential) {
                    ExecuteConnectedDBCallback(false);
                    if (callback) callback(kAUTH_STATE::Failure);
                    return;
                }
                SignInWithCredential(*credential, callback);
            }));
        }));
    });
}

std::string FirebaseManager::ReadGoogleIdToken() const {
    GoogleGameService* google = PlatformServices::Google();
    if (!google) return {};
    std::string token = google->GetIdToken();
    // The second source is asked only when the first has no token, so an empty result means that
    // neither has one yet.
    if (token.empty()) token = google->GetServiceIdToken();
    return token;
}

// Polls once per frame. The callback is taken by value, so the coroutine keeps its own copy while
// suspended. A token read in one frame is acted on in the next, and the callback runs exactly
// once, if set, before the routine ends.
Routine FirebaseManager::RequestLoginGoogle(std::function<void(std::optional<AuthCredential>)> callback) {
    float remaining = kGOOGLE_TOKEN_WAIT_SECONDS;
    std::string token = ReadGoogleIdToken();
    co_await NextFrame{};
    for (;;) {
        remaining -= Engine::Get().DeltaTime();
        // A token already in hand wins over the expired wait. At 0.5 s a frame, 20 frames bring
        // the remaining time to exactly 0, which still passes, and the 21st gives up.
        if (remaining < 0 && token.empty()) {
            // Ending the Google session here makes the next attempt authenticate afresh.
            if (GoogleGameService* google = PlatformServices::Google()) google->SignOut();
            if (callback) callback(std::nullopt);
            co_return;
        }
        if (!token.empty()) {
            if (callback) callback(AccountService::GoogleCredential(token));
            co_return;
        }
        token = ReadGoogleIdToken();
        co_await NextFrame{};
    }
}

// The last stage of the three provider links, which raise the busy signal beforehand; finish
// lowers it on success and on failure alike. The result is a plain bool, so the error text does
// not reach the caller.
void FirebaseManager::LinkAccount(const AuthCredential& credential, std::function<void(bool)> successCallback) {
    auto finish = [this, successCallback](const AsyncResult& task) {
        ExecuteConnectedDBCallback(false);
        if (successCallback) successCallback(GetErrorMessage(task).empty());
    };
    AccountService* auth = Auth();
    if (!auth) {
        Log::Error("FirebaseManager::LinkAccount", "the account service is not ready");
        return finish(AsyncResult::Fault("no account service"));
    }
    auth->LinkWithCredential(credential, Handover(finish));
}

void FirebaseManager::LinkWithGoogle(std::function<void(bool)> successCallback) {
    ExecuteConnectedDBCallback(true);
    GoogleGameService* google = PlatformServices::Google();
    if (!google) {
        Log::Error("FirebaseManager::LinkWithGoogle", "no Google game service installed");
        ExecuteConnectedDBCallback(false);
        if (successCallback) successCallback(false);
        return;
    }
    using Result = std::pair<bool, std::string>;
    // This overload of Authenticate reports two values while Handover carries one, so the outer
    // lambda packs them into a pair. The handler uses just the flag. The busy signal stays on
    // while the token wait runs, until LinkAccount finishes or an earlier failure lowers it.
    google->Authenticate([done = Handover<Result>([this, successCallback](const Result& r) {
                              if (!r.first) {
                                  ExecuteConnectedDBCallback(false);
                                  if (successCallback) successCallback(false);
                                  return;
                              }
                              StartRoutine(RequestLoginGoogle([this, successCallback](std::optional<AuthCredential> credential) {
                                  if (!credential) {
                                      ExecuteConnectedDBCallback(false);
                                      if (successCallback) successCallback(false);
                                      return;
                                  }
                                  LinkAccount(*credential, successCallback);
                              }));
                          })](bool ok, const std::string& message) { done(Result{ok, message}); });
}

void FirebaseManager::LinkWithFacebook(std::function<void(bool)> successCallback) {
    ExecuteConnectedDBCallback(true);
    FacebookClient* facebook = PlatformServices::Facebook();
    if (!facebook) {
        Log::Error("FirebaseManager::LinkWithFacebook", "no Facebook client installed");
        ExecuteConnectedDBCallback(false);
        if (successCallback) successCallback(false);
        return;
    }
    facebook->Authenticate(Handover<const std::string&>([this, successCallback](const std::string& token) {
        // Linking has a bool result, so an empty token gives the same false as a failed link;
        // sign-in would report Cancel here.
        if (token.empty()) {
            ExecuteConnectedDBCallback(false);
            if (successCallback) successCallback(false);
            return;
        }
        LinkAccount(AccountService::FacebookCredential(token), successCallback);
    }));
}

void FirebaseManager::LinkWithTwitter(std::function<void(bool)> successCallback) {
    ExecuteConnectedDBCallback(true);
    TwitterClient* twitter = PlatformServices::Twitter();
    if (!twitter) {
        Log::Error("FirebaseManager::LinkWithTwitter", "no Twitter client installed");
        ExecuteConnectedDBCallback(false);
        if (successCallback) successCallback(false);
        return;
    }
    twitter->Authenticate(Handover<bool>([this, successCallback](bool ok) {
        // Looked up afresh, since the session token and secret are read from the client only now,
        // after the user has answered.
        TwitterClient* twitter = PlatformServices::Twitter();
        if (!ok || !twitter) {
            ExecuteConnectedDBCallback(false);
            if (successCallback) successCallback(false);
            return;
        }
        LinkAccount(AccountService::TwitterCredential(twitter->SessionToken(), twitter->SessionSecret()), successCallback);
    }));
}

std::string FirebaseManager::GetUUID() const {
    AccountService* auth = Auth();
    if (!auth) return {};
    // A signed-out service and a missing one both give an empty string.
    return auth->CurrentUserId().value_or("");
}

std::string FirebaseManager::GetIdToken() const {
    AccountService* auth = Auth();
    return auth ? auth->IdToken() : std::string();
}

void FirebaseManager::SignOut() {
    // Before the dependency check has succeeded there is no service here, and the call does
    // nothing.
    if (AccountService* auth = Auth()) auth->SignOut();
}

void FirebaseManager::SetPushable(bool _enable) {
    if (_enable != m_bPush) m_bPush = _enable;
}
