// A headless play-through of an episode with every kind of choice (text, paid, advertisement,
// picture, timed) on the real director and choice screens, against the in-process game
// server: what the packets promised is what the server's record holds at the end.
#ifdef NM_HAVE_SERVER
#include "e2e/SignedInGameFixture.h"
#include "core/UIEntryPopup.h"
#include "core/UIFade.h"
#include "story/StoryScreenFixture.h"
#include "story/UISelect.h"
#include "story/UISelectImage.h"
#include "story/UISelectText.h"

namespace {
// Line 2 shows cut scene 12. Groups: 1 at line 3 (text: 800 / 801), 2 at line 8 (810 / paid 811
// for 3 clovers), 3 at line 13 (820 / advertisement 821), 4 at line 18 (pictures: 830 left /
// paid 831 right for 2), 5 at line 23 (timed: 840 / paid 841 for 4). Line 28 shows cut scene 13;
// line 29 ends the prologue.
constexpr const char* kEpisode = R"([
 {"INDEX":1,"BG":{"BG_IMG":"NIGHT"},"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":2,"CUT_SCENE":{"CUT_NAME":12,"CUT_CHECK":1}},
 {"INDEX":3,"SELECT_CODE":1,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":4,"SCRIPT_TYPE":1},{"INDEX":5,"SCRIPT_TYPE":1},{"INDEX":6,"SCRIPT_TYPE":2},{"INDEX":7,"SCRIPT_TYPE":2},
 {"INDEX":8,"SELECT_CODE":2,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":9,"SCRIPT_TYPE":1},{"INDEX":10,"SCRIPT_TYPE":1},{"INDEX":11,"SCRIPT_TYPE":2},{"INDEX":12,"SCRIPT_TYPE":2},
 {"INDEX":13,"SELECT_CODE":3,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":14,"SCRIPT_TYPE":1},{"INDEX":15,"SCRIPT_TYPE":1},{"INDEX":16,"SCRIPT_TYPE":2},{"INDEX":17,"SCRIPT_TYPE":2},
 {"INDEX":18,"SELECT_CODE":4,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":19,"SCRIPT_TYPE":1},{"INDEX":20,"SCRIPT_TYPE":1},{"INDEX":21,"SCRIPT_TYPE":2},{"INDEX":22,"SCRIPT_TYPE":2},
 {"INDEX":23,"SELECT_CODE":5,"CHARACTER":{"CHAR_CODE":3}},
 {"INDEX":24,"SCRIPT_TYPE":1},{"INDEX":25,"SCRIPT_TYPE":1},{"INDEX":26,"SCRIPT_TYPE":2},{"INDEX":27,"SCRIPT_TYPE":2},
 {"INDEX":28,"CUT_SCENE":{"CUT_NAME":13,"CUT_CHECK":1}},
 {"INDEX":29}])";
constexpr const char* kTexts = R"([
 {"INDEX":1,"SCRIPT":"비 내리는 밤, 골목 끝에 누군가 서 있었다."},{"INDEX":2,"SCRIPT":"그날 밤 찍힌 사진 한 장."},
 {"INDEX":3,"SCRIPT":"어느 길로 갈까?"},{"INDEX":4,"SCRIPT":"왼쪽 길"},{"INDEX":5,"SCRIPT":"왼쪽은 막혀 있었다."},
 {"INDEX":6,"SCRIPT":"오른쪽 길"},{"INDEX":7,"SCRIPT":"오른쪽으로 발자국이 이어졌다."},
 {"INDEX":8,"SCRIPT":"증인에게 무엇을 물을까?"},{"INDEX":9,"SCRIPT":"날씨를 묻는다"},{"INDEX":10,"SCRIPT":"대답이 없었다."},
 {"INDEX":11,"SCRIPT":"그날 밤의 일을 묻는다"},{"INDEX":12,"SCRIPT":"그는 천천히 입을 열었다."},
 {"INDEX":13,"SCRIPT":"단서를 어떻게 찾을까?"},{"INDEX":14,"SCRIPT":"혼자 찾아본다"},{"INDEX":15,"SCRIPT":"아무것도 없었다."},
 {"INDEX":16,"SCRIPT":"광고를 보고 힌트를 얻는다"},{"INDEX":17,"SCRIPT":"창틀에 긁힌 자국이 있었다."},
 {"INDEX":18,"SCRIPT":"어느 문을 열까?"},{"INDEX":19,"SCRIPT":"붉은 문"},{"INDEX":20,"SCRIPT":"붉은 방은 비어 있었다."},
 {"INDEX":21,"SCRIPT":"푸른 문"},{"INDEX":22,"SCRIPT":"푸른 방에 편지가 있었다."},
 {"INDEX":23,"SCRIPT":"발소리가 다가온다!"},{"INDEX":24,"SCRIPT":"숨는다"},{"INDEX":25,"SCRIPT":"숨을 죽였다."},
 {"INDEX":26,"SCRIPT":"맞선다"},{"INDEX":27,"SCRIPT":"그림자와 마주 섰다."},
 {"INDEX":28,"SCRIPT":"편지에 적힌 이름."},{"INDEX":29,"SCRIPT":"이야기는 이제 시작이다."}])";
constexpr const char* kSelects = R"([
 {"SELECT_CODE":1,"SELECT_INDEX":800,"INDEX_BUTTON":4},
 {"SELECT_CODE":1,"SELECT_INDEX":801,"INDEX_BUTTON":6},
 {"SELECT_CODE":2,"SELECT_INDEX":810,"INDEX_BUTTON":9},
 {"SELECT_CODE":2,"SELECT_INDEX":811,"INDEX_BUTTON":11,"QTY":3},
 {"SELECT_CODE":3,"SELECT_INDEX":820,"INDEX_BUTTON":14},
 {"SELECT_CODE":3,"SELECT_INDEX":821,"INDEX_BUTTON":16,"ADVERTISEMENT":1},
 {"SELECT_CODE":4,"SELECT_INDEX":830,"INDEX_BUTTON":19,"IMAGE":"door_red"},
 {"SELECT_CODE":4,"SELECT_INDEX":831,"INDEX_BUTTON":21,"IMAGE":"door_blue","QTY":2},
 {"SELECT_CODE":5,"SELECT_INDEX":840,"INDEX_BUTTON":24,"TIME_LIMIT":5},
 {"SELECT_CODE":5,"SELECT_INDEX":841,"INDEX_BUTTON":26,"TIME_LIMIT":5,"QTY":4}])";

