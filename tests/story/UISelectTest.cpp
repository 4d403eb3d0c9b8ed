// The choice layer on the real story director: text, paid, advertisement, picture and timed
// groups, played from the entry popup. Purchases go to a loopback stand-in of the game server
// that answers every update with the values it was sent.
#include "support/ScreenScene.h"
#include "support/FramePixels.h"
#include "content/BundleManager.h"
#include "content/ResourceManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "core/TextManager.h"
#include "core/UIBasePopup.h"
#include "core/UIEntryPopup.h"
#include "core/UIToast.h"
#include "data/DataManager.h"
#include "engine/AssetBundle.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "net/DownloadManager.h"
#include "net/NetworkManager.h"
#include "story/ScriptManager.h"
#include "story/StoryScreenFixture.h"
#include "story/UISelect.h"
#include "story/UISelectImage.h"
#include "story/UISelectText.h"
#include "story/UISelectTimer.h"
#include "support/GameFixture.h"
#include "support/EchoedUpdates.h"
#include "engine/FileUtil.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>

#include <set>

namespace {

// Line 2 opens text group 1 (free 500, paid 501 for 3 clovers, advertisement 502); the branches
// join at line 9, which opens picture group 2 (free 600 left, paid 601 right); line 14 opens
// timed group 3 (free 700, paid 701); line 19 ends.
constexpr const char* kEpisode = R"([
 {"INDEX":1,"BG":{"BG_IMG":"NIGHT"},"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":2,"SELECT_CODE":1,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":3,"SCRIPT_TYPE":1},{"INDEX":4,"SCRIPT_TYPE":1},
 {"INDEX":5,"SCRIPT_TYPE":2},{"INDEX":6,"SCRIPT_TYPE":2},
 {"INDEX":7,"SCRIPT_TYPE":3},{"INDEX":8,"SCRIPT_TYPE":3},
 {"INDEX":9,"SELECT_CODE":2,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":10,"SCRIPT_TYPE":1},{"INDEX":11,"SCRIPT_TYPE":1},
 {"INDEX":12,"SCRIPT_TYPE":2},{"INDEX":13,"SCRIPT_TYPE":2},
 {"INDEX":14,"SELECT_CODE":3,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":15,"SCRIPT_TYPE":1},{"INDEX":16,"SCRIPT_TYPE":1},
 {"INDEX":17,"SCRIPT_TYPE":2},{"INDEX":18,"SCRIPT_TYPE":2},
 {"INDEX":19}])";
constexpr const char* kTexts = R"([{"INDEX":1,"SCRIPT":"골목 끝에서 발소리가 멈췄다."},{"INDEX":2,"SCRIPT":"어떻게 할까?"},
 {"INDEX":3,"SCRIPT":"소리가 난 쪽으로 간다"},{"INDEX":4,"SCRIPT":"골목은 비어 있었다."},
 {"INDEX":5,"SCRIPT":"경찰에 전화한다"},{"INDEX":6,"SCRIPT":"신호음만 길게 울렸다."},
 {"INDEX":7,"SCRIPT":"광고를 보고 단서를 얻는다"},{"INDEX":8,"SCRIPT":"발자국이 보였다."},
 {"INDEX":9,"SCRIPT":"어느 문을 열까?"},{"INDEX":10,"SCRIPT":"붉은 문"},{"INDEX":11,"SCRIPT":"붉은 방"},
 {"INDEX":12,"SCRIPT":"푸른 문"},{"INDEX":13,"SCRIPT":"푸른 방"},{"INDEX":14,"SCRIPT":"빨리!"},
 {"INDEX":15,"SCRIPT":"숨는다"},{"INDEX":16,"SCRIPT":"숨었다"},{"INDEX":17,"SCRIPT":"맞선다"},{"INDEX":18,"SCRIPT":"맞섰다"},
 {"INDEX":19,"SCRIPT":"끝"}])";
