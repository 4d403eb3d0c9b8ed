/*
 * Exercises the path between the game and its host platform in both directions. Requests leave
 * through AndroidManager as host calls with boxed arguments, which the fixture's host records, and
 * answers come back as text that goes to the one pending callback. PushManager sits on top of that
 * bridge, so its reminders are checked by reading ids, delays and texts from the recorded calls.
 * Its two static hooks replace the text table and the remaining time, and they have to be set
 * before reminders are added. The last tests use a file-backed host and the bridge of the other
 * platform instead.
 */
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/FileUtil.h"
#include "engine/meta/Json.h"
#include "platform/LocalHostActivity.h"
#include "services/AndroidManager.h"
#include "services/PushManager.h"
#include "services/iOSManager.h"
#include "support/PlatformFixture.h"

#include <map>

namespace {
class DeviceBridgeTest : public PlatformFixture {
protected:
    // The singletons are destroyed before their first use here, so user data and push state from
    // an earlier test cannot leak in. The bridge is initialized after the base set-up, because
    // that is where the host comes from.
    void SetUp() override {
        PlatformFixture::SetUp();
        DataManager::DestroyInstance();
        PushManager::DestroyInstance();
        android = AndroidManager::Instance();
        android->Initialization();
        // The text hook puts the code into the text, so a recorded body shows which entry was
        // asked for: 51034 gives "text 51034". Code 51039 alone returns a template with {0}, which
        // is needed to see the nickname inserted.
        PushManager::s_GetBundleText = [](int code) { return code == 51039 ? std::string("{0}, the report is ready") : "text " + std::to_string(code); };
        // Reads the member at call time, so a test can change the remaining seconds after set-up.
        PushManager::s_GetInvestigationRemainTime = [this] { return remain; };
    }
    void TearDown() override {
        // The hooks are static and one of them captures this fixture, so they must be cleared
        // before the fixture is destroyed.
        PushManager::s_GetBundleText = nullptr;
        PushManager::s_GetInvestigationRemainTime = nullptr;
        DataManager::DestroyInstance();
        PlatformFixture::TearDown();
    }
    // Gathers the first argument of each recorded call to the given method, in call order, so
    // comparisons also check the order. A call without arguments, or whose first argument is not a
    // 32-bit integer, throws and fails the test.
    std::vector<int32_t> Ids(const std::string& method) const {
        std::vector<int32_t> out;
        for (const auto& c : host->calls)
            if (c.method == method) out.push_back(std::get<int32_t>(c.args.at(0)));
        return out;
    }
    AndroidManager* android = nullptr;
    // Seconds left of the investigation as the hook reports them; at 0 no fifth reminder is
    // registered.
    float remain = 0;
};
}  // namespace

TEST_F(DeviceBridgeTest, BooleanAnswerIsTrueOnlyForTheExactText) {
    std::map<std::string, bool> cases = {{"true", true}, {"True", false}, {"1", false}, {"", false}, {"false", false}, {"true ", false}};
    for (const auto& [text, expected] : cases) {
        // Starts empty on each round, so a callback that never ran does not compare equal to
        // false. The request is made anew each time because an answer uses up the pending
        // callback.
        std::optional<bool> got;
        android->CallMethod("IsSomething", [&](bool b) { got = b; });
        android->ReceiveBooleanCallback(text);
        EXPECT_EQ(got, expected) << "'" << text << "'";
    }
}

TEST_F(DeviceBridgeTest, OnlyTheFirstAnswerReachesThePendingCallback) {
    // Counts runs rather than storing the value, since a second delivery of the same answer would
    // otherwise go unnoticed.
    int calls = 0;
    android->CallMethod("Ask", std::string("arg"), [&](bool) { ++calls; });
    host->Answer("AndroidManager", "ReceiveBooleanCallback", "true");
    host->Answer("AndroidManager", "ReceiveBooleanCallback", "true");
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(std::get<std::string>(host->calls[0].args.at(0)), "arg");

    // A second request replaces the first, which is never called.
    std::vector<std::string> got;
    android->CallMethod("First", [&](const std::string& s) { got.push_back("first:" + s); });
    android->CallMethod("Second", [&](const std::string& s) { got.push_back("second:" + s); });
    android->ReceiveStringCallback("hello");
    android->ReceiveStringCallback("again");
    EXPECT_EQ(got, std::vector<std::string>{"second:hello"});
}

TEST_F(DeviceBridgeTest, FailedHostCallAnswersAtOnce) {
    // Calls to a method named here fail in the host. The bridge then runs the callback inside
    // CallMethod itself with the empty answer of its type: false for a boolean, an empty string
    // for text.
    host->failing = {"Broken"};
    std::optional<bool> b;
    std::optional<std::string> s;
    android->CallMethod("Broken", [&](bool v) { b = v; });
    android->CallMethod("Broken", int32_t{1}, [&](const std::string& v) { s = v; });
    EXPECT_EQ(b, false);
    EXPECT_EQ(s, "");
    // The slot was cleared, so a late answer goes nowhere.
    b.reset();
    android->ReceiveBooleanCallback("true");
    EXPECT_FALSE(b);

    // Without a host every call fails the same way and nothing counts as installed.
    PlatformServices::SetHost(nullptr);
    // SetHost has just replaced the host this raw pointer referred to, so the pointer is cleared
    // to keep it from being used afterwards.
    host = nullptr;
    android->CallMethod("Anything", [&](bool v) { b = v; });
    EXPECT_EQ(b, false);
    EXPECT_FALSE(android->IsInstalled("com.facebook.katana"));
}

