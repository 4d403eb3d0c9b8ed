/*
 * Drives the side-story list, its slots and the story popup through their button handlers, then
 * checks the user data, keys, sounds, popups and script state that result. Tests that need
 * progress write it into the user data before the list opens. Control then runs from a slot's
 * OnBtn to the story popup and on to buying or playing, with the shared message popup asking in
 * between where a question is due. The unlock table skips the screens and calls the slot's static
 * rule directly.
 */
#include "screens/SideStoryScreenFixture.h"

#include "core/UIEntryPopup.h"

#include <gmock/gmock.h>

using namespace side_story_test;

namespace {
using UISideStoryTest = SideStoryScreenFixture;

// One row of the unlock table: progress is applied to fresh user data, then a story that needs
// needType and needIndex must come out as unlocked says.
struct UnlockCase {
    const char* name;
    // Kinds 1 to 7 name a real condition; the table also feeds 0, 8 and -1, which must leave the
    // story locked even though story 102 is completed.
    int needType;
    int needIndex;
    // Takes the user data by reference, so a case changes the very data that IsUnlocked reads.
    std::function<void(USER_DATA&)> progress;
    bool unlocked;
};
}  // namespace

// The need is looked up in the list that fits its kind: COMPLETE_STORY for stories and endings,
// CUT_SCENE for cut scenes, SELECT for choices. Kinds 1, 3 and 4 are tried with both ROUND and
// SYNTHESIS, since progress from an earlier round counts as well. Some locked cases put the right
// number in the wrong list: 905 as a completed story must not satisfy kind 3, and 500 as a cut
// scene must not satisfy kind 4.
TEST_F(UISideStoryTest, UnlockConditionsByKind) {
    const std::vector<UnlockCase> cases = {
        {"main story completed this round", 1, 102, [](USER_DATA& u) { u.ROUND.COMPLETE_STORY = {102}; }, true},
        {"main story completed in an earlier round", 1, 102, [](USER_DATA& u) { u.SYNTHESIS.COMPLETE_STORY = {102}; }, true},
        {"main story not completed", 1, 102, [](USER_DATA& u) { u.ROUND.COMPLETE_STORY = {101}; }, false},
        {"normal ending completed", 2, 303, [](USER_DATA& u) { u.SYNTHESIS.COMPLETE_STORY = {303}; }, true},
        {"cut scene seen this round", 3, 905, [](USER_DATA& u) { u.ROUND.CUT_SCENE = {905}; }, true},
        {"cut scene seen in an earlier round", 3, 905, [](USER_DATA& u) { u.SYNTHESIS.CUT_SCENE = {905}; }, true},
        {"cut scene: a completed story of that number is not a cut scene", 3, 905,
         [](USER_DATA& u) { u.ROUND.COMPLETE_STORY = {905}; }, false},
        {"choice taken this round", 4, 500, [](USER_DATA& u) { u.ROUND.SELECT = {500}; }, true},
        {"choice taken in an earlier round", 4, 500, [](USER_DATA& u) { u.SYNTHESIS.SELECT = {500}; }, true},
        {"choice not taken", 4, 500, [](USER_DATA& u) { u.ROUND.CUT_SCENE = {500}; }, false},
        {"hidden ending completed", 5, 306, [](USER_DATA& u) { u.SYNTHESIS.COMPLETE_STORY = {306}; }, true},
        {"happy ending completed", 6, 301, [](USER_DATA& u) { u.ROUND.COMPLETE_STORY = {301}; }, true},
        {"bad ending completed", 7, 9001, [](USER_DATA& u) { u.ROUND.COMPLETE_STORY = {9001}; }, true},
        {"bad ending not completed", 7, 9001, [](USER_DATA&) {}, false},
        {"no condition kind", 0, 102, [](USER_DATA& u) { u.ROUND.COMPLETE_STORY = {102}; }, false},
        {"unknown condition kind", 8, 102, [](USER_DATA& u) { u.ROUND.COMPLETE_STORY = {102}; }, false},
        {"negative condition kind", -1, 102, [](USER_DATA& u) { u.ROUND.COMPLETE_STORY = {102}; }, false},
    };
    for (const UnlockCase& c : cases) {
        // The cases share one user record. Without this reset, the 102 that the second case puts
        // in SYNTHESIS would still unlock the third case, which expects false.
        User() = USER_DATA{};
        c.progress(User());
        // The row is built by hand, so the rule is tested apart from the story table. INDEX and
        // TYPE stay the same throughout, which leaves the need and the progress to decide the
        // result.
        DIRECTION_SEQ_DATA row;
        row.INDEX = 900;
        row.TYPE = 5;
        row.NEED_TYPE = c.needType;
        row.NEED_INDEX = c.needIndex;
        EXPECT_EQ(UISideStorySlot::IsUnlocked(row), c.unlocked) << c.name;
    }
}