// SELECT_CODE ties a row to the episode line that opens its group, and a row without QTY or
// ADVERTISEMENT is free. SELECT_INDEX is used twice: a taken choice is recorded under it, and a
// purchase leaves an item with that code, so owning item 501 means row 501 is paid for. The free
// row stands first in each group, and TakeFirstFree depends on that.
constexpr const char* kSelects = R"([
 {"SELECT_CODE":1,"SELECT_INDEX":500,"INDEX_BUTTON":3},
 {"SELECT_CODE":1,"SELECT_INDEX":501,"INDEX_BUTTON":5,"QTY":3},
 {"SELECT_CODE":1,"SELECT_INDEX":502,"INDEX_BUTTON":7,"ADVERTISEMENT":1},
 {"SELECT_CODE":2,"SELECT_INDEX":600,"INDEX_BUTTON":10,"IMAGE":"door_red"},
 {"SELECT_CODE":2,"SELECT_INDEX":601,"INDEX_BUTTON":12,"IMAGE":"door_blue","QTY":2},
 {"SELECT_CODE":3,"SELECT_INDEX":700,"INDEX_BUTTON":15,"TIME_LIMIT":5},
 {"SELECT_CODE":3,"SELECT_INDEX":701,"INDEX_BUTTON":17,"TIME_LIMIT":5,"QTY":4}])";

// The raw pointers are looked up once in SetUp and are not deleted here. Tests that play several
// times keep using them after ResetStory, which ends the story but does not build the scene again.
class UISelectTest : public GameFixture {
protected:
    // The steps follow their needs: scene, script tables and pictures, server, and the director
    // last. Its Initialization puts the choice layer in place, so the lookup of UISelect has to
    // stay behind it.
    void SetUp() override {
        GameFixture::SetUp();
        UseGameResources();
        ResetNetworkClient();
        // A fixed seed repeats the same random draws from run to run.
        Random::Seed(7);
        gm = BuildStoryScene(&input);
        // The single sequence row names EP as both direction and script file, so the lines come
        // from Scripts/EP.json and their texts from Scripts/Korean/EP.json. Both ending tables are
        // empty lists.
        HoldAssets("scripts", {{"Pre/Scripts/DIRECTION_SEQ.json",
                          R"([{"INDEX":10,"SCEN_NUMBER":1,"NEXT_SCEN_NUMBER":2,"DIRECTION_FILE":"EP","SCRIPT_FILE":"EP","TYPE":2}])"},
                         {"Pre/Scripts/ENDING_SEQ.json", "[]"},
                         {"Pre/Scripts/BAD_ENDING.json", "[]"},
                         {"Pre/Scripts/SELECT.json", kSelects},
                         {"Pre/Scripts/EP.json", kEpisode},
                         {"Pre/Scripts/Korean/EP.json", kTexts},
                         {"Pre/Scripts/Korean/STRING_SERVER.json",
                          R"([{"INDEX":3,"STRING":"한 형사"},{"INDEX":51022,"STRING":"광고를 불러올 수 없습니다."},
                              {"INDEX":51021,"STRING":"그림 선택 보상으로 클로버를 받았습니다."}])"}});
        HoldAssets("bg", {{"Pre/Textures/BG/NIGHT.png", story_test::NightStreetPng()}});
        // Draws a flat door in one colour with a 14 pixel frame on three edges and a round knob of
        // radius 6 at (118, 112). The frame is tested first, then the knob, and what is left takes
        // rgb, the area that the picture render test counts as red or blue.
        auto door = [](uint32_t rgb) {
            return story_test::Png(152, 212, [=](int x, int y) {
                bool frame = x < 14 || x > 137 || y < 14;
                bool knob = (x - 118) * (x - 118) + (y - 112) * (y - 112) < 36;
                return story_test::Rgba(frame ? 0x2C2F50 : knob ? 0xE9A23B : rgb);
            });
        };
        HoldAssets("imagechoice", {{"Pre/Textures/ImageChoice/door_red.png", door(0xB23A48)},
                             {"Pre/Textures/ImageChoice/door_blue.png", door(0x3A4E8A)}});
        // The string table is read out of the scripts bundle, so this has to follow the HoldAssets
        // call that supplies it.
        TextManager::Instance()->LoadBundleTextFile(kBUNDLE::Scripts, "Scripts/Korean/STRING_SERVER", ".json");
        popup = PushHiddenPopup();
        // The reward of 20 shows up in the clover sums below: 1 + 20 = 21 in the tutorial test and
        // 7 + 20 - 2 = 25 in the double touch test.
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_TUTORIAL_IMAGE_SELECT_REWARD, 20}});
        User().ROUND.MAIN_INDEX = 1;
        // The server raises updates with each request it answers. The count runs on through a
        // whole test, so tests that play more than once compare it with a value read earlier.
        ServeEchoedUpdates(http, updates);
        sm = ScriptManager::Instance();
        sm->Initialization();
        select = gm->GetObject<UISelect>();
        // A fatal failure in SetUp makes the test framework skip the test body, so tests may use
        // select without checking it.
        ASSERT_NE(select, nullptr) << "the director registers the choice layer by its class name";
    }
    void TearDown() override {
        // The engine holds a pointer to the input member, and the hooks capture locals of a test
        // body that has already returned. Both are let go before the base teardown runs, so
        // nothing there can reach them.
        Engine::Get().SetInputSource(nullptr);
        ScriptManager::GetHooks() = {};
        NetworkManager::GetHooks() = {};
        GameFixture::TearDown();
        ResetNetworkClient();
    }
    USER_DATA& User() { return DataManager::Instance()->MutableUserData(); }
    // Ends the story; the lobby it brings back would take the next play's touches.
    void ResetStory() {
        // The pops come after Reset because the lobby only appears as a result of it. Table tests
        // also call this before their first case, when no story has been played.
        sm->Reset();
        gm->PopTypeName("UITopbar");
        gm->PopTypeName("UILobby");
    }
    void Tap(Vector2 world = {0, 200}) {
        // World coordinates are converted because the scripted input works in screen space. Two
        // frames pass before returning, so callers can assert on the outcome of the touch right
        // away.
        input.Tap(Engine::Get().WorldToScreen(world));
        Frames(2);
    }
    // Plays from the entry popup until line `line`'s choice is open.
    void OpenChoiceAt(int line) {
        // A failed ASSERT in a helper leaves only the helper, so the calling test would go on
        // after it.
        ASSERT_TRUE(sm->PlayMainStory());
        // The popup's end is triggered by hand instead of being waited for, and the story starts
        // from it.
        gm->GetObject<UIEntryPopup>()->EndCallback();
        Frames(1);
        for (int i = 0; i < 40 && !(sm->GetState() == ScriptManager::kSTATE::Select && sm->GetCurrentIndex() == line); ++i) {
            if (sm->GetState() == ScriptManager::kSTATE::Select) TakeFirstFree();
            else Tap({0, -560});
        }
        ASSERT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
        ASSERT_EQ(sm->GetCurrentIndex(), line);
    }
    // Passes an earlier choice by its first free row.
    void TakeFirstFree() {
        // One and a half seconds outlast the entrance of either layout. Idle then lets the reward
        // request of a first picture choice finish, so that its popup is already up when Hide is
        // called.
        Run(1.5f);
        Idle();
        popup->Hide();  // the picture tutorial's reward popup
        // A picture is taken through OnSelected, past the checks of OnTouch, and a text row
        // through its own button handler. Neither path looks at the price here, so Left and the
        // front slot must be free rows, as they are in kSelects.
        if (UISelectImage* img = select->SelectImage()) select->OnSelected(img, img->Data(UISelectImage::Side::Left));
        else select->Slots().front()->OnBtn();
        Frames(1);
    }
    void Run(float seconds) {
        // Counts a frame as 1/60 s. The small margin absorbs the rounding of the summed floats:
        // Run(0.25f) means 15 frames, and a sum landing just below 0.25 must not add a sixteenth.
        for (float t = 0; t < seconds - 1e-5f; t += 1 / 60.f) Frames(1);
    }
    // Gives null when the slot is not a text button, and at() throws when the index is past the
    // last slot.
    UISelectText* Button(size_t i) const { return dynamic_cast<UISelectText*>(select->Slots().at(i)); }
    // Sends a tap through the input path at the slot's position, so touchability counts. Calling
    // OnBtn directly skips that and lets no frame pass.
    void Touch(UIBaseSelectSlot* slot) {
        Vector3 p = slot->GetNode()->WorldPosition();
        Tap({p.x, p.y});
    }

    ScriptedInput input;
    TestHttpServer http;
    int updates = 0;
    GameManager* gm = nullptr;
    ScriptManager* sm = nullptr;
    UIBasePopup* popup = nullptr;
    UISelect* select = nullptr;
};

}  // namespace