// Supplies a small self-contained episode and the helpers that play it by touch. The expected
// numbers in the test come from the tables above and the settings below, so a changed price,
// reward or line number has to be carried through to the assertions.
class ChoicePlaythroughTest : public SignedInGameFixture {
protected:
    // Maps bundle name to file path to file bytes. DIRECTION_SEQ names EP_PLAY for both the
    // directions and the texts, and its NEXT_SCEN_NUMBER of 1 is the MAIN_INDEX the test waits for
    // at the end.
    std::map<std::string, std::map<std::string, std::string>> Content() const override {
        using namespace story_test;
        // A door picture of 152 by 212 in one colour with a dark frame 14 pixels wide: columns 0
        // to 13 and 138 to 151, and the rows with y below 14.
        auto door = [](uint32_t rgb) {
            return Png(152, 212, [=](int x, int y) { return Rgba(x < 14 || x > 137 || y < 14 ? 0x2C2F50 : rgb); });
        };
        return {
            {"scripts",
             {{"Pre/Scripts/DIRECTION_SEQ.json",
               R"([{"INDEX":100,"SCEN_NUMBER":0,"NEXT_SCEN_NUMBER":1,"DIRECTION_FILE":"EP_PLAY","SCRIPT_FILE":"EP_PLAY","TYPE":1}])"},
              {"Pre/Scripts/ENDING_SEQ.json", "[]"},
              {"Pre/Scripts/BAD_ENDING.json", "[]"},
              {"Pre/Scripts/SELECT.json", kSelects},
              {"Pre/Scripts/EP_PLAY.json", kEpisode},
              {"Pre/Scripts/Korean/EP_PLAY.json", kTexts},
              {"Pre/Scripts/ADS.json", "[]"},
              {"Pre/Scripts/VALUE.json", R"([{"INDEX":51000,"VALUE":5},{"INDEX":51001,"VALUE":5},{"INDEX":51002,"VALUE":100}])"},
              {"Pre/Scripts/Korean/STRING_SERVER.json",
               R"([{"INDEX":3,"STRING":"한 형사"},{"INDEX":51022,"STRING":"광고를 불러올 수 없습니다."},
                   {"INDEX":51021,"STRING":"그림 선택 보상으로 클로버를 받았습니다."}])"}}},
            {"bg", {{"Pre/Textures/BG/NIGHT.png", NightStreetPng()}}},
            {"cutscene",
             {{"Pre/Textures/CutScene/12.png", Png(600, 400, [](int x, int) { return Rgba(x < 300 ? 0x2C2F50 : 0xB23A48); })},
              {"Pre/Textures/CutScene/13.png", Png(500, 300, [](int, int) { return Rgba(0x3A3E66); })}}},
            {"imagechoice", {{"Pre/Textures/ImageChoice/door_red.png", door(0xB23A48)}, {"Pre/Textures/ImageChoice/door_blue.png", door(0x3A4E8A)}}},
        };
    }
    // Both values are built into the test: the 3.2 seconds it waits must outlast VIDEO_SECONDS,
    // and every clover count starts from the 10 credits.
    AdSimulationSettings AdSettings() const override {
        AdSimulationSettings s;
        s.VIDEO_SECONDS = 3;
        s.OFFERWALL_CREDITS = "10";
        return s;
    }
    void SetUp() override {
        SignedInGameFixture::SetUp();
        // The same numbers, 5, 5 and 100, as VALUE.json in Content(). The image reward of 5 is
        // what lifts the count from 7 to 12 at the picture choice.
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_TUTORIAL_IMAGE_SELECT_REWARD, 5},
                                                {Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER, 5},
                                                {Constants::kIVALUE_INTERSTITIAL_AD_RATE, 100}});
        select = gm->GetObject<UISelect>();
        ASSERT_NE(select, nullptr);
    }
    // The client's own count; the server's is compared separately at the end, under item "2000".
    int Clovers() const { return DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER); }
    // Taps through the lines until a choice is open; false when the story ends first.
    bool ReachChoice(int line) {
        // A reader's pace: a cut scene's entrance jumps near its end on a tap and needs a moment to finish.
        for (int i = 0; i < 40 && sm->IsPlay() && sm->GetState() != ScriptManager::kSTATE::Select; ++i) {
            Tap({0, -560});
            Run(0.15f);
        }
        // The loop stops at whichever choice opens, so the line is compared too: a skipped or
        // unexpected choice gives false, as does running out of the 40 taps.
        return sm->GetState() == ScriptManager::kSTATE::Select && sm->GetCurrentIndex() == line;
    }
    // Counts from 0, so Button(1) is the second row. The result is null when the slot is not a
    // text row.
    UISelectText* Button(size_t i) const { return dynamic_cast<UISelectText*>(select->Slots().at(i)); }
    // Goes through a real tap at the node's position rather than calling its handler, so whatever
    // lies on top gets the touch. The assertion leaves only this helper; the test records the
    // failure and carries on.
    void TouchNode(Node* n) {
        ASSERT_NE(n, nullptr);
        Vector3 p = n->WorldPosition();
        Tap({p.x, p.y});
    }
    // Looks through every root and skips inactive nodes. With several matches the last one visited
    // wins.
    Node* Screen(const std::string& name) const {
        Node* found = nullptr;
        for (const auto& root : Engine::Get().Roots())
            root->Visit([&](Node* n) {
                if (n->GetName() == name && n->ActiveInHierarchy()) found = n;
            });
        return found;
    }
    // The answers of the episode in progress, in the order taken, copied out. Finishing the story
    // empties that progress, so the last steps read the server's round instead.
    std::vector<int> Taken() const { return DataManager::Instance()->UserData().FOLLOWING.SELECT; }
    UISelect* select = nullptr;
};
}  // namespace