// Sets up one slot per state: 201 is owned, 202 is unlocked but not bought, 203 is locked. Owning
// a story outweighs its condition: 201 needs main story 102, which is not completed here, and it
// still shows as bought.
TEST_F(UISideStoryTest, SlotsShowTheirThreeStatesInTableOrder) {
    User().SIDE_STORY = {201};
    User().SYNTHESIS.CUT_SCENE = {905};  // unlocks 202
    UISideStory* list = OpenList();
    ASSERT_NE(list, nullptr);
    // Must stop the test on failure, because the slots are indexed up to 2 below.
    ASSERT_EQ(list->Slots().size(), 3u);
    EXPECT_EQ(list->Slots()[0]->GetData().INDEX, 201);
    EXPECT_EQ(list->Slots()[2]->GetData().INDEX, 203);
    // Local y grows upward, so the larger value is the higher slot.
    EXPECT_GT(list->Slots()[0]->GetNode()->localPosition.y, list->Slots()[1]->GetNode()->localPosition.y) << "first row on top";

    UISideStorySlot* bought = list->Slots()[0];
    EXPECT_FALSE(bought->IsLockShown());
    EXPECT_FALSE(bought->IsUnlockShown());
    EXPECT_EQ(bought->NoLabel()->GetText(), "No.11");
    EXPECT_EQ(bought->NameLabel()->GetText(), "원식의 마지막 손님");
    // The picture name joins the story's number and its state: No.11 gives SS_11, with ENABLE once
    // bought and DISABLE before.
    EXPECT_EQ(bought->ThumbnailSprite()->spriteName, "SS_11_ENABLE");
    EXPECT_NE(bought->ThumbnailSprite()->GetSpriteData(), nullptr) << "the sprite comes from the side-story atlas";

    UISideStorySlot* buyable = list->Slots()[1];
    EXPECT_FALSE(buyable->IsLockShown());
    EXPECT_TRUE(buyable->IsUnlockShown());
    EXPECT_EQ(buyable->NameLabel()->GetText(), "하늘의 악보");
    // Buyable and locked slots both use the DISABLE picture, so the two marks and the name are
    // what tell them apart.
    EXPECT_EQ(buyable->ThumbnailSprite()->spriteName, "SS_12_DISABLE");

    UISideStorySlot* locked = list->Slots()[2];
    EXPECT_TRUE(locked->IsLockShown());
    EXPECT_FALSE(locked->IsUnlockShown());
    // A locked slot shows a common text in place of its title, while a buyable one already shows
    // the real name.
    EXPECT_EQ(locked->NameLabel()->GetText(), Bundle(623200));
    EXPECT_EQ(locked->ThumbnailSprite()->spriteName, "SS_13_DISABLE");

    // Each state's button: the play popup, the buy popup, and no popup at all.
    bought->OnBtn();
    ASSERT_NE(StoryPopup(), nullptr);
    EXPECT_TRUE(StoryPopup()->IsPlayShown());
    EXPECT_FALSE(StoryPopup()->IsBuyShown());
    // Closed before the next press, so that StoryPopup() below cannot return the popup opened for
    // the bought slot.
    gm->Pop<UISideStoryPopup>();
    Frames(1);
    buyable->OnBtn();
    ASSERT_NE(StoryPopup(), nullptr);
    EXPECT_TRUE(StoryPopup()->IsBuyShown());
    EXPECT_FALSE(StoryPopup()->IsPlayShown());
    EXPECT_EQ(StoryPopup()->PriceLabel()->GetText(), "5");
    EXPECT_EQ(StoryPopup()->TitleLabel()->GetText(), "하늘의 악보");
    EXPECT_EQ(StoryPopup()->DescLabel()->GetText(), Bundle(632012));
    // The popup uses the picture name without a state suffix, unlike the slot.
    EXPECT_EQ(StoryPopup()->ThumbnailSprite()->spriteName, "SS_12");
    gm->Pop<UISideStoryPopup>();
    Frames(1);
    locked->OnBtn();
    // Proves that the press opened nothing only because the previous popup was closed first.
    EXPECT_EQ(StoryPopup(), nullptr);

    // Closing returns every slot to its pool, emptied.
    gm->Pop<UISideStory>();
    Frames(1);
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UISideStorySlot"), 3);
}