// std::get demands the exact stored type, so this test fixes the widths as well as the values: the
// id is a 32-bit integer and the delay a 64-bit one, although both are written as plain literals.
TEST_F(DeviceBridgeTest, LocalPushArgumentsAreBoxedAsTheHostExpects) {
    android->RegistLocalPush(4000, "Nightmark", "body", 432000);
    android->UnregistLocalPush(4000);
    ASSERT_EQ(host->calls.size(), 2u);
    const auto& r = host->calls[0];
    EXPECT_EQ(r.method, "RegistLocalPush");
    ASSERT_EQ(r.args.size(), 4u);
    EXPECT_EQ(std::get<int32_t>(r.args[0]), 4000);
    EXPECT_EQ(std::get<std::string>(r.args[1]), "Nightmark");
    EXPECT_EQ(std::get<std::string>(r.args[2]), "body");
    EXPECT_EQ(std::get<int64_t>(r.args[3]), 432000);
    EXPECT_EQ(host->calls[1].method, "UnregistLocalPush");
    EXPECT_EQ(std::get<int32_t>(host->calls[1].args.at(0)), 4000);

    host->installed = {"com.facebook.katana"};
    EXPECT_TRUE(android->IsInstalled("com.facebook.katana"));
    EXPECT_FALSE(android->IsInstalled("com.example.other"));
}

TEST_F(DeviceBridgeTest, MessagesForOtherObjectsArePassedOn) {
    std::vector<std::string> got;
    // The event is static and may still hold handlers from elsewhere; clearing it first keeps the
    // list below to this test's own handler.
    AndroidManager::OnHostMessage.Clear();
    AndroidManager::OnHostMessage.Add([&](const std::string& o, const std::string& m, const std::string& t) { got.push_back(o + "." + m + ":" + t); });
    host->Answer("ZpFacebook", "OnPostResult", "Cancel");
    EXPECT_EQ(got, std::vector<std::string>{"ZpFacebook.OnPostResult:Cancel"});
    // A disposed bridge leaves its own answers unanswered.
    std::optional<bool> b;
    android->CallMethod("Ask", [&](bool v) { b = v; });
    // Disposal comes after the request and before the answer, so a callback that is already
    // waiting must stay silent too.
    android->DisposeObject();
    host->Answer("AndroidManager", "ReceiveBooleanCallback", "true");
    EXPECT_FALSE(b);
    // The handler holds a reference to a local vector, so it has to be removed before the test
    // returns.
    AndroidManager::OnHostMessage.Clear();
}

TEST_F(DeviceBridgeTest, LeavingWithoutAnInvestigationRegistersFourReminders) {
    PushManager::Instance()->AddLocalPush();
    EXPECT_EQ(Ids("RegistLocalPush"), (std::vector<int32_t>{4000, 4001, 4002, 4003}));
    std::vector<int64_t> delays;
    for (const auto& c : host->calls) {
        EXPECT_EQ(std::get<std::string>(c.args[1]), "Nightmark");
        delays.push_back(std::get<int64_t>(c.args[3]));
    }
    // The delays are 5, 10, 15 and 30 days in seconds; the first is 5 * 86400 = 432000.
    EXPECT_EQ(delays, (std::vector<int64_t>{432000, 864000, 1296000, 2592000}));
    EXPECT_EQ(std::get<std::string>(host->calls[0].args[2]), "text 51034");
    EXPECT_EQ(std::get<std::string>(host->calls[3].args[2]), "text 51037");
}

TEST_F(DeviceBridgeTest, RunningInvestigationAddsAFifthReminderWithTheNickname) {
    DataManager::Instance()->MutableUserData().NICK = "Minji";
    remain = 3599.9f;
    std::set<std::string> bodies;
    // The body is random, so one round cannot show all four. If they are equally likely, 40 rounds
    // miss at least one of them about once in 25,000 runs.
    for (int i = 0; i < 40; ++i) {
        // Emptied on each round so that the id list holds five entries and the last call is this
        // round's investigation reminder.
        host->calls.clear();
        PushManager::Instance()->AddLocalPush();
        ASSERT_EQ(Ids("RegistLocalPush"), (std::vector<int32_t>{4000, 4001, 4002, 4003, 5000}));
        const auto& last = host->calls.back();
        // The fraction is cut off, not rounded: 3599.9 becomes 3599.
        EXPECT_EQ(std::get<int64_t>(last.args[3]), 3599) << "whole seconds";
        bodies.insert(std::get<std::string>(last.args[2]));
    }
    // Four texts drawn at random; the one with {0} carries the nickname.
    EXPECT_EQ(bodies, (std::set<std::string>{"text 51038", "Minji, the report is ready", "text 51040", "text 51041"}));
}

