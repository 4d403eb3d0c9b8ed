#include "core/PreferenceManager.h"
#include "story/ReadLineRecord.h"
#include "story/StoryScreenFixture.h"
#include "content/BundleManager.h"
#include "engine/ui/UITexture.h"
#include "story/UIBackground.h"
#include "story/UISelect.h"
#include "story/records/READ_LINE_DATA.h"

using namespace story_test;

namespace {

constexpr const char* kEpisode = R"([{"INDEX":1,"BG":{"BG_IMG":"ROOF"}},{"INDEX":2},{"INDEX":3},{"INDEX":4},
    {"INDEX":5,"SELECT_CODE":1},{"INDEX":6}])";

std::string Texts(const char* third) {
    return std::string(R"([{"INDEX":1,"SCRIPT":"첫째 줄"},{"INDEX":2,"SCRIPT":"둘째 줄"},{"INDEX":3,"SCRIPT":")") + third +
           R"("},{"INDEX":4,"SCRIPT":"넷째 줄"},{"INDEX":5,"SCRIPT":"고를 시간"},{"INDEX":6,"SCRIPT":"여섯째 줄"}])";
}

class ReadLineSkipTest : public StoryScreenFixture {
protected:
    void SetUp() override {
        StoryScreenFixture::SetUp();
        ReadLineRecord::DestroyInstance();
        GameManager::Instance()->Push<UISelect>(Constants::kPREFAB_UI_SELECT);
        choice = GameManager::Instance()->GetObject<UISelect>();
        ASSERT_NE(choice, nullptr);
        d->SetSelect(choice);
        SELECT_DATA a, b;
        a.SELECT_CODE = b.SELECT_CODE = 1;
        a.SELECT_INDEX = 11, b.SELECT_INDEX = 12;
        d->SetSelectData({a, b});
    }
    void TearDown() override {
        ReadLineRecord::DestroyInstance();
        StoryScreenFixture::TearDown();
    }
    // Reads the story by touches up to its choice.
    void ReadToTheChoice() {
        d->Play();
        for (int i = 0; i < 40 && d->GetState() != StoryTestDirector::kSTATE::Select; ++i) {
            Run(0.3f);
            Tap();
        }
        ASSERT_EQ(d->GetState(), StoryTestDirector::kSTATE::Select);
        choice->Hide();
    }
    UISelect* choice = nullptr;
};

}  // namespace

TEST_F(ReadLineSkipTest, SkippingRunsThroughReadLinesAndStopsAtAChoice) {
    Load(kEpisode, Texts("셋째 줄").c_str());
    ReadToTheChoice();
    // Read once: from the start, the skip button plays every line at once up to the choice.
    d->Play();
    Run(0.2f);
    option->OnBtnSkip();
    EXPECT_TRUE(option->IsSkipOn());
    EXPECT_EQ(d->GetAuto(), kAUTO::FastAuto);
    for (int i = 0; i < 120 && d->GetState() != StoryTestDirector::kSTATE::Select; ++i) Frames(1);
    EXPECT_EQ(d->GetState(), StoryTestDirector::kSTATE::Select) << "within two seconds";
    EXPECT_EQ(d->GetCurrentIndex(), 5);
    EXPECT_FALSE(option->IsSkipOn()) << "a choice ends the skip";
    EXPECT_EQ(d->GetAuto(), kAUTO::None);
    EXPECT_TRUE(choice->GetNode()->ActiveSelf());
}

TEST_F(ReadLineSkipTest, SkippingStopsAtTheFirstUnreadLineWhichTypesAsUsual) {
    Load(kEpisode, Texts("셋째 줄").c_str());
    ReadToTheChoice();
    // The third line is new now.
    Load(kEpisode, Texts("처음 보는 셋째 줄").c_str());
    d->Play();
    Run(0.2f);
    option->OnBtnSkip();
    Run(1.0f);
    EXPECT_EQ(d->GetCurrentIndex(), 3);
    EXPECT_FALSE(option->IsSkipOn());
    EXPECT_EQ(d->GetAuto(), kAUTO::None);
    EXPECT_TRUE(talk->IsTyping() || talk->EnableDirection) << "the unread line waits for the reader";
    Run(2.0f);
    EXPECT_EQ(d->GetCurrentIndex(), 3) << "no skipping past it";
}