// The type depends on the rows alone, so this test needs no scene and does not use the fixture.
TEST(UISelectType, TimedRowDecidesBeforePictureAndEarlierRowsFirst) {
    auto row = [](int time, const char* image) {
        SELECT_DATA r;
        r.TIME_LIMIT = time;
        r.IMAGE = image;
        return r;
    };
    struct Case {
        std::vector<SELECT_DATA> rows;
        UISelect::kTYPE type;
    };
    // The first row that has a time limit or a picture decides, and within one row the time limit
    // goes first. So picture then timed gives Image, timed then picture gives TimeAttack, and a
    // single row with both gives TimeAttack. No rows at all give Default.
    const Case cases[] = {
        {{row(0, ""), row(0, "")}, UISelect::kTYPE::Default},
        {{row(0, ""), row(5, "")}, UISelect::kTYPE::TimeAttack},
        {{row(0, "a"), row(0, "b")}, UISelect::kTYPE::Image},
        {{row(5, ""), row(0, "b")}, UISelect::kTYPE::TimeAttack},
        {{row(0, "a"), row(5, "")}, UISelect::kTYPE::Image},
        {{row(5, "a")}, UISelect::kTYPE::TimeAttack},
        {{}, UISelect::kTYPE::Default},
    };
    for (const Case& c : cases) EXPECT_EQ(UISelect::GetSelectType(c.rows), c.type);
}

