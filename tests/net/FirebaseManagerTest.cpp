/*
 * Checks the start-up, sign-in, link and sign-out flows of FirebaseManager against scripted
 * platform services, without a server or real waiting. A test sets what a provider will give,
 * starts a flow and then ends the pending service call with Complete, so the state in between can
 * be checked too. Results are compared together with the calls the service received and the busy
 * notifications. The table tests run SetUp and TearDown for each row, so no row sees what another
 * left behind.
 */
#include "engine/Log.h"
#include "support/PlatformFixture.h"

#include <thread>

using kAUTH_STATE = FirebaseManager::kAUTH_STATE;
using kINIT_STATE = FirebaseManager::kINIT_STATE;

namespace {
class FirebaseManagerTest : public PlatformFixture {
protected:
    // Looked up on each call instead of being kept, so it stays right when a test runs SetUp
    // again.
    FirebaseManager* fm() { return FirebaseManager::Instance(); }
    // Empty until a callback arrives, which lets tests tell "still waiting" from Failure.
    std::optional<kAUTH_STATE> result;
    // A later answer overwrites an earlier one, and the base fixture's SetUp does not know this
    // field, so table tests reset it for each row.
    FirebaseManager::AuthCallback Record() {
        return [this](kAUTH_STATE s) { result = s; };
    }
};
}  // namespace

TEST_F(FirebaseManagerTest, StartUpCallbackComesOnceOnTheFrameAfterTheCheckCompleted) {
    // Holds the check open until FinishCheck, so the frames before and after its completion can be
    // examined separately.
    account->deferCheck = true;
    int calls = 0;
    fm()->CheckAndFixDependenciesAsync([&](bool ok) {
        EXPECT_TRUE(ok);
        ++calls;
    });
    Frames(3);
    EXPECT_EQ(calls, 0);
    account->FinishCheck();
    // Completed on the main thread, the check moves the state to Ing at once, while the callback
    // waits for the next frame.
    EXPECT_EQ(fm()->GetInitState(), kINIT_STATE::Ing);
    EXPECT_EQ(calls, 0) << "never inside the completion";
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fm()->GetInitState(), kINIT_STATE::Complete);
    // More frames follow to show that the callback is not repeated on later updates.
    Frames(5);
    EXPECT_EQ(calls, 1);
    // Once complete, a later check answers at once.
    bool again = false;
    fm()->CheckAndFixDependenciesAsync([&](bool ok) { again = ok; });
    // Read without running a frame, so the callback must have run inside the call.
    EXPECT_TRUE(again);
}

TEST_F(FirebaseManagerTest, StartUpCheckCompletedOnAnotherThreadIsDeliveredOnTheMainThread) {
    account->deferCheck = true;
    std::thread::id deliveredOn;
    int calls = 0;
    fm()->CheckAndFixDependenciesAsync([&](bool) {
        deliveredOn = std::this_thread::get_id();
        ++calls;
    });
    // Joined before anything is checked, so the completion is certainly over. If nothing has
    // changed yet, that is due to the handover to the main thread and not to a race.
    std::thread([&] { account->FinishCheck(); }).join();
    EXPECT_EQ(fm()->GetInitState(), kINIT_STATE::None) << "the state changes on the main thread";
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(FirebaseManagerTest, FailedStartUpCheckGivesFalseAndNoService) {
    account->status = AccountService::DependencyStatus::UnavailableInvalid;
    std::vector<std::string> errors;
    // Catches the error lines of the failed check. The sink refers to a local vector, so the old
    // one has to be put back before the test can return.
    auto old = Log::SetSink([&](Log::Level level, const std::string& line) {
        if (level == Log::Level::Error) errors.push_back(line);
    });
    std::optional<bool> got;
    fm()->CheckAndFixDependenciesAsync([&](bool ok) { got = ok; });
    Frames(2);
    // Restored before the first ASSERT, which would leave the function early and keep a sink that
    // points at a dead local.
    Log::SetSink(old);
    // An empty optional does not equal false, so this also proves that the callback ran.
    EXPECT_EQ(got, false);
    EXPECT_EQ(fm()->GetInitState(), kINIT_STATE::None);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("UnavailableInvalid"), std::string::npos);
    // Without a service nothing signs in.
    account->uid = "someone";
    // The account service has a user, yet the UUID is empty: after a failed check the manager does
    // not consult the service at all. The sign-in below therefore fails at once, without a frame.
    EXPECT_EQ(fm()->GetUUID(), "");
    fm()->SignInGuest(Record());
    EXPECT_EQ(result, kAUTH_STATE::Failure);
    EXPECT_TRUE(account->log.empty());
}