TEST_F(UISideStoryTest, LockedEntryPlaysTheLockedSoundAndNamesTheEndingOnlyWhenOneMatches) {
    UISideStory* list = OpenList();
    ASSERT_NE(list, nullptr);
    UISideStorySlot* noEnding = SlotOf(list, 201);  // needs main story 102: no ending record
    ASSERT_NE(noEnding, nullptr);
    ASSERT_TRUE(noEnding->IsLockShown());
    // Emptied just before the press, so a matching sound can only have been played after this
    // point.
    AudioDevice::ClearPlayLog();
    noEnding->OnBtn();
    Frames(2);
    EXPECT_THAT(AudioDevice::PlayLog(), ::testing::Contains(::testing::HasSubstr("Notopen")));
    // Main story 102 has no ending record, so there is no title to name and the sound is the only
    // answer.
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(StoryPopup(), nullptr);

    UISideStorySlot* byEnding = SlotOf(list, 203);  // needs normal ending 303
    ASSERT_NE(byEnding, nullptr);
    // Cleared again, or the sound of the first slot would satisfy the check for this one.
    AudioDevice::ClearPlayLog();
    byEnding->OnBtn();
    Frames(2);
    EXPECT_THAT(AudioDevice::PlayLog(), ::testing::Contains(::testing::HasSubstr("Notopen")));
    std::vector<UIToast*> toasts = Toasts();
    ASSERT_EQ(toasts.size(), 1u);
    // Need 303 matches an ending record, and its title is put into the toast text.
    EXPECT_EQ(toasts[0]->m_LabelText->GetText(), "\"엔딩: 반쪽짜리 진실\"을 보면 열려요.");
}

// Four keys against a price of five. The shortage is found before anything is sent, so the
// download queue stays empty, the server sees no update and the story popup stays in its buy
// state.
TEST_F(UISideStoryTest, BuyingWithTooFewKeysShowsOnlyTheShortagePopup) {
    SetKeys(4);
    User().SYNTHESIS.CUT_SCENE = {905};
    UISideStory* list = OpenList();
    ASSERT_NE(list, nullptr);
    SlotOf(list, 202)->OnBtn();  // 5 keys
    UISideStoryPopup* buy = StoryPopup();
    ASSERT_NE(buy, nullptr);
    buy->OnBtnBuy();
    Frames(2);
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), Bundle(51016)) << "the store's shortage message, not the purchase question";
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    EXPECT_EQ(updates.load(), 0);
    EXPECT_EQ(Keys(), 4);
    EXPECT_TRUE(buy->IsBuyShown());
    EXPECT_FALSE(DataManager::Instance()->HasSideStory(202));
}

// Goes through the purchase twice on one popup, first answering no and then yes. The list stays
// open the whole time, which is why the slot pointer taken at the start can be checked again at
// the end.
TEST_F(UISideStoryTest, BuyingAsksThenSpendsTheKeysAndMarksTheStoryBoughtInPlace) {
    SetKeys(7);
    User().SYNTHESIS.CUT_SCENE = {905};
    UISideStory* list = OpenList();
    ASSERT_NE(list, nullptr);
    UISideStorySlot* slot = SlotOf(list, 202);
    slot->OnBtn();
    UISideStoryPopup* buy = StoryPopup();
    ASSERT_NE(buy, nullptr);

    // Declining sends nothing.
    buy->OnBtnBuy();
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), "외전 \"하늘의 악보\"를 구매할까요?");
    EXPECT_TRUE(popup->IsYesNoShown());
    EXPECT_TRUE(popup->IsPriceShown());  // the price with the key icon under the question
    popup->OnBtnNo();
    Frames(2);
    EXPECT_EQ(updates.load(), 0);

    // Declining closed only the question, so the same story popup can ask again.
    buy->OnBtnBuy();
    popup->OnBtnYes();
    // The purchase finishes some frames after the answer. The play state is the sign that it is
    // done, so the counts below are read only after this wait.
    ASSERT_TRUE(Until([&] { return buy->IsPlayShown(); }));
    EXPECT_EQ(updates.load(), 1);
    // 7 keys less the price of 5 leaves 2, and the same 5 is added to the count of consumed keys.
    EXPECT_EQ(Keys(), 2);
    EXPECT_EQ(DataManager::Instance()->GetConsumeItemCount(Constants::kITEM_KEY), 5);
    EXPECT_TRUE(DataManager::Instance()->HasSideStory(202));
    EXPECT_FALSE(buy->IsBuyShown());
    // The list redrew without reopening: the same slot, now bought.
    EXPECT_EQ(gm->GetObject<UISideStory>(), list);
    // Compares pointers: a list that rebuilt its slots could show the right state and still fail
    // here.
    EXPECT_EQ(SlotOf(list, 202), slot);
    EXPECT_FALSE(slot->IsUnlockShown());
    EXPECT_FALSE(slot->IsLockShown());
    EXPECT_EQ(slot->ThumbnailSprite()->spriteName, "SS_12_ENABLE");
}