TEST_F(UISelectTest, ButtonsEnterAQuarterSecondApartAndBecomeTouchableAfterTheLast) {
    OpenChoiceAt(2);
    ASSERT_EQ(select->Type(), UISelect::kTYPE::Default);
    ASSERT_EQ(select->Slots().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // With three rows the offsets above kSELECT_BOTTOM_POS are 200, 100 and 0, so the first
        // row in the table is the highest on screen.
        Vector3 p = Button(i)->GetNode()->localPosition;
        EXPECT_FLOAT_EQ(p.x, 55);
        // The column stands on the talk box: the last button lowest.
        EXPECT_FLOAT_EQ(p.y, UISelect::kSELECT_BOTTOM_POS + 100.0f * float(2 - i));
    }
    EXPECT_EQ(Button(0)->TextLabel()->GetText(), "소리가 난 쪽으로 간다");
    // The first is in, the others still wait their turn; none takes a touch.
    auto shown = [&] {
        int n = 0;
        for (size_t i = 0; i < 3; ++i) n += Button(i)->GetNode()->ActiveSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shown(), 1);
    // Each quarter second brings in one more button: one at the start, two after 0.25 s and three
    // after 0.5 s.
    Run(0.25f);
    EXPECT_EQ(shown(), 2);
    Run(0.25f);
    EXPECT_EQ(shown(), 3);
    // At this point the last button is visible but still entering. The first has been in for half
    // a second and is held back too, because the column opens for touches as a whole.
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Button(i)->IsTouchable());
    Touch(Button(0));
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select) << "a touch during the entrance takes nothing";
    // This makes about one second since the choice opened, which is why the other tests call
    // Run(1) before they touch a button.
    Run(0.5f);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Button(i)->IsTouchable());
    // Touching elsewhere does not advance the story while the choice is open.
    Tap({0, -560});
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
}

TEST_F(UISelectTest, TakingAChoiceRecordsItAndPlaysItsBranch) {
    std::vector<std::pair<std::string, int>> reported;
    // The hook has to be set before the choice is taken. Only the kind and the last number, the
    // SELECT_INDEX, are kept.
    ScriptManager::GetHooks().selectAnalytics = [&](const std::string& kind, int, int, int select) { reported.push_back({kind, select}); };
    OpenChoiceAt(2);
    Run(1);
    Touch(Button(0));
    EXPECT_EQ(User().FOLLOWING.SELECT, std::vector<int>{500});
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::SelectTalk);
    // Row 500 has INDEX_BUTTON 3. That line is only the label, so play continues at 3 + 1 = 4.
    EXPECT_EQ(sm->GetCurrentIndex(), 4) << "the first line after the chosen label";
    EXPECT_FALSE(select->GetNode()->ActiveSelf());
    EXPECT_TRUE(select->Slots().empty());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (std::pair<std::string, int>{"SelectNormalChoice", 500}));
    ASSERT_GE(sm->GetLog().size(), 2u);
    EXPECT_EQ(sm->GetLog()[sm->GetLog().size() - 2].SCRIPT, "소리가 난 쪽으로 간다") << "the taken caption, before its branch";
}

TEST_F(UISelectTest, PaidChoiceWithTooFewCloversShowsTheShortagePopupAndBuysNothing) {
    // Two clovers are one short of the price of 3.
    User().ITEM = {{Constants::kITEM_CLOVER, 2}};
    OpenChoiceAt(2);
    Run(1);
    UISelectText* paid = Button(1);
    EXPECT_TRUE(paid->ChargeRoot()->ActiveSelf());
    EXPECT_TRUE(paid->PriceRoot()->ActiveSelf());
    EXPECT_EQ(paid->PriceLabel()->GetText(), "x3");
    Touch(paid);
    // A count of zero updates proves something only once pending work has run out, so Idle comes
    // before the check.
    ASSERT_TRUE(Idle());
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(popup->GetNode()->ActiveSelf()) << "the progress store's missing-clover popup";
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 2);
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    EXPECT_TRUE(User().FOLLOWING.SELECT.empty());
}

