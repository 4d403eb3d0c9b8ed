#ifdef NM_HAVE_SERVER
// A writer's input script plays the prologue on the whole client: it reads to a line, names the
// heroine, reads to the choice, takes the second option by its place and reads into its
// branch; the story record holds the choice.
#include "e2e/ClientFixture.h"

namespace {
using StoryScriptTest = ClientFixture;
}  // namespace

TEST_F(StoryScriptTest, ReadsToLinesAndChoicesAndTakesTheNthOption) {
    FirstStartAsGuest();
    Play("until-line 100 4\n"
         "until-top UIInputNickName 5\nframes 10\ntap UIInputNickName/Root/Input\ntype 하나\nframes 2\n"
         "tap UIInputNickName/Root/BtnSubmit\n"
         "skip-line\n"
         "read-to-choice\n");
    ScriptManager* sm = ScriptManager::Instance();
    EXPECT_EQ(sm->GetCurrentIndex(), 15) << "the prologue's choice opens at line 15";
    ASSERT_NE(InputScript::FindPath("UISelect/Root/Option2"), nullptr) << "options carry stable names";
    EXPECT_EQ(InputScript::FindPath("UISelect/Root/Option3"), nullptr);
    Play("choose 2\nuntil-line 100 21\n");
    EXPECT_EQ(sm->GetCurrentIndex(), 21);
    const std::vector<int>& taken = DataManager::Instance()->UserData().FOLLOWING.SELECT;
    ASSERT_EQ(taken, std::vector<int>{10012});
}
#endif
