// The nickname screen: the validation table, and the screen against a real game server, opened
// by the talk box for a first name and from the profile for a change that costs keys.
#include "story/UIInputNickName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Pins the order of work in CheckNickName: spaces are trimmed at both ends first, then the
// forbidden characters and the length are judged on what remains. The returned string is the
// trimmed name that may be stored, and nullopt stands for a refusal, also when nothing is left
// after trimming.
TEST(NickNameValidation, TrimsAndRefusesForbiddenCharactersAndCountsUtf16Units) {
    struct Case {
        std::string typed;
        int max;
        std::optional<std::string> stored;
    };
    const std::string smile = "\xF0\x9F\x98\x80";  // one code point, two UTF-16 units
    // Length is counted in UTF-16 units, so five smiles make 5 x 2 = 10 units and just fit a
    // maximum of 10, while one more syllable makes 11 and is refused. In the padded case the
    // trimmed rest is 2 + 1 = 3 units against a maximum of 3, so it passes only because the four
    // spaces are gone before the count.
    const Case cases[] = {
        {"지우", 10, "지우"},
        {"  지우 \t", 10, "지우"},
        {"\xE3\x80\x80지우\xC2\xA0", 10, "지우"},  // ideographic and no-break spaces trim too
        {"한 지우", 10, "한 지우"},               // inner spaces stay
        {"", 10, std::nullopt},
        {"   ", 10, std::nullopt},
        {"\xE3\x80\x80", 10, std::nullopt},
        {"가나다라마바사아자차", 10, "가나다라마바사아자차"},  // ten Hangul syllables: ten units
        {"가나다라마바사아자차카", 10, std::nullopt},
        {smile + smile + smile + smile + smile, 10, smile + smile + smile + smile + smile},
        {smile + smile + smile + smile + smile + "가", 10, std::nullopt},
        {smile, 1, std::nullopt},
        {"  " + smile + "가  ", 3, smile + "가"},  // trimmed before counting
        {"지\xFF우", 10, std::nullopt},           // not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(UIInputNickName::CheckNickName(c.typed, c.max), c.stored) << "\"" << c.typed << "\" max " << c.max;
    // Both placings matter: between two good syllables the character must spoil an otherwise valid
    // name, and alone it must not be trimmed away or accepted as a one-unit name.
    for (char forbidden : std::string("[]{},#-:/<>")) {
        EXPECT_EQ(UIInputNickName::CheckNickName(std::string("지") + forbidden + "우", 10), std::nullopt) << forbidden;
        EXPECT_EQ(UIInputNickName::CheckNickName(std::string(1, forbidden), 10), std::nullopt) << forbidden;
    }
}

#ifdef NM_HAVE_SERVER
#include "story/DirectorSceneFixture.h"
#include "engine/ui/UIInput.h"
#include "net/FirebaseManager.h"
#include "platform/PlatformServices.h"
#include "story/UIScript.h"
#include "support/GameServerFixture.h"

using namespace director_test;

namespace {

// Line 2 names the reader.
constexpr const char* kEpisode = R"([{"INDEX":1,"BG":{"BG_IMG":"NIGHT"},"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":2,"CHARACTER":{"CHAR_CODE":3}},{"INDEX":3}])";
// The {0} in the second text is the placeholder for the nickname. While no name is stored,
// reaching that line has to open the screen.
constexpr const char* kTexts = R"([{"INDEX":1,"SCRIPT":"누군가 문을 두드렸다."},{"INDEX":2,"SCRIPT":"{0}씨, 여기야."},{"INDEX":3,"SCRIPT":"끝"}])";

// Runs the real director and talk box against a game server. Each test signs in as a guest, and
// what the client shows can be compared with the server's record through Reloaded.
class NickNameScreenTest : public DirectorScene<GameServerFixture> {
protected:
    // The server fixture comes first because the preferences are opened inside its data directory.
    // The singletons are destroyed before the scene is built so that no record, hook or queued
    // request of an earlier test carries over. The two values are set after the sign-in has loaded
    // the record, which fixes the limit at 10 units and the price at 5 keys.
    void SetUp() override {
        GameServerFixture::SetUp();
        Preferences::Open(m_sDataDir + "/prefs.json");
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        NetworkManager::GetHooks() = {};
        SetUpScene({{"Pre/Scripts/DIRECTION_SEQ.json",
                     R"([{"INDEX":10,"SCEN_NUMBER":0,"NEXT_SCEN_NUMBER":1,"DIRECTION_FILE":"EP","SCRIPT_FILE":"EP","TYPE":1}])"},
                    {"Pre/Scripts/ENDING_SEQ.json", "[]"},
                    {"Pre/Scripts/BAD_ENDING.json", "[]"},
                    {"Pre/Scripts/SELECT.json", "[]"},
                    {"Pre/Scripts/EP.json", kEpisode},
                    {"Pre/Scripts/Korean/EP.json", kTexts},
                    {"Pre/Scripts/Korean/STRING_SERVER.json",
                     R"([{"INDEX":3,"STRING":"한 형사"},{"INDEX":208,"STRING":"이름에 쓸 수 없는 글자가 있어요."},
                         {"INDEX":209,"STRING":"이름을 입력해 주세요"},{"INDEX":51016,"STRING":"열쇠가 부족합니다."}])"}});
        ConnectClient();
        StartUp();
        SignIn();
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_INPUT_NICKNAME_MAX, 10}, {Constants::kIVALUE_EXCHANGE_NICK_PRICE, 5}});
    }
    // Goes from the scene down to the server: screens are taken down while the managers still
    // exist, and the managers go before the server fixture does.
    void TearDown() override {
        TearDownScene();
        Engine::Get().Reset();
        PlatformServices::Reset();
        DataManager::DestroyInstance();
        NetworkManager::DestroyInstance();
        GameServerFixture::TearDown();
    }
    // Signs in as the remembered guest (a new one the first time) and loads the whole record.
    void SignIn() {
        // A failed ASSERT inside a helper only leaves that helper, so the wrapper is needed to
        // stop here as well.
        ASSERT_NO_FATAL_FAILURE(SignInAsGuest());
        ASSERT_TRUE(Idle());
    }
    // What the server holds: the record loaded afresh.
    USER_DATA Reloaded() {
        std::vector<VALUE_DATA> values = {{Constants::kIVALUE_INPUT_NICKNAME_MAX, 10}, {Constants::kIVALUE_EXCHANGE_NICK_PRICE, 5}};
        // The local record is emptied first, so that the values compared afterwards must have come
        // from the server and not from the client's own bookkeeping.
        DataManager::Instance()->MutableUserData() = USER_DATA{};
        // The question mark is a marker: the wait below ends when the loaded record has written
        // its own name over it.
        User().NICK = "?";  // every record loaded here holds a name
        NetworkManager::Instance()->SignIn(kLOGIN_TYPE::Guest);
        EXPECT_TRUE(PumpUntil([] { return DataManager::Instance()->UserData().NICK != "?"; }));
        EXPECT_TRUE(Idle());
        DataManager::Instance()->SetValueTable(values);
        return User();
    }
    void GiveKeys(int n) { ASSERT_NO_FATAL_FAILURE(GrantByMail({{Constants::kITEM_KEY, n}})); }
    // Passing true makes this the free first naming, so the keys given beforehand stay whole. The
    // callback is what reports success, and without it the wait fails the test.
    void StoreName(const std::string& name) {
        bool done = false;
        NetworkManager::Instance()->ReqInputNickName(name, true, [&] { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
    UIInputNickName* Screen() const { return gm->GetObject<UIInputNickName>(); }
    // Taps the place of the submit button, so the touch takes the same way through the input as a
    // player's.
    void Submit() { Tap({0, -170}); }
    // Showing a toast takes one from the pool, so a drop in this count is the sign that a toast
    // has appeared.
    int ToastsIdle() const { return PoolManager::Instance()->IdleCount(UIToast::StaticTypeName()); }
};

}  // namespace

TEST_F(NickNameScreenTest, FirstNameFromTheStoryCannotBeSkippedAndIsFree) {
    ASSERT_TRUE(User().NICK.empty());
    ASSERT_TRUE(sm->PlayMainStory());
    Enter();
    UIScript* talk = gm->GetObject<UIScript>();
    // One touch may complete a line and another move on, so several are allowed. The loop stops as
    // soon as the screen is there, before a further tap could land on it.
    for (int i = 0; i < 6 && !Screen(); ++i) Tap();
    UIInputNickName* screen = Screen();
    ASSERT_NE(screen, nullptr) << "the line with the reader's name opens the screen";
    EXPECT_TRUE(screen->IsFirstInput());
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    EXPECT_TRUE(sm->IsPause()) << "the story waits";
    EXPECT_EQ(screen->Input()->Label()->GetText(), "이름을 입력해 주세요");

    Back();
    Tap({0, 500});
    ASSERT_EQ(Screen(), screen) << "neither the back key nor a touch elsewhere skips naming";
    EXPECT_EQ(sm->GetCurrentIndex(), 2);

    // A forbidden character: toast 208, the screen stays, nothing is sent.
    Tap({0, 30});  // into the field
    input.Type("지-우");
    Frames(2);
    EXPECT_EQ(screen->Input()->GetValue(), "지-우");
    int toasts = ToastsIdle();
    Submit();
    EXPECT_LT(ToastsIdle(), toasts);
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    ASSERT_EQ(Screen(), screen);

    screen->Input()->SetValue("  지우 ");
    Submit();
    Submit();  // a second submit while the first is on its way sends nothing more
    ASSERT_TRUE(PumpUntil([&] { return !gm->HasKey<UIInputNickName>(); }));
    EXPECT_EQ(User().NICK, "지우");
    EXPECT_FALSE(sm->IsPause());
    // Completes the typing at once, so that the whole line can be compared.
    talk->FinishDirection();
    EXPECT_EQ(talk->PrintText(), "지우씨, 여기야.") << "the held line goes on with the name";
    // No keys were given, so a balance of zero alone proves little; the count of consumed keys
    // below is what shows that nothing was charged.
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 0);
    USER_DATA server = Reloaded();
    EXPECT_EQ(server.NICK, "지우");
    EXPECT_EQ(DataManager::Instance()->GetConsumeItemCount(Constants::kITEM_KEY), 0) << "naming from the story is free";
}

TEST_F(NickNameScreenTest, RenameFromTheProfileChargesKeysOnTheServer) {
    GiveKeys(7);
    StoreName("지우");
    // Counts closings over both openings: one after backing out, two after the successful change.
    int closed = 0;
    UIInputNickName::PushForChange([&] { ++closed; });
    UIInputNickName* screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->IsFirstInput());
    EXPECT_EQ(screen->Input()->GetValue(), "지우");
    // Backing out of a change closes the screen and charges nothing.
    Back();
    EXPECT_EQ(Screen(), nullptr);
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 7);

    UIInputNickName::PushForChange([&] { ++closed; });
    Screen()->Input()->SetValue("서윤");
    Screen()->OnBtnSubmit("서윤");
    Screen()->OnBtnSubmit("서윤");  // the same frame: the first is certainly on its way
    EXPECT_TRUE(Screen()->IsRequestPending());
    // The request may still be queued or already have left the queue for the download, so both
    // places are added up. A second request would make the sum 2.
    EXPECT_EQ(DownloadManager::Instance()->QueueCount() + (DownloadManager::Instance()->IsDownloading() ? 1 : 0), 1u) << "sent once";
    ASSERT_TRUE(PumpUntil([&] { return closed == 2; }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(User().NICK, "서윤");
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 2);
    USER_DATA server = Reloaded();
    EXPECT_EQ(server.NICK, "서윤");
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 2);
    // The price shows up twice in the reloaded record: 7 - 5 = 2 keys are left and 5 are booked as
    // consumed.
    EXPECT_EQ(DataManager::Instance()->GetConsumeItemCount(Constants::kITEM_KEY), 5);
}

TEST_F(NickNameScreenTest, RenameWithTooFewKeysIsRefusedWithTheShortagePopup) {
    GiveKeys(3);
    StoreName("지우");
    int closed = 0;
    UIInputNickName::PushForChange([&] { ++closed; });
    Screen()->Input()->SetValue("서윤");
    Submit();
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), "열쇠가 부족합니다.");
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u) << "nothing is sent";
    EXPECT_NE(Screen(), nullptr);
    EXPECT_EQ(closed, 0);
    // The popup has to be closed here, or the check for the server's own refusal further down
    // would find this one still open.
    popup->OnBtnNo();

    // The server refuses such a change by itself too: the callback never runs.
    bool called = false;
    // Calls the request directly and so goes round the screen's own check of 3 keys against a
    // price of 5. The false marks a change that has to be paid for.
    NetworkManager::Instance()->ReqInputNickName("서윤", false, [&] { called = true; });
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(called);
    EXPECT_TRUE(PopupShown()) << "the refusal is reported";
    USER_DATA server = Reloaded();
    EXPECT_EQ(server.NICK, "지우");
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 3);
}
#endif