// Every provider button with a remembered account: no provider screen, no busy notification.
TEST_F(FirebaseManagerTest, RememberedAccountSignsInWithoutProviderOrBusy) {
    using Flow = void (FirebaseManager::*)(FirebaseManager::AuthCallback);
    for (Flow flow : {&FirebaseManager::SignInGuest, &FirebaseManager::SignInWithFacebook, &FirebaseManager::SignInWithTwitter,
                      &FirebaseManager::SignInWithGoogle}) {
        // The framework has already run SetUp once. Each row sets up again and tears down at its
        // end, and the SetUp after the loop balances the framework's own TearDown.
        SetUp();
        result.reset();
        StartUp();
        account->uid = "remembered";
        (fm()->*flow)(Record());
        // The remembered account is first confirmed by the service: the single call is a refresh,
        // made for Google, Facebook, Twitter and guest alike.
        ASSERT_EQ(account->calls.size(), 1u);
        EXPECT_EQ(account->calls.front().kind, "refresh");
        account->Complete(AsyncResult::Success());
        EXPECT_EQ(result, kAUTH_STATE::Success);
        EXPECT_TRUE(busy.empty());
        // The counters cannot be negative, so a sum of zero means that none of the three providers
        // was opened.
        EXPECT_EQ(facebook->authenticateCalls + twitter->authenticateCalls + google->authenticateCalls, 0);
        EXPECT_EQ(account->log, std::vector<std::string>{"refresh"});
        EXPECT_EQ(fm()->GetUUID(), "remembered");
        TearDown();
    }
    SetUp();
}

TEST_F(FirebaseManagerTest, GuestSignInWithoutARememberedAccountShowsBusyAroundTheAnonymousSignIn) {
    StartUp();
    fm()->SignInGuest(Record());
    Frames(1);
    // The anonymous call is still pending, so the closing false must not have been sent yet.
    EXPECT_EQ(busy, std::vector<bool>{true});
    ASSERT_EQ(account->calls.front().kind, "anonymous");
    // The second argument is the user id that the service reports from then on.
    account->Complete(AsyncResult::Success(), "guest-7");
    EXPECT_EQ(result, kAUTH_STATE::Success);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(fm()->GetUUID(), "guest-7");
}