TEST_F(ReadLineSkipTest, TheRecordIsKeptOnTheDevice) {
    ReadLineRecord* read = ReadLineRecord::Instance();
    EXPECT_FALSE(read->IsRead(3, "어디 있었지?"));
    read->MarkRead(3, "어디 있었지?");
    EXPECT_TRUE(read->IsRead(3, "어디 있었지?"));
    EXPECT_FALSE(read->IsRead(4, "어디 있었지?")) << "another speaker's line is another line";
    read->Save();
    ReadLineRecord::DestroyInstance();
    EXPECT_TRUE(ReadLineRecord::Instance()->IsRead(3, "어디 있었지?"));
    EXPECT_EQ(PreferenceManager::Instance()->Load<READ_LINE_DATA>().LINES.size(), 1u);
    // Without a director there is nothing to skip.
    ReadLineRecord::Instance()->StopSkipping();
    EXPECT_FALSE(ReadLineRecord::Instance()->IsSkipping());
}

TEST_F(ReadLineSkipTest, TheHideButtonShowsThePictureUntilTheNextTouch) {
    Load(kEpisode, Texts("셋째 줄").c_str());
    d->Play();
    Run(0.5f);
    ASSERT_TRUE(talk->GetNode()->ActiveSelf());
    int index = d->GetCurrentIndex();
    option->OnBtnHide();
    Frames(1);
    EXPECT_TRUE(option->IsInterfaceHidden());
    EXPECT_FALSE(talk->GetNode()->ActiveSelf());
    EXPECT_FALSE(option->GetNode()->Find("Root")->ActiveSelf());
    Tap();  // brings the interface back and does not advance the story
    EXPECT_FALSE(option->IsInterfaceHidden());
    EXPECT_TRUE(talk->GetNode()->ActiveSelf());
    EXPECT_TRUE(option->GetNode()->Find("Root")->ActiveSelf());
    EXPECT_EQ(d->GetCurrentIndex(), index);
}

TEST_F(ReadLineSkipTest, TheHideButtonTakesOpenChoicesAndThePlaceCaptionAlongAndBringsThemBack) {
    // The roof with its place's caption.
    std::string episode = kEpisode;
    episode.replace(episode.find(R"("BG_IMG":"ROOF")"), 15, R"("BG_IMG":"ROOF","BG_CAPTION":690001)");
    Load(episode.c_str(), Texts("셋째 줄").c_str());
    d->Play();
    for (int i = 0; i < 40 && d->GetState() != StoryTestDirector::kSTATE::Select; ++i) {
        Run(0.3f);
        Tap();
    }
    ASSERT_EQ(d->GetState(), StoryTestDirector::kSTATE::Select);
    Run(0.5f);
    ASSERT_TRUE(choice->GetNode()->ActiveSelf());
    size_t buttons = choice->Slots().size();
    EXPECT_EQ(bg->CaptionText(), "옥상 정원") << "the place's caption over its picture";
    option->OnBtnHide();
    Frames(1);
    EXPECT_FALSE(choice->GetNode()->ActiveSelf()) << "the choices do not stay over the picture";
    EXPECT_EQ(bg->CaptionText(), "") << "nor the caption";
    Tap();
    EXPECT_TRUE(choice->GetNode()->ActiveSelf());
    EXPECT_EQ(bg->CaptionText(), "옥상 정원");
    EXPECT_EQ(choice->Slots().size(), buttons) << "the same buttons, still waiting";
    EXPECT_EQ(d->GetState(), StoryTestDirector::kSTATE::Select);
}