TEST_F(DeviceBridgeTest, InvestigationTimeComesFromTheGameServerClock) {
    // Without the hook PushManager works out the remaining time from the server clock, the start
    // time and the delay in the value table.
    PushManager::s_GetInvestigationRemainTime = nullptr;
    GameManager::Instance()->ClearTick();
    // DT is in milliseconds, like INVESTIGATION_DT, while the delay in the value table is in
    // seconds. That is why the offsets below are multiplied by 1000.
    ASSERT_TRUE(DataManager::Instance()->SetServerData(R"({"DT": 1767225600000, "PLATFORM_DATA": {"AOS": {"VERSION": []}}})"));
    DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INVESTIGATION_DELAY, 7200}});
    // Started half an hour before the server's clock: 5400 s left.
    DataManager::Instance()->MutableUserData().INVESTIGATION_DT = 1767225600000 - 1800 * 1000;
    PushManager::Instance()->AddLocalPush();
    ASSERT_EQ(Ids("RegistLocalPush"), (std::vector<int32_t>{4000, 4001, 4002, 4003, 5000}));
    // 7200 - 1800 leaves 5400; the tolerance of one second allows for time that passes while the
    // test runs and for the cut to whole seconds.
    EXPECT_NEAR(static_cast<double>(std::get<int64_t>(host->calls.back().args[3])), 5400, 1);

    // Cool-down over, or the fifth and last step taken: only the four return reminders.
    host->calls.clear();
    // The boundary case: exactly 7200 s have passed, nothing remains, and a remainder of zero adds
    // no reminder.
    DataManager::Instance()->MutableUserData().INVESTIGATION_DT = 1767225600000 - 7200 * 1000;
    PushManager::Instance()->AddLocalPush();
    EXPECT_EQ(Ids("RegistLocalPush"), (std::vector<int32_t>{4000, 4001, 4002, 4003}));
    host->calls.clear();
    DataManager::Instance()->MutableUserData().INVESTIGATION_DT = 1767225600000 - 1800 * 1000;
    // The start time again leaves 5400 s, so the step count alone must suppress the fifth
    // reminder.
    DataManager::Instance()->MutableUserData().INVESTIGATION_QTY = 5;
    PushManager::Instance()->AddLocalPush();
    EXPECT_EQ(Ids("RegistLocalPush"), (std::vector<int32_t>{4000, 4001, 4002, 4003})) << "nothing left to take";
}

// With no investigation running only four reminders were registered, yet 5000 is cancelled as
// well. Removal works from the fixed id list and does not depend on what was added.
TEST_F(DeviceBridgeTest, ComingBackCancelsAllFiveIds) {
    PushManager::Instance()->AddLocalPush();
    PushManager::Instance()->RemoveLocalPush();
    EXPECT_EQ(Ids("UnregistLocalPush"), (std::vector<int32_t>{4000, 4001, 4002, 4003, 5000}));
}

TEST_F(DeviceBridgeTest, RemindersAreKeptInTheDataFolderByTheStandInHost) {
    PlatformServices::SetHost(std::make_unique<LocalHostActivity>(LocalHostActivity::Options{}));
    host = nullptr;
    // Initialized again because the bridge now has to work with a different host object.
    android->Initialization();
    remain = 120;
    PushManager::Instance()->AddLocalPush();
    // A missing file is read as an empty list, so the size check fails cleanly instead of the
    // parser throwing. After removal, a missing file and an empty list both pass.
    Json stored = Json::parse(FileUtil::ReadText(m_sDataDir + "/reminders.json").value_or("[]"));
    EXPECT_EQ(stored.size(), 5u);
    PushManager::Instance()->RemoveLocalPush();
    stored = Json::parse(FileUtil::ReadText(m_sDataDir + "/reminders.json").value_or("[]"));
    EXPECT_TRUE(stored.empty());
}

TEST_F(DeviceBridgeTest, OtherPlatformBridgeIsANoOpThatKeepsItsCallbacks) {
    iOSManager* ios = iOSManager::Instance();
    std::vector<std::string> tokens;
    ios->ReqSignInWithGoogle([&](const std::string& t) { tokens.push_back(t); });
    ios->ResSignInWithGoogle("tok");
    // This answer follows one that has already used up the token callback, so the list must stay
    // at one entry.
    ios->ResGameCenter("again");
    EXPECT_EQ(tokens, std::vector<std::string>{"tok"});
    std::vector<bool> results;
    ios->ReqShareWithFacebook([&](bool ok) { results.push_back(ok); }, "m", "#h", nullptr);
    // The result text is an error message: empty means success, and "denied" gives false.
    ios->ReceiveResult("");
    ios->ReqShareWithFacebook([&](bool ok) { results.push_back(ok); }, "m", "#h", nullptr);
    ios->ReceiveResult("denied");
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(ios->ReqGetGameCenterUID(), "");
    EXPECT_FALSE(ios->IsInstalled("com.facebook.katana"));
}