// A remembered account is never replaced silently: not while it cannot be reached, and when it
// is lost, only a provider or the player's explicit new start goes on.
TEST_F(FirebaseManagerTest, ARememberedAccountThatFailsIsNotReplacedByANewGuest) {
    using Flow = void (FirebaseManager::*)(FirebaseManager::AuthCallback);
    struct Case {
        const char* name;
        Flow flow;
        // Tells the two kinds of failure apart. False keeps the user id, as when the service
        // cannot be reached; true removes it and marks the account lost.
        bool lostAfterRefresh;
        kAUTH_STATE expected;
        const char* nextCall;  // what runs after the refresh, if anything
    };
    const Case cases[] = {
        {"guest, unreachable", &FirebaseManager::SignInGuest, false, kAUTH_STATE::Failure, nullptr},
        {"facebook, unreachable", &FirebaseManager::SignInWithFacebook, false, kAUTH_STATE::Failure, nullptr},
        {"guest, lost", &FirebaseManager::SignInGuest, true, kAUTH_STATE::AccountLost, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        result.reset();
        StartUp();
        account->uid = "remembered";
        (fm()->*c.flow)(Record());
        ASSERT_EQ(account->calls.front().kind, "refresh");
        // Changed before the refresh completes, because the flow looks at the account when the
        // answer arrives.
        if (c.lostAfterRefresh) {
            account->uid.reset();
            account->lost = true;
        }
        // All rows get the same fault. The difference between Failure and AccountLost comes from
        // the account's state alone.
        account->Complete(AsyncResult::Fault("no answer"));
        Frames(2);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(account->log, std::vector<std::string>{"refresh"}) << "no anonymous sign-in";
        EXPECT_EQ(facebook->authenticateCalls, 0);
        TearDown();
    }
    SetUp();
    // Lost, then a provider: its identity decides the account.
    StartUp();
    // No user id is set here, so there is no account to refresh, and the Facebook flow goes
    // straight to its provider.
    account->lost = true;
    fm()->SignInWithFacebook(Record());
    Frames(2);
    EXPECT_EQ(facebook->authenticateCalls, 1);
    // Lost, then the explicit new start.
    fm()->DiscardLostAccount();
    // The lost mark stays until it is discarded explicitly; the Facebook attempt before had not
    // cleared it.
    EXPECT_FALSE(account->lost);
}

TEST_F(FirebaseManagerTest, ProviderSignInResults) {
    struct Case {
        const char* name;
        // Runs after start-up and before the flow, and changes just the provider that the row is
        // about.
        std::function<void(FirebaseManagerTest&)> script;
        void (FirebaseManager::*flow)(FirebaseManager::AuthCallback);
        std::optional<AsyncResult> serviceAnswer;  // none: the service is never asked
        kAUTH_STATE expected;
        std::vector<bool> busy;
        // What the service must receive. Rows without a service answer leave it empty, and it is
        // not compared for them.
        AuthCredential credential;
    };
    // An empty Facebook token means the player backed out. Cancel is reported just for a provider
    // step that was left; a cancel from the account service counts as Failure. The Twitter rows
    // expect a lone false, as that flow does not announce its start. Google accepts a token of the
    // user or, failing that, the service-wide one.
    std::vector<Case> cases = {
        {"facebook cancelled", [](auto& t) { t.facebook->tokenToGive = ""; }, &FirebaseManager::SignInWithFacebook, std::nullopt,
         kAUTH_STATE::Cancel, {true, false}, {}},
        {"facebook ok", [](auto& t) { t.facebook->tokenToGive = "fb-token"; }, &FirebaseManager::SignInWithFacebook,
         AsyncResult::Success(), kAUTH_STATE::Success, {true, false}, {"facebook", "fb-token", ""}},
        {"facebook refused", [](auto& t) { t.facebook->tokenToGive = "fb-token"; }, &FirebaseManager::SignInWithFacebook,
         AsyncResult::Fault("credential refused"), kAUTH_STATE::Failure, {true, false}, {"facebook", "fb-token", ""}},
        {"twitter cancelled", [](auto& t) { t.twitter->succeed = false; }, &FirebaseManager::SignInWithTwitter, std::nullopt,
         kAUTH_STATE::Cancel, {false}, {}},
        {"twitter ok", [](auto&) {}, &FirebaseManager::SignInWithTwitter, AsyncResult::Success(), kAUTH_STATE::Success, {false},
         {"twitter", "tw-token", "tw-secret"}},
        {"twitter service cancelled", [](auto&) {}, &FirebaseManager::SignInWithTwitter, AsyncResult::Cancel(), kAUTH_STATE::Failure,
         {false}, {"twitter", "tw-token", "tw-secret"}},
        {"google cancelled", [](auto& t) { t.google->authenticateResult = false; }, &FirebaseManager::SignInWithGoogle, std::nullopt,
         kAUTH_STATE::Cancel, {true, false}, {}},
        {"google ok", [](auto& t) { t.google->idToken = "g-id"; }, &FirebaseManager::SignInWithGoogle, AsyncResult::Success(),
         kAUTH_STATE::Success, {true, false}, {"google", "g-id", ""}},
        {"google service-wide token", [](auto& t) { t.google->serviceIdToken = "g-service"; }, &FirebaseManager::SignInWithGoogle,
         AsyncResult::Success(), kAUTH_STATE::Success, {true, false}, {"google", "g-service", ""}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        result.reset();
        StartUp();
        c.script(*this);
        (fm()->*c.flow)(Record());
        Frames(2);  // the Google token is read by a routine
        if (c.serviceAnswer) {
            // Fatal, because the lines below read the first call and must not run on an empty
            // list.
            ASSERT_EQ(account->calls.size(), 1u);
            EXPECT_EQ(account->calls.front().kind, "credential");
            EXPECT_EQ(account->calls.front().credential.provider, c.credential.provider);
            EXPECT_EQ(account->calls.front().credential.token, c.credential.token);
            EXPECT_EQ(account->calls.front().credential.secret, c.credential.secret);
            // The provider has answered but the service has not, so the caller must not have a
            // result yet.
            EXPECT_FALSE(result);
            account->Complete(*c.serviceAnswer);
        } else {
            // A cancelled provider step ends the flow before the service is asked.
            EXPECT_TRUE(account->calls.empty());
        }
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(busy, c.busy);
        TearDown();
    }
    SetUp();
}

TEST_F(FirebaseManagerTest, GoogleTokenThatNeverArrivesFailsAfterTenSeconds) {
    StartUp();
    fm()->SignInWithGoogle(Record());
    Frames(594);  // 9.9 s
    EXPECT_FALSE(result);
    // While the token may still come, the player stays signed in with Google; the sign-out belongs
    // to the time-out.
    EXPECT_EQ(google->signOuts, 0);
    Frames(12);  // 10.1 s
    EXPECT_EQ(result, kAUTH_STATE::Failure);
    EXPECT_EQ(google->signOuts, 1);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    // Without a token there is no credential, so the account service is not called.
    EXPECT_TRUE(account->calls.empty());
}

TEST_F(FirebaseManagerTest, GoogleTokenArrivingLateIsUsed) {
    StartUp();
    std::optional<AuthCredential> got;
    // Kept apart from the credential, because an empty credential is also a valid answer. This
    // flag alone tells that the callback ran.
    bool ended = false;
    // Set by hand, since the routine is started directly and the authentication step of the full
    // flow is skipped.
    google->authenticated = true;
    fm()->StartRoutine(fm()->RequestLoginGoogle([&](std::optional<AuthCredential> c) {
        got = c;
        ended = true;
    }));
    // 120 frames are 2 s, well inside the ten-second wait, so the routine must still be polling
    // for the token.
    Frames(120);
    EXPECT_FALSE(ended);
    google->idToken = "late-token";
    Frames(2);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->provider, "google");
    EXPECT_EQ(got->token, "late-token");
    EXPECT_EQ(google->signOuts, 0);
}

TEST_F(FirebaseManagerTest, LinkingResults) {
    // Linking answers with a plain bool, so a cancelled provider and a refused identity look the
    // same to the caller.
    struct Case {
        const char* name;
        std::function<void(FirebaseManagerTest&)> script;
        void (FirebaseManager::*flow)(std::function<void(bool)>);
        std::optional<AsyncResult> serviceAnswer;
        bool expected;
    };
    // The defaults differ between providers: the Facebook double gives no token unless scripted,
    // so an empty script means cancel there, while the Twitter double succeeds.
    std::vector<Case> cases = {
        {"facebook linked", [](auto& t) { t.facebook->tokenToGive = "fb"; }, &FirebaseManager::LinkWithFacebook, AsyncResult::Success(), true},
        {"facebook identity of another account", [](auto& t) { t.facebook->tokenToGive = "fb"; }, &FirebaseManager::LinkWithFacebook,
         AsyncResult::Fault("identity belongs to another account"), false},
        {"facebook cancelled", [](auto&) {}, &FirebaseManager::LinkWithFacebook, std::nullopt, false},
        {"twitter linked", [](auto&) {}, &FirebaseManager::LinkWithTwitter, AsyncResult::Success(), true},
        {"twitter cancelled", [](auto& t) { t.twitter->succeed = false; }, &FirebaseManager::LinkWithTwitter, std::nullopt, false},
        {"google linked", [](auto& t) { t.google->idToken = "g"; }, &FirebaseManager::LinkWithGoogle, AsyncResult::Success(), true},
        {"google refused sign-in", [](auto& t) { t.google->authenticateResult = false; }, &FirebaseManager::LinkWithGoogle, std::nullopt, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        result.reset();
        StartUp();
        // Linking starts from a signed-in account, whose id must be the same afterwards whether
        // the link worked or not.
        account->uid = "guest";
        c.script(*this);
        std::optional<bool> linked;
        (fm()->*c.flow)([&](bool ok) { linked = ok; });
        Frames(2);
        if (c.serviceAnswer) {
            // The service must see "link" and not "credential": a credential sign-in could switch
            // to another account.
            ASSERT_EQ(account->calls.size(), 1u);
            EXPECT_EQ(account->calls.front().kind, "link");
            account->Complete(*c.serviceAnswer);
        }
        EXPECT_EQ(linked, c.expected);
        // Unlike Twitter sign-in, Twitter linking announces its start as well, so all rows share
        // one sequence.
        EXPECT_EQ(busy, (std::vector<bool>{true, false}));
        EXPECT_EQ(fm()->GetUUID(), "guest");
        TearDown();
    }
    SetUp();
}

TEST_F(FirebaseManagerTest, GoogleLinkWithoutTokenGivesFalseAfterTheWait) {
    StartUp();
    account->uid = "guest";
    std::optional<bool> linked;
    fm()->LinkWithGoogle([&](bool ok) { linked = ok; });
    // 610 frames are about 10.2 s, just past the limit for a token that does not come.
    Frames(610);
    EXPECT_EQ(linked, false);
    EXPECT_TRUE(account->calls.empty());
}

TEST_F(FirebaseManagerTest, UuidIsEmptyBeforeSignInAndAfterSignOut) {
    // Empty for two different reasons: here no service has been started, and after StartUp there
    // is a service but no account.
    EXPECT_EQ(fm()->GetUUID(), "");
    StartUp();
    EXPECT_EQ(fm()->GetUUID(), "");
    fm()->SignInGuest(Record());
    // No frame runs between the two calls, so the guest flow must have reached the service inside
    // SignInGuest.
    account->Complete(AsyncResult::Success(), "guest-1");
    EXPECT_EQ(fm()->GetUUID(), "guest-1");
    EXPECT_EQ(fm()->GetIdToken(), "id-token-of-guest-1");
    fm()->SignOut();
    EXPECT_EQ(fm()->GetUUID(), "");
    EXPECT_EQ(fm()->GetIdToken(), "");
    // After sign-out the reload finds nothing and the guest flow makes a new account.
    std::optional<bool> reloaded;
    fm()->ReloadUser([&](bool ok) { reloaded = ok; });
    // With no account to reload, the answer is given inside the call.
    EXPECT_EQ(reloaded, false);
}

TEST_F(FirebaseManagerTest, ServiceCompletionsFromAnotherThreadRunOnTheMainThread) {
    StartUp();
    // Makes the double finish its calls on a second thread, so the manager has to carry the result
    // back.
    account->completeOnOtherThread = true;
    std::thread::id calledOn;
    fm()->SignInGuest([&](kAUTH_STATE s) {
        result = s;
        calledOn = std::this_thread::get_id();
    });
    account->Complete(AsyncResult::Success(), "g");
    // The completion has been given, yet nothing is visible until a frame runs on the main thread.
    EXPECT_FALSE(result) << "handed to the main thread first";
    Frames(1);
    EXPECT_EQ(result, kAUTH_STATE::Success);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(FirebaseManagerTest, GameCenterHasNoFlowAndInitializationConfiguresGoogle) {
    StartUp();
    fm()->SignInWithGameCenter(Record());
    Frames(3);
    // The flow neither answers nor reaches the service, so a caller must not wait for its
    // callback.
    EXPECT_FALSE(result);
    EXPECT_TRUE(account->log.empty());

    fm()->Initialization();
    // The ID token is what the Google flow passes to the account service; no server auth code is
    // requested.
    EXPECT_TRUE(google->config.requestIdToken);
    EXPECT_TRUE(google->config.requestEmail);
    EXPECT_FALSE(google->config.requestServerAuthCode);
    EXPECT_TRUE(google->debugLog);
    EXPECT_TRUE(google->active);

    EXPECT_FALSE(fm()->IsPushable());
    fm()->SetPushable(true);
    EXPECT_TRUE(fm()->IsPushable());
    // The service is kept fresh every frame.
    int ticks = account->ticks;
    Frames(3);
    // Exactly one tick per frame, counted from the value before, because earlier frames have
    // ticked too.
    EXPECT_EQ(account->ticks, ticks + 3);
}