TEST_F(UISelectTest, PaidChoiceIsBoughtOnceThenTakenAndStaysFreeForGood) {
    // Collects the kinds in order over both touches, to show that buying and taking are reported
    // separately.
    std::vector<std::string> reported;
    ScriptManager::GetHooks().selectAnalytics = [&](const std::string& kind, int, int, int) { reported.push_back(kind); };
    User().ITEM = {{Constants::kITEM_CLOVER, 10}};
    OpenChoiceAt(2);
    Run(1);
    // The first touch asks, with the choice, the price and the clover icon; no sends nothing.
    Touch(Button(1));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(updates, 0);
    ASSERT_TRUE(popup->GetNode()->ActiveSelf());
    // The question quotes the caption of the row, so the reader sees which choice the price
    // belongs to.
    EXPECT_NE(popup->MessageLabel()->GetText().find(Button(1)->TextLabel()->GetText()), std::string::npos);
    EXPECT_TRUE(popup->IsPriceShown());
    EXPECT_EQ(popup->GetNode()->Find("Root/Price/Label")->GetComponent<UILabel>()->GetText(), "3");
    popup->OnBtnNo();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 10);
    // The same popup also serves messages without a price, so the price part must be gone after a
    // refusal.
    EXPECT_FALSE(popup->IsPriceShown());
    // Yes buys it.
    Touch(Button(1));
    // The purchase takes 10 - 3 = 7 clovers and adds one item 501, both carried by a single
    // update.
    popup->OnBtnYes();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 7);
    EXPECT_EQ(DataManager::Instance()->GetItemCount(501), 1);
    // Bought, shown without price, still open: the reader touches it again to take it.
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    EXPECT_FALSE(Button(1)->PriceRoot()->ActiveSelf());
    EXPECT_TRUE(Button(1)->IsTouchable());
    Touch(Button(1));
    EXPECT_EQ(User().FOLLOWING.SELECT, std::vector<int>{501});
    EXPECT_EQ(sm->GetCurrentIndex(), 6);
    EXPECT_EQ(reported, (std::vector<std::string>{"SelectNormalPurchase", "SelectNormalChoice"}));
    EXPECT_EQ(updates, 1);
    // A later play shows it without price and takes it on the first touch, for free.
    ResetStory();
    // Clears the record of taken choices but leaves ITEM alone. The second play is free because
    // item 501 is still owned, and the record checked at the end can hold only the new choice.
    User().FOLLOWING = FOLLOWING_DATA{};
    OpenChoiceAt(2);
    Run(1);
    EXPECT_FALSE(Button(1)->PriceRoot()->ActiveSelf());
    EXPECT_TRUE(Button(1)->ChargeRoot()->ActiveSelf()) << "it keeps the paid look";
    Touch(Button(1));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 7);
    EXPECT_EQ(User().FOLLOWING.SELECT, std::vector<int>{501});
}

TEST_F(UISelectTest, ASecondTouchWhileThePurchaseIsOnItsWaySendsNothingMore) {
    User().ITEM = {{Constants::kITEM_CLOVER, 10}};
    OpenChoiceAt(2);
    Run(1);
    // OnBtn is called directly because Touch would let frames pass, and the loopback server could
    // answer in between.
    Button(1)->OnBtn();
    popup->OnBtnYes();
    Button(1)->OnBtn();  // the same frame: the first purchase has certainly not been answered
    EXPECT_TRUE(Button(1)->IsBuying());
    EXPECT_FALSE(popup->GetNode()->ActiveSelf()) << "nothing asked twice";
    ASSERT_TRUE(Idle());
    EXPECT_EQ(updates, 1);
    // The flag drops once the answer is in, which makes the button usable again. The choice itself
    // is still open and not taken.
    EXPECT_FALSE(Button(1)->IsBuying());
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 7);
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    // The same for a picture.
    ResetStory();
    User().FOLLOWING = FOLLOWING_DATA{};
    OpenChoiceAt(9);
    Run(1.5f);
    ASSERT_TRUE(Idle());
    popup->Hide();
    // Read after the entrance's reward has been answered, so the purchase is the only thing that
    // can raise the count from here on.
    int before = updates;
    UISelectImage* img = select->SelectImage();
    ASSERT_NE(img, nullptr);
    img->OnTouch(UISelectImage::Side::Right);
    // Stops the test if the price question is missing, since OnBtnYes would then answer some other
    // popup.
    ASSERT_TRUE(popup->IsPriceShown());
    popup->OnBtnYes();
    img->OnTouch(UISelectImage::Side::Right);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(updates, before + 1);
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 7 + 20 - 2) << "the tutorial's 20, then 2 once";
}

