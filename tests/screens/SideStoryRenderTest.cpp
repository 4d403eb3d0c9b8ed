#include "support/FramePixels.h"
#include "screens/SideStoryScreenFixture.h"

#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"

using namespace side_story_test;

namespace {
// The sample content's own thumbnails when the build has drawn them (next to the generated
// resources), else the fixture's.
class SideStoryRenderTest : public SideStoryScreenFixture {
protected:
    std::map<std::string, std::string> Atlas() const override {
        std::filesystem::path art = std::filesystem::path(Application::GeneratedResourcePath()).parent_path() / "art" / "Atlas";
        auto prefab = FileUtil::ReadText((art / "SideStory.prefab").string());
        auto png = FileUtil::ReadText((art / "SideStory.png").string());
        if (!prefab || !png) return SideStoryAtlas();
        return {{"Pre/Atlas/SideStory.prefab", *prefab}, {"Pre/Atlas/SideStory.png", *png}};
    }
};

// Image row of a node's world position (the frame is 720 x 1280, y up from the centre).
int RowOf(Node* n) { return int(640 - n->WorldPosition().y); }
}  // namespace

TEST_F(SideStoryRenderTest, HeadlessFramesOfTheListItsPopupsAndTheReport) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    SetKeys(12);
    User().SIDE_STORY = {201};
    User().SYNTHESIS.CUT_SCENE = {905};
    UISideStory* list = OpenList();
    ASSERT_NE(list, nullptr);
    Frames(2);
    renderer.Render();
    std::string shot = ShotPath("side-story-list");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // The bought story's amber frame; the buyable one's amber "for sale" chip; the locked one has neither.
    int bought = RowOf(SlotOf(list, 201)->ThumbnailSprite()->GetNode());
    EXPECT_GT(CountPixels(shot, {60, bought - 90, 600, 6}, AmberPixel), 300);
    int buyable = RowOf(SlotOf(list, 202)->GetNode()) + 95;
    EXPECT_GT(CountPixels(shot, {490, buyable - 20, 130, 40}, AmberPixel), 1000);
    int locked = RowOf(SlotOf(list, 203)->GetNode()) + 95;
    EXPECT_LT(CountPixels(shot, {490, locked - 20, 130, 40}, AmberPixel), 400);

    SlotOf(list, 202)->OnBtn();
    Frames(2);
    renderer.Render();
    shot = ShotPath("side-story-popup-buy");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    EXPECT_GT(CountPixels(shot, {360, 640 + 300 - 40, 260, 80}, AmberPixel), 5000) << "the buy button";

    StoryPopup()->OnBtnBuy();
    Frames(2);
    renderer.Render();
    ASSERT_TRUE(renderer.SaveScreenshot(ShotPath("side-story-buy-confirm")));
    popup->OnBtnYes();
    ASSERT_TRUE(Until([&] { return StoryPopup()->IsPlayShown() && Idle(); }));
    Frames(30);  // past the busy overlay
    renderer.Render();
    ASSERT_TRUE(renderer.SaveScreenshot(ShotPath("side-story-popup-play")));
    gm->Pop<UISideStoryPopup>();
    gm->Pop<UISideStory>();
    Frames(2);

    User().INVESTIGATION_QTY = 2;
    SetRemain(65);
    UIInvestigationReport* report = OpenReport();
    ASSERT_NE(report, nullptr);
    Frames(2);
    renderer.Render();
    shot = ShotPath("investigation-report");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // Two amber bar segments done, three still on the track.
    int bar = RowOf(report->Steps()[0]->GetNode());
    EXPECT_GT(CountPixels(shot, {360 - 225, bar - 8, 180, 16}, AmberPixel), 1500);
    EXPECT_LT(CountPixels(shot, {360 - 45 + 10, bar - 8, 250, 16}, AmberPixel), 200);
}