// SIDE_FOLLOWING holds the one unfinished side story. Story 202 is unfinished and 201 is played,
// so the indexes differ and the player is asked before the saved place is lost.
TEST_F(UISideStoryTest, PlayingWhileAnotherIsUnfinishedAsksFirstAndConfirmingDiscardsIt) {
    User().SIDE_STORY = {201, 202};
    User().SIDE_FOLLOWING.INDEX = 202;
    User().SIDE_FOLLOWING.TYPE = 5;
    User().SIDE_FOLLOWING.SCRIPT_INDEX = 4;
    // Both lists are filled so that the comparison with an empty FOLLOWING_DATA also catches a
    // reset that clears the plain fields but leaves a list behind.
    User().SIDE_FOLLOWING.SELECT = {7001};
    User().SIDE_FOLLOWING.CUT_SCENE = {905};
    UISideStory* list = OpenList();
    ASSERT_NE(list, nullptr);
    SlotOf(list, 201)->OnBtn();
    UISideStoryPopup* play = StoryPopup();
    ASSERT_NE(play, nullptr);

    play->OnBtnPlay();
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), Bundle(51030));
    EXPECT_EQ(popup->MessageLabel()->GetText(), Bundle(51030));
    EXPECT_FALSE(sm->IsPlay()) << "nothing plays before the answer";
    popup->OnBtnNo();
    Frames(1);
    EXPECT_FALSE(sm->IsPlay());
    EXPECT_EQ(User().SIDE_FOLLOWING.INDEX, 202) << "declining keeps the unfinished story";
    // The story popup survives a no, and the second OnBtnPlay below relies on that.
    EXPECT_EQ(StoryPopup(), play);

    play->OnBtnPlay();
    popup->OnBtnYes();
    Frames(1);
    const FOLLOWING_DATA& side = DataManager::Instance()->UserData().SIDE_FOLLOWING;
    EXPECT_EQ(side, FOLLOWING_DATA{}) << "every field and list of the unfinished story is emptied";
    // 201 is the story now playing, although 202 was the one saved.
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 201);
    EXPECT_TRUE(gm->HasKey<UIEntryPopup>()) << "the new story starts from its beginning";
    EXPECT_FALSE(gm->HasKey<UISideStoryPopup>());
    EXPECT_FALSE(gm->HasKey<UISideStory>());
}

// The saved INDEX equals the story being played, so nothing would be lost and no question is
// needed. Play goes on from SCRIPT_INDEX 3, and the entry popup, which belongs to a start from the
// beginning, stays away.
TEST_F(UISideStoryTest, PlayingTheUnfinishedStoryItselfResumesWithoutAsking) {
    User().SIDE_STORY = {201};
    User().SIDE_FOLLOWING.INDEX = 201;
    User().SIDE_FOLLOWING.TYPE = 5;
    User().SIDE_FOLLOWING.SCRIPT_INDEX = 3;
    UISideStory* list = OpenList();
    SlotOf(list, 201)->OnBtn();
    ASSERT_NE(StoryPopup(), nullptr);
    StoryPopup()->OnBtnPlay();
    Frames(1);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 201);
    EXPECT_EQ(sm->GetCurrentIndex(), 3) << "resumed at the saved line";
    EXPECT_FALSE(gm->HasKey<UIEntryPopup>());
    EXPECT_FALSE(gm->HasKey<UISideStory>());
}

// One press closes one layer. If the list also reacted to the first press, it would be gone before
// the second.
TEST_F(UISideStoryTest, BackKeyClosesThePopupThenTheList) {
    User().SIDE_STORY = {201};
    UISideStory* list = OpenList();
    SlotOf(list, 201)->OnBtn();
    Frames(1);
    input.Back();
    Frames(2);
    EXPECT_FALSE(gm->HasKey<UISideStoryPopup>());
    EXPECT_TRUE(gm->HasKey<UISideStory>());
    input.Back();
    Frames(2);
    EXPECT_FALSE(gm->HasKey<UISideStory>());
}