TEST_F(UISelectTest, AdvertisementChoiceIsTakenOnlyWhenTheVideoRewards) {
    // With installed false the hook is cleared and result is not used.
    struct Case {
        const char* what;
        bool installed;
        ScriptManager::kVIDEO_RESULT result;
        bool taken;
    };
    const Case cases[] = {
        {"no video service counts as not loaded", false, ScriptManager::kVIDEO_RESULT::None, false},
        {"not loaded", true, ScriptManager::kVIDEO_RESULT::NotLoaded, false},
        {"cancelled", true, ScriptManager::kVIDEO_RESULT::Cancel, false},
        {"rewarded", true, ScriptManager::kVIDEO_RESULT::Rewarded, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStory();
        User().FOLLOWING = FOLLOWING_DATA{};
        // The hook counts into this variable by reference, and each round sets or clears the hook
        // again before it plays.
        int videos = 0;
        if (c.installed)
            ScriptManager::GetHooks().showRewardedVideo = [&](kAD, std::function<void(ScriptManager::kVIDEO_RESULT)> done) {
                ++videos;
                done(c.result);
            };
        else ScriptManager::GetHooks().showRewardedVideo = nullptr;
        OpenChoiceAt(2);
        Run(1);
        // A toast on screen has been taken out of the pool, so a lower idle count afterwards means
        // that one was shown.
        int toastsBefore = PoolManager::Instance()->IdleCount(UIToast::StaticTypeName());
        Touch(Button(2));
        EXPECT_EQ(videos, c.installed ? 1 : 0);
        bool notLoaded = !c.installed || c.result == ScriptManager::kVIDEO_RESULT::NotLoaded;
        // Compares two truth values, so it also fails when a toast appears without cause.
        // Cancelling shows none, though it leaves the choice open just as a missing video does.
        EXPECT_EQ(PoolManager::Instance()->IdleCount(UIToast::StaticTypeName()) < toastsBefore, notLoaded) << "toast 51022";
        EXPECT_EQ(sm->GetState() == ScriptManager::kSTATE::Select, !c.taken);
        EXPECT_EQ(User().FOLLOWING.SELECT, c.taken ? std::vector<int>{502} : std::vector<int>{});
        if (c.taken) {
            EXPECT_EQ(sm->GetCurrentIndex(), 8);
        }
        // The toast has to be back in the pool before the next round reads its idle count.
        Run(3);  // the toast goes
    }
}

TEST_F(UISelectTest, PictureChoiceGrantsTheTutorialRewardOnlyTheFirstTime) {
    std::vector<kACHIEVEMENT> achievements;
    NetworkManager::GetHooks().reportAchievement = [&](kACHIEVEMENT a) { achievements.push_back(a); };
    User().ITEM = {{Constants::kITEM_CLOVER, 1}};
    OpenChoiceAt(9);
    ASSERT_TRUE(Idle());
    // The pictures are up but their entrance is not over, so the reward has not been sent yet and
    // must show as one more update later.
    int before = updates;
    ASSERT_EQ(select->Type(), UISelect::kTYPE::Image);
    UISelectImage* img = select->SelectImage();
    ASSERT_NE(img, nullptr);
    EXPECT_FALSE(gm->GetObject<UIScript>()->GetNode()->ActiveSelf()) << "the talk box is off while the pictures are up";
    EXPECT_EQ(img->Caption(UISelectImage::Side::Left)->GetText(), "붉은 문");
    EXPECT_NE(img->Picture(UISelectImage::Side::Right)->mainTexture, nullptr);
    EXPECT_FALSE(img->PriceRoot(UISelectImage::Side::Left)->ActiveSelf());
    EXPECT_TRUE(img->PriceRoot(UISelectImage::Side::Right)->ActiveSelf());
    // The frame sprite follows the price: imgchoice_frame03 for a side still to be paid,
    // imgchoice_frame01 for a free or bought one.
    EXPECT_EQ(img->Light(UISelectImage::Side::Right, 0)->spriteName, "imgchoice_frame03");
    EXPECT_EQ(img->Light(UISelectImage::Side::Left, 0)->spriteName, "imgchoice_frame01");
    // A touch during the entrance is ignored.
    img->OnTouch(UISelectImage::Side::Left);
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    Run(1);
    ASSERT_TRUE(Idle());
    // The end of the entrance sends exactly one update. It sets TUTORIAL to 1 and adds the 20
    // clovers to the 1 at hand.
    EXPECT_EQ(updates, before + 1);
    EXPECT_EQ(User().TUTORIAL, 1);
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 21);
    // Buying the right side (2 clovers, asked first) redraws it as bought; the left is taken.
    img->OnTouch(UISelectImage::Side::Right);
    ASSERT_TRUE(popup->IsPriceShown());
    popup->OnBtnYes();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(DataManager::Instance()->GetItemCount(601), 1);
    EXPECT_FALSE(img->PriceRoot(UISelectImage::Side::Right)->ActiveSelf());
    EXPECT_EQ(img->Light(UISelectImage::Side::Right, 0)->spriteName, "imgchoice_frame01");
    img->OnTouch(UISelectImage::Side::Left);
    EXPECT_EQ(sm->GetCurrentIndex(), 11);
    EXPECT_TRUE(gm->GetObject<UIScript>()->GetNode()->ActiveSelf());
    EXPECT_EQ(User().FOLLOWING.SELECT.back(), 600);
    // Two choices have been taken by now, one text and one picture, yet the achievement was
    // reported once.
    EXPECT_EQ(achievements, std::vector<kACHIEVEMENT>{kACHIEVEMENT::MomentOfChoice_1});
    // The next picture group's entrance sends nothing more.
    popup->Hide();
    int afterFirst = updates;
    ResetStory();
    User().FOLLOWING = FOLLOWING_DATA{};
    OpenChoiceAt(9);
    Run(1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(updates, afterFirst);
    EXPECT_EQ(User().TUTORIAL, 1);
}

TEST_F(UISelectTest, TimerShakesAfterTwoSecondsAndPicksAFreeOrTakenRowAtFive) {
    // roundSelects fills ROUND.SELECT, and own701 adds the matching item, as a paid choice taken
    // earlier in the round would leave it.
    struct Case {
        const char* what;
        std::vector<int> roundSelects;
        int clovers;
        std::set<int> allowed;  // SELECT_INDEX the time-out may take
        bool own701;
    };
    const Case cases[] = {
        {"only the free row", {}, 10, {700}, false},
        {"a paid row taken this round counts", {701}, 10, {700, 701}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStory();
        User().FOLLOWING = FOLLOWING_DATA{};
        User().ROUND.SELECT = c.roundSelects;
        User().ITEM = {{Constants::kITEM_CLOVER, c.clovers}};
        if (c.own701) User().ITEM.push_back({701, 1});
        User().TUTORIAL = 1;  // the picture group on the way pays nothing
        OpenChoiceAt(14);
        ASSERT_EQ(select->Type(), UISelect::kTYPE::TimeAttack);
        Run(0.5f);  // both buttons in: the timer is up
        UISelectTimer* timer = gm->GetObject<UISelectTimer>();
        ASSERT_NE(timer, nullptr);
        // The bar runs right above the first button.
        float barY = timer->GetNode()->Find("Root")->WorldPosition().y, top = Button(0)->GetNode()->WorldPosition().y + 44;
        // 44 is the distance from the button's centre to its top edge. The bar has to lie within
        // the 40 units above that edge.
        EXPECT_GT(barY, top);
        EXPECT_LT(barY, top + 40);
        Vector3 origin = Button(0)->GetNode()->localPosition;
        // Counted from the appearance of the timer, the checks fall at about 1.9, 2.1, 4.9 and 5.1
        // s, just before and after the two limits of 2 and 5 s.
        Run(1.9f);
        EXPECT_EQ(Button(0)->GetNode()->localPosition, origin) << "no shaking before 2 s";
        Run(0.2f);
        Vector3 now = Button(0)->GetNode()->localPosition;
        EXPECT_NE(now, origin) << "shaking after 2 s";
        // The shake moves the button around its resting place, by at most 5 units on each axis.
        EXPECT_LE(std::abs(now.x - origin.x), 5.0f);
        EXPECT_LE(std::abs(now.y - origin.y), 5.0f);
        // The bar empties evenly over the limit: at 2.1 s it is filled to 1 - 2.1 / 5 = 0.58.
        EXPECT_NEAR(timer->Bar()->fillAmount, 1 - timer->Elapsed() / 5, 1e-4);
        Run(2.8f);
        EXPECT_TRUE(gm->HasKey<UISelectTimer>()) << "still 0.1 s to go";
        EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
        Run(0.2f);
        ASSERT_TRUE(Idle());
        EXPECT_FALSE(gm->HasKey<UISelectTimer>());
        ASSERT_EQ(User().FOLLOWING.SELECT.size(), 3u) << "the two earlier choices and the timed one";
        EXPECT_TRUE(c.allowed.count(User().FOLLOWING.SELECT.back()));
        EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::SelectTalk);
        EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), c.clovers) << "nothing bought";
    }
}

