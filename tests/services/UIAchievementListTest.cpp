/*
 * Opens the achievement list on a headless scene and checks its text, its single instance and both
 * ways of closing it. Opening goes through a static call that either creates the layer or refills
 * the one already shown, and the tests then look the layer up in GameManager. The last test also
 * renders a long list to an image.
 */
#include "core/CoreSceneFixture.h"
#include "engine/FileUtil.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "engine/ui/UILabel.h"

#include <algorithm>
#include <cstdlib>
#include "services/UIAchievementList.h"

namespace {
class UIAchievementListTest : public CoreSceneFixture {
protected:
    // Finds a node by its path under the UI root and taps its centre through the real input route,
    // then runs two frames so the tap is handled. The assertion leaves only this helper, so the
    // calling test goes on after a missing node.
    void TapNode(const std::string& path) {
        Node* n = GameManager::Instance()->GetUIRoot()->Find(path);
        ASSERT_NE(n, nullptr) << path;
        Vector3 p = n->WorldPosition();
        m_Input.Tap(Engine::Get().WorldToScreen({p.x, p.y}));
        Frames(2);
    }
};
}  // namespace

TEST_F(UIAchievementListTest, ListsEveryAchievementAndClosesWithTheButton) {
    UIAchievementList::Open({{"ach-a", 100, true}, {"ach-b", 0, false}, {"ach-c", 0, false}});
    auto* layer = GameManager::Instance()->GetObject<UIAchievementList>();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(GameManager::Instance()->IsTop<UIAchievementList>());
    // Unlocked entries over all entries: one of three here, two of two after the refresh.
    EXPECT_EQ(layer->m_LabelOfCount.Get()->GetText(), "1 / 3");
    EXPECT_EQ(layer->m_LabelOfList.Get()->PrintedText(), "ach-a   달성\nach-b   미달성\nach-c   미달성");

    // Opening again refreshes the one list.
    UIAchievementList::Open({{"ach-a", 100, true}, {"ach-b", 100, true}});
    EXPECT_EQ(GameManager::Instance()->GetObject<UIAchievementList>(), layer);
    EXPECT_EQ(layer->m_LabelOfCount.Get()->GetText(), "2 / 2");

    TapNode("UIAchievementList/Root/BtnClose");
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIAchievementList>());
}

TEST_F(UIAchievementListTest, BackKeyClosesTheList) {
    // An empty list must still open a layer, otherwise the back key would have nothing to close.
    UIAchievementList::Open({});
    ASSERT_TRUE(GameManager::Instance()->HasKey<UIAchievementList>());
    m_Input.Back();
    Frames(2);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIAchievementList>());
}

TEST_F(UIAchievementListTest, HeadlessFrameShowsTheList) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    std::vector<PlatformAchievement> list;
    // Every third entry is unlocked at 100 percent, which makes 9 of 27.
    for (int i = 1; i <= 27; ++i) list.push_back({"achievement-" + std::to_string(i), i % 3 ? 0.0 : 100.0, i % 3 == 0});
    UIAchievementList::Open(list);
    renderer.Render();
    const char* dir = std::getenv("NM_SCREENSHOT_DIR");
    // An unset or empty variable falls back to the test's data folder.
    std::string path = FileUtil::Join(dir && *dir ? dir : m_sDataDir, "achievement-list.png");
    ASSERT_TRUE(renderer.SaveScreenshot(path));
    // All 27 achievements are listed.
    auto* label = GameManager::Instance()->GetObject<UIAchievementList>()->m_LabelOfList.Get();
    std::string printed = label->PrintedText();
    // Rows are joined by line breaks with none after the last, so 27 rows contain 26.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 26);
}