// Clovers through the test: 10 from the offerwall, 7 after answer 811, 12 after the tutorial
// reward, 10 after answer 831. Each step checks the running count, so a wrong charge shows up at
// the choice that caused it.
TEST_F(ChoicePlaythroughTest, EveryChoiceKindEndsInTheServerRecord) {
    // Clovers from the offerwall first, as the lobby's button gives them.
    IronSourceManager::Instance()->ShowOfferwall(OfferwallCloverReward("IronSource"));
    Frames(3);
    ASSERT_TRUE(ads->IsOfferwallShowing());
    ads->CompleteOffer();
    ads->CloseAd();
    ASSERT_TRUE(PumpUntil([&] { return Clovers() == 10; }));

    ASSERT_TRUE(sm->PlayMainStory());
    ASSERT_EQ(sm->GetCurrentDirectionIndex(), 100) << "the prologue of a new player";
    // Ends the entry screen by hand, without sitting through it.
    gm->GetObject<UIEntryPopup>()->EndCallback();
    Frames(3);
    EXPECT_TRUE(ads->IsBannerShowing()) << "the banner during story play";

    // Text: the second of two free rows.
    ASSERT_TRUE(ReachChoice(3));
    EXPECT_EQ(User().FOLLOWING.CUT_SCENE, std::vector<int>{12});
    EXPECT_EQ(select->Type(), UISelect::kTYPE::Default);
    Run(1);
    TouchNode(Button(1)->GetNode());
    EXPECT_EQ(Taken(), std::vector<int>{801});

    // Paid: asked first, bought with 3 clovers, then taken on the next touch.
    ASSERT_TRUE(ReachChoice(8));
    Run(1);
    TouchNode(Button(1)->GetNode());
    ASSERT_TRUE(popup->IsPriceShown()) << "the purchase question with its price";
    // Asking costs nothing; the 3 clovers go only after the yes.
    EXPECT_EQ(Clovers(), 10);
    TouchNode(popup->GetNode()->Find("Root/YesNo/BtnYes"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Clovers(), 7);
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select) << "bought, still open";
    TouchNode(Button(1)->GetNode());
    EXPECT_EQ(Taken(), (std::vector<int>{801, 811}));

    // Advertisement: the video is watched to its end, then closed.
    ASSERT_TRUE(ReachChoice(13));
    Run(1);
    TouchNode(Button(1)->GetNode());
    Frames(2);
    ASSERT_TRUE(ads->IsVideoShowing());
    EXPECT_EQ(ads->LastPlacement(), "Investigation");
    // The same spot that ReachChoice taps to move the story on, so an uncovered story would react
    // here.
    Tap({0, -560});
    EXPECT_EQ(sm->GetState(), ScriptManager::kSTATE::Select) << "the video covers the story";
    Run(3.2f);
    // The network reports the view to the game server before the game hears of the reward.
    ASSERT_TRUE(PumpUntil([&] { return Taken().size() == 3; }));
    // The answer is already taken while the video page is still up; the page is closed only
    // afterwards.
    EXPECT_EQ(Taken(), (std::vector<int>{801, 811, 821}));
    // Without the page a null goes to TouchNode, which reports a failure instead of dereferencing
    // it.
    TouchNode(Screen("AdVideo") ? Screen("AdVideo")->Find("Root/BtnClose") : nullptr);
    Frames(2);
    EXPECT_FALSE(ads->IsVideoShowing());

    // Picture: the tutorial reward after the entrance, then the paid right door bought and taken.
    ASSERT_TRUE(ReachChoice(18));
    EXPECT_EQ(select->Type(), UISelect::kTYPE::Image);
    Run(2);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Clovers(), 12);
    ASSERT_TRUE(popup->GetNode()->ActiveSelf()) << "the tutorial reward's message";
    // The message uses the same popup that asks for the price, so it has to be dismissed before
    // the door is touched.
    TouchNode(popup->GetNode()->Find("Root/BtnConfirm"));
    UISelectImage* image = select->SelectImage();
    ASSERT_NE(image, nullptr);
    TouchNode(image->GetNode()->Find("Right"));
    ASSERT_TRUE(popup->IsPriceShown());
    TouchNode(popup->GetNode()->Find("Root/YesNo/BtnYes"));
    ASSERT_TRUE(Idle());
    // 12 less the 2 for the right door. As with the paid text row, buying leaves the choice open
    // and a second touch takes it.
    EXPECT_EQ(Clovers(), 10);
    TouchNode(image->GetNode()->Find("Right"));
    EXPECT_EQ(Taken(), (std::vector<int>{801, 811, 821, 831}));

    // Timed: left alone, the only free row is taken at time-out.
    ASSERT_TRUE(ReachChoice(23));
    EXPECT_EQ(select->Type(), UISelect::kTYPE::TimeAttack);
    // Longer than the TIME_LIMIT of 5 seconds, with no touch at all.
    Run(7);
    // 841 costs 4 and 10 clovers are at hand, yet running out of time neither buys nor takes it.
    EXPECT_EQ(Taken(), (std::vector<int>{801, 811, 821, 831, 840}));

    // To the end: the finish is sent and the story screens close into the lobby path.
    UIFade::kDURING = 0.05f;
    for (int i = 0; i < 30 && sm->IsPlay(); ++i) {
        Tap({0, -560});
        Run(0.15f);
    }
    // The record is read only once the client has seen the finish and its queue is empty; read
    // earlier, it could still lack the round.
    ASSERT_TRUE(PumpUntil([&] { return User().ROUND.MAIN_INDEX == 1; }));
    ASSERT_TRUE(Idle());
    Run(0.5f);
    UIFade::kDURING = 1.5f;
    EXPECT_FALSE(sm->IsPlay());
    EXPECT_FALSE(ads->IsBannerShowing());

    Json record = ServerRecord();
    ASSERT_TRUE(record.is_object()) << record.dump();
    const Json& round = record["ROUND"];
    // The defaults here and below differ from the expected values, so a missing field fails
    // instead of passing unnoticed.
    EXPECT_EQ(round.value("MAIN_INDEX", -1), 1);
    EXPECT_EQ(Keys(round["SELECT"]), (std::vector<std::string>{"801", "811", "821", "831", "840"}));
    EXPECT_EQ(Keys(round["CUT_SCENE"]), (std::vector<std::string>{"12", "13"}));
    EXPECT_EQ(Keys(round["COMPLETE_STORY"]), std::vector<std::string>{"100"});
    // 3 for answer 811 and 2 for 831; the timed answer was free.
    EXPECT_EQ(round.value("ConsumeClover", -1), 5);
    EXPECT_EQ(record["ITEM"].value("2000", -1), 10) << "10 from the offerwall, 5 from the tutorial, 5 spent";
    // A bought answer is also kept as an item under its own SELECT_INDEX.
    EXPECT_EQ(record["ITEM"].value("811", 0), 1);
    EXPECT_EQ(record["ITEM"].value("831", 0), 1);
    EXPECT_EQ(record["CONSUME_ITEM"].value("2000", -1), 5);
    EXPECT_EQ(record.value("TUTORIAL", -1), 1);
    EXPECT_TRUE(record["FOLLOWING"].is_null() || record["FOLLOWING"].value("INDEX", 0) == 0) << "the episode in progress is emptied";
}
#endif