TEST_F(UISelectTest, TimedGroupOfPaidRowsTouchesTheFirstAtTimeOut) {
    // Neither row is free, owned or taken this round, so the time-out has no row it could take by
    // itself.
    SELECT_DATA a, b;
    a.SELECT_CODE = b.SELECT_CODE = 3;
    a.SELECT_INDEX = 801, b.SELECT_INDEX = 802;
    a.INDEX_BUTTON = 15, b.INDEX_BUTTON = 17;
    a.TIME_LIMIT = b.TIME_LIMIT = 5;
    a.QTY = b.QTY = 4;
    User().ITEM = {{Constants::kITEM_CLOVER, 1}};
    OpenChoiceAt(2);
    select->UpdateUI(3, {a, b});
    // Covers about half a second of entrance, the limit of 5 s and a small rest.
    Run(5.6f);
    // The first button was touched: with one clover its purchase ends in the shortage popup.
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(select->Slots().size(), 2u) << "the choice stays open";
}

namespace {

using UISelectRenderTest = UISelectTest;
}  // namespace

TEST_F(UISelectRenderTest, TextChoiceColumnWithAPaidRow) {
    // Without the font no captions are drawn, and the counts of light pixels could not be met.
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    OpenChoiceAt(2);
    Run(1);
    renderer.Render();
    std::string shot = ShotPath("select-text");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // Three buttons down the middle: the paid one amber with its price tag, captions in light text.
    EXPECT_GT(CountPixels(shot, {60, 690, 600, 80}, AmberPixel), 20000);
    // Each rectangle is x, y, width and height in the picture, 100 pixels apart from row to row.
    // It holds 600 * 80 = 48000 pixels, so the paid row must be amber over more than 40 percent of
    // it, while the free row above may have only stray ones.
    EXPECT_LT(CountPixels(shot, {60, 590, 600, 80}, AmberPixel), 2000);
    EXPECT_GT(CountPixels(shot, {140, 590, 440, 80}, LightPixel), 300);
    EXPECT_GT(CountPixels(shot, {140, 790, 440, 80}, LightPixel), 300);
    // The price tag carries the clover icon (green) beside its count.
    EXPECT_GT(CountPixels(shot, {520, 690, 130, 80}, [](uint8_t r, uint8_t g, uint8_t b) { return g > 120 && r < 140 && b < 140; }), 150);
}

TEST_F(UISelectRenderTest, PictureChoiceSideBySide) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    // With the tutorial already done no reward popup comes up to cover the pictures.
    User().TUTORIAL = 1;
    OpenChoiceAt(9);
    Run(1);
    renderer.Render();
    std::string shot = ShotPath("select-image");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // The limits fit the door colours from SetUp: 0xB23A48 is (178, 58, 72) and 0x3A4E8A is (58,
    // 78, 138). Each passes its own test and fails the other.
    auto red = [](uint8_t r, uint8_t g, uint8_t b) { return r > 150 && g < 80 && b < 90; };
    auto blue = [](uint8_t r, uint8_t g, uint8_t b) { return b > 110 && r < 80 && g < 100; };
    // A third of the 300 * 400 rectangle is enough, which leaves room for the frame, the knob and
    // the edges.
    EXPECT_GT(CountPixels(shot, {40, 400, 300, 400}, red), 40000);
    EXPECT_GT(CountPixels(shot, {380, 400, 300, 400}, blue), 40000);
    // Light bars above and below each picture: moon white for the free one, amber for the paid one.
    EXPECT_GT(CountPixels(shot, {30, 374, 320, 12}, LightPixel), 1000);
    EXPECT_LT(CountPixels(shot, {30, 374, 320, 12}, AmberPixel), 100);
    EXPECT_GT(CountPixels(shot, {370, 374, 320, 12}, AmberPixel), 1000);
    EXPECT_GT(CountPixels(shot, {370, 814, 320, 12}, AmberPixel), 1000);
    // Captions below both pictures.
    EXPECT_GT(CountPixels(shot, {40, 840, 300, 60}, LightPixel), 200);
    EXPECT_GT(CountPixels(shot, {380, 840, 300, 60}, LightPixel), 200);
}
