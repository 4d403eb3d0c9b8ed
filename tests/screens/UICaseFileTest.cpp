#ifdef NM_HAVE_SERVER
#include "screens/CaseFileFixture.h"

#include "core/PreferenceManager.h"
#include "core/UIEntryPopup.h"
#include "data/records/CONFIG_DATA.h"
#include "engine/ComponentRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "screens/MailText.h"
#include "services/UISocialDialog.h"
#include "screens/UICaseFileFilm.h"
#include "screens/UICaseFileFilmSlot.h"
#include "screens/UICaseFileIllust.h"
#include "screens/UICaseFilePhoto.h"
#include "screens/UICaseFileProfile.h"
#include "screens/UICaseFileProfileComment.h"
#include "screens/UICaseFileRecord.h"
#include "screens/UICaseFileRecordBadEndingPopup.h"
#include "screens/UICaseFileRecordBadEndingSlot.h"
#include "screens/UICaseFileRecordEndingSlot.h"

// The rename test gets this probe back under the type name UIInputNickName and reads its notes to
// see how the screen was opened.
NM_REGISTER_COMPONENT(CaseFileNickNameProbe);
NM_REGISTER_COMPONENT(CaseFileLobbyProbe);

namespace {

using UICaseFileTest = CaseFileFixture;

// The size check comes first because the sizes are unsigned: with a tail longer than s the
// subtraction would wrap round. Tests compare tails so that they don't depend on the folder in
// front of a texture's name.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// Gives an empty string if the component or its texture is missing, so the comparison fails
// instead of the test crashing.
std::string TextureName(UITexture* t) { return t && t->mainTexture ? t->mainTexture->Name() : std::string(); }

// The same strip serves both tabs, so the index is a character code on the profile tab (5) and a
// photo number on the photo tab (102). Null if no slot has it.
UICaseFileFilmSlot* SlotOf(UICaseFileFilm* film, int index) {
    for (UICaseFileFilmSlot* s : film->Slots())
        if (s->GetIndex() == index) return s;
    return nullptr;
}

// Looks up by node name, which for record slots is the two-digit scene number, such as "04".
template <class Slot>
Slot* SlotNamed(const std::vector<Slot*>& slots, const std::string& name) {
    for (Slot* s : slots)
        if (s->GetNode()->GetName() == name) return s;
    return nullptr;
}

}  // namespace

TEST_F(UICaseFileTest, TabsSwapTheirLayersAndTheBackKeyClosesEverything) {
    OpenCaseFile();
    UICaseFile* cf = Layer<UICaseFile>();
    ASSERT_NE(cf, nullptr);
    UICaseFileFilm* film = Layer<UICaseFileFilm>();
    ASSERT_NE(film, nullptr);
    ASSERT_NE(Layer<UICaseFileProfile>(), nullptr);
    std::vector<std::string> names;
    // The numbers have gaps: there is no slot for 02 or 08, for example. A slot's place in the
    // strip is therefore not its character code.
    for (auto* s : film->Slots()) names.push_back(s->GetNode()->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"01", "03", "04", "05", "06", "07", "09", "13"}));
    EXPECT_EQ(film->SelectedSlot(), film->Slots().front());

    // Going from profile to photo keeps the film strip open and refills it, so the film pointer is
    // still good for the checks below.
    cf->OnBtnPhoto();
    EXPECT_EQ(Layer<UICaseFileProfile>(), nullptr);
    ASSERT_NE(Layer<UICaseFilePhoto>(), nullptr);
    EXPECT_EQ(film->Slots().size(), 11u);
    EXPECT_EQ(film->Slots().front()->GetNode()->GetName(), "001");

    // The record tab closes the strip as well. From here on film is stale, and the strip has to be
    // fetched again.
    cf->OnBtnRecord();
    EXPECT_EQ(Layer<UICaseFilePhoto>(), nullptr);
    EXPECT_EQ(Layer<UICaseFileFilm>(), nullptr);
    ASSERT_NE(Layer<UICaseFileRecord>(), nullptr);

    cf->OnBtnProfile();
    EXPECT_EQ(Layer<UICaseFileRecord>(), nullptr);
    ASSERT_NE(Layer<UICaseFileFilm>(), nullptr);
    ASSERT_NE(Layer<UICaseFileProfile>(), nullptr);
    EXPECT_EQ(Layer<UICaseFileFilm>()->Slots().size(), 8u);

    cf->OnBtnRecord();
    BackKey();  // on the record: it and the case file go
    for (bool present : {gm->HasKey<UICaseFile>(), gm->HasKey<UICaseFileRecord>(), gm->HasKey<UICaseFileFilm>(),
                         gm->HasKey<UICaseFileProfile>(), gm->HasKey<UICaseFilePhoto>()})
        EXPECT_FALSE(present);
    // Eleven is the longest strip built, that of the photos. The strips of 8 drew on the same
    // slots, so a higher number would mean needless new ones, and a lower one a slot that wasn't
    // returned.
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UICaseFileFilmSlot"), 11);  // every slot went back

    OpenCaseFile();
    BackKey();  // on the profile
    EXPECT_FALSE(gm->HasKey<UICaseFile>());
    EXPECT_FALSE(gm->HasKey<UICaseFileFilm>());
}

TEST_F(UICaseFileTest, PhotosSeenInThisOrAnEarlierRoundShowAndTheRestStayLocked) {
    User().SYNTHESIS.CUT_SCENE = {102};  // seen only in a finished round
    User().ROUND.CUT_SCENE = {101};
    OpenCaseFile();
    Layer<UICaseFile>()->OnBtnPhoto();
    for (int pass = 0; pass < 2; ++pass) {  // the second time the strip is built again
        // Fetched in each pass, because the tab changes at the end of the loop close the photo
        // layer and rebuild the strip.
        UICaseFileFilm* film = Layer<UICaseFileFilm>();
        for (int cut : {101, 102, 103}) {
            UICaseFileFilmSlot* slot = SlotOf(film, cut);
            ASSERT_NE(slot, nullptr) << cut;
            // 101 is in the current round and 102 in a finished one; 103 is in neither list.
            bool seen = cut != 103;
            // A slot shows either its photo or the lock sprite, so exactly one of the two nodes is
            // active.
            EXPECT_EQ(slot->Texture()->GetNode()->ActiveSelf(), seen) << cut;
            EXPECT_EQ(slot->Sprite()->GetNode()->ActiveSelf(), !seen) << cut;
            if (seen) EXPECT_TRUE(EndsWith(TextureName(slot->Texture()), "Textures/CutScene/" + std::to_string(cut) + ".png"));
            else EXPECT_EQ(slot->Sprite()->spriteName, "photo_lock");
        }
        UICaseFilePhoto* photo = Layer<UICaseFilePhoto>();
        film->OnSelectedPhoto(SlotOf(film, 102));
        EXPECT_TRUE(SlotOf(film, 102)->IsSelectorShown());
        EXPECT_FALSE(SlotOf(film, 101)->IsSelectorShown());
        EXPECT_EQ(photo->NameLabel()->GetText(), "사진 2");
        EXPECT_EQ(photo->CommentLabel()->GetText(), Bundle(622102));
        EXPECT_TRUE(EndsWith(TextureName(photo->Texture()), "Textures/CutScene/102.png"));
        film->OnSelectedPhoto(SlotOf(film, 103));
        EXPECT_FALSE(photo->Texture()->GetNode()->ActiveSelf());
        // A locked photo can still be selected, but its picture is hidden and the name and the
        // comment both show the same placeholder text.
        EXPECT_EQ(photo->NameLabel()->GetText(), Bundle(623200));
        EXPECT_EQ(photo->CommentLabel()->GetText(), Bundle(623200));
        // Leaving for the profile tab and returning gives the second pass a newly filled strip,
        // which must look the same although its slots come from the pool.
        Layer<UICaseFile>()->OnBtnProfile();
        Layer<UICaseFile>()->OnBtnPhoto();
    }
}

TEST_F(UICaseFileTest, ProfilesShowTheCharacterAndTheNicknameOnlyOnThePlayersOwn) {
    User().NICK = "";
    OpenCaseFile();
    UICaseFileFilm* film = Layer<UICaseFileFilm>();
    UICaseFileProfile* profile = Layer<UICaseFileProfile>();
    // The player's own profile opens first, without a touch. With an empty nickname the name falls
    // back to the text table.
    EXPECT_EQ(profile->GetCharacterCode(), 1);
    EXPECT_EQ(profile->NameLabel()->GetText(), Bundle(1));  // no nickname yet
    EXPECT_TRUE(profile->IsRenameShown());
    const float fullWidth = profile->Thumbnail()->width;
    EXPECT_GT(fullWidth, 0);
    EXPECT_EQ(profile->AgeLabel()->GetText(), Bundle(621101));
    EXPECT_EQ(film->Slots().front()->Sprite()->spriteName, "incident file_z_01_Enable");

    film->OnSelectedProfile(SlotOf(film, 5));  // the fourth character, three comments
    // Selection moves the _Enable sprite: the slot selected before goes back to _Disable when
    // another one is chosen.
    EXPECT_EQ(film->Slots().front()->Sprite()->spriteName, "incident file_z_01_Disable");
    EXPECT_EQ(SlotOf(film, 5)->Sprite()->spriteName, "incident file_z_05_Enable");
    EXPECT_TRUE(SlotOf(film, 5)->IsSelectorShown());
    EXPECT_EQ(profile->NameLabel()->GetText(), Bundle(5));
    EXPECT_FALSE(profile->IsRenameShown());
    EXPECT_EQ(profile->JobLabel()->GetText(), Bundle(621403));
    ASSERT_EQ(profile->Comments().size(), 3u);
    const auto* atlas = profile->Thumbnail()->GetSpriteData();
    ASSERT_NE(atlas, nullptr);
    // The thumbnail is drawn at half the width of its atlas sprite, so a sprite 400 wide would
    // show as 200.
    EXPECT_FLOAT_EQ(profile->Thumbnail()->width * 2, float(atlas->width));
    // Centred on their parent, first line on top.
    std::vector<float> ys;
    // Lines are 200 apart. With three of them the middle one sits at 0, so the first is at 200 and
    // the last at -200.
    for (auto* c : profile->Comments()) ys.push_back(c->GetNode()->localPosition.y);
    EXPECT_EQ(ys, (std::vector<float>{200, 0, -200}));
    // A comment carries the face of the character who makes it, here 7, while its text id belongs
    // to the profile shown: 640052 is the second comment on character 5.
    EXPECT_EQ(profile->Comments()[1]->Sprite()->spriteName, "incident file_z_07_Enable");
    EXPECT_EQ(profile->Comments()[1]->Label()->GetText(), Bundle(640052));

    film->OnSelectedProfile(SlotOf(film, 4));
    // This character's picture is set off sideways by 30, so the position has to follow the
    // selection as well as the sprite.
    EXPECT_EQ(profile->Thumbnail()->GetNode()->localPosition.x, 30);
    EXPECT_EQ(profile->Comments().size(), 2u);
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UICaseFileProfileComment"), 1);  // three made, two out

    // A character the profile table leaves out still has a slot, and a profile without comments.
    UICaseFileFilmSlot* jiho = SlotOf(film, 3);
    // The slot is bound again with null in place of profile data. The touch must still reach the
    // film through the callback and open the character with a name and no comments.
    jiho->UpdateCharacter(3, nullptr, [film](UICaseFileFilmSlot* s) { film->OnSelectedProfile(s); });
    jiho->OnBtn();
    EXPECT_EQ(profile->GetCharacterCode(), 3);
    EXPECT_EQ(profile->NameLabel()->GetText(), Bundle(3));
    EXPECT_TRUE(profile->Comments().empty());
}

TEST_F(UICaseFileTest, TheEighthDistinctProfileReportsTheAchievementOnceAcrossRuns) {
    OpenCaseFile();  // the first profile opens by itself
    UICaseFileFilm* film = Layer<UICaseFileFilm>();
    // Character 3 comes twice. With character 1 from the opening that makes eight views but seven
    // different profiles (1, 3, 4, 5, 6, 7, 9), one short of the report.
    for (int code : {3, 4, 5, 3, 6, 7, 9}) film->OnSelectedProfile(SlotOf(film, code));
    EXPECT_TRUE(google->reports.empty());
    EXPECT_EQ(PreferenceManager::Instance()->Load<PROFILE_ACHIEVE_DATA>().COMPLETE.size(), 7u);
    film->OnSelectedProfile(SlotOf(film, 13));
    ASSERT_EQ(google->reports.size(), 1u);
    EXPECT_EQ(google->reports[0].first, "ach-who-is-the-killer");
    // Going through the whole strip again must not report a second time within the same run.
    for (auto* slot : film->Slots()) film->OnSelectedProfile(slot);
    EXPECT_EQ(google->reports.size(), 1u);

    // The next run: the views are remembered on the device, so nothing is reported again.
    gm->Pop<UICaseFile>();
    // Starts the achievements anew, as a new run does, so what keeps the report from repeating is
    // the saved list and not a flag in memory.
    StartAchievements();
    OpenCaseFile();
    film = Layer<UICaseFileFilm>();
    for (auto* slot : film->Slots()) film->OnSelectedProfile(slot);
    EXPECT_EQ(google->reports.size(), 1u);
    // The list holds one entry per character in spite of the repeated views in both runs.
    EXPECT_EQ(PreferenceManager::Instance()->Load<PROFILE_ACHIEVE_DATA>().COMPLETE,
              (std::vector<int>{1, 3, 4, 5, 6, 7, 9, 13}));
}

TEST_F(UICaseFileTest, RenameAsksAtTheValueTablePriceAndOpensTheNicknameScreen) {
    const int price = DataManager::Instance()->GetValue(Constants::kIVALUE_EXCHANGE_NICK_PRICE);
    ASSERT_GT(price, 0);
    // Empties the item list first, so the player holds exactly qty keys and nothing else.
    auto setKeys = [&](int qty) {
        User().ITEM.clear();
        User().ITEM.push_back({Constants::kITEM_KEY, qty});
    };
    OpenCaseFile();
    UICaseFileProfile* profile = Layer<UICaseFileProfile>();

    // One key short: the shortage message replaces the price question, and the nickname screen
    // stays closed.
    setKeys(price - 1);
    profile->OnBtnRename();
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(popup->MessageLabel()->GetText(), Bundle(51016));  // only the shortage popup
    popup->OnBtnNo();
    EXPECT_FALSE(gm->HasKeyTypeName("UIInputNickName"));

    // Exactly the price is enough. Declining must change nothing, and asking again must still
    // work.
    setKeys(price);
    profile->OnBtnRename();
    EXPECT_EQ(popup->MessageLabel()->GetText(), MailText::Format(Bundle(51015), {std::to_string(price)}));
    popup->OnBtnNo();
    EXPECT_FALSE(gm->HasKeyTypeName("UIInputNickName"));
    profile->OnBtnRename();
    popup->OnBtnYes();
    auto* nick = dynamic_cast<CaseFileNickNameProbe*>(gm->FindTypeName("UIInputNickName"));
    ASSERT_NE(nick, nullptr);
    // The note shows that the screen was opened to change a name.
    EXPECT_EQ(nick->notes, (std::vector<std::string>{"Change"}));
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), price);  // charged by the nickname screen
    // The probe changes nothing itself, so the test writes the new name. Closing the nickname
    // screen is what makes the open profile read it again.
    User().NICK = "새벽";
    gm->PopTypeName("UIInputNickName");
    EXPECT_EQ(profile->NameLabel()->GetText(), "새벽");
}

TEST_F(UICaseFileTest, OneSlotPerSceneNumberShowsTheReachedEndingOfThatNumber) {
    // Endings 304 and 305 share scene number 4; bad endings 403 and 404 share number 3 (of the
    // four bad-ending numbers). The count is that of the slots shown unlocked, this round's
    // included, out of 5 + 4.
    struct Case {
        // Endings recorded in the current round and in finished ones; the two lists are put into
        // ROUND and SYNTHESIS below.
        std::vector<int> round, earlier;
        // The index expected in the slot for number 4 and in the bad-ending slot for number 3.
        int ending4, badEnding3;
        // Whether the slot for number 4 is unlocked. It says nothing about the bad ending: the
        // last case reaches 403, and this is still false.
        bool reached;
        int count;
    };
    // With nothing reached, the lower index stands in (304, 403). If one of a pair is reached,
    // that one is shown (305, 404), and if both are, the lower one again. In the fourth case four
    // recorded endings fill two slots, so the count is 2.
    for (const Case& c : {Case{{}, {}, 304, 403, false, 0}, Case{{}, {305, 404}, 305, 404, true, 2}, Case{{305}, {}, 305, 403, true, 1},
                          Case{{304, 305}, {403, 404}, 304, 403, true, 2}, Case{{403}, {}, 304, 403, false, 1}}) {
        User().ROUND.COMPLETE_STORY = c.round;
        User().SYNTHESIS.COMPLETE_STORY = c.earlier;
        OpenCaseFile();
        Layer<UICaseFile>()->OnBtnRecord();
        UICaseFileRecord* record = Layer<UICaseFileRecord>();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->CountLabel()->GetText(), MailText::Format(Bundle(623001), {std::to_string(c.count), "9"}));
        EXPECT_EQ(record->EndingSlots().size(), 5u);
        UICaseFileRecordEndingSlot* four = SlotNamed(record->EndingSlots(), "04");
        ASSERT_NE(four, nullptr);
        EXPECT_EQ(four->GetData().INDEX, c.ending4);
        // The unreached cases all expect 304, so this amounts to a lock on each unreached ending.
        EXPECT_EQ(four->IsLockShown(), !c.reached && c.ending4 == 304);
        EXPECT_EQ(four->IsShareShown(), DataManager::Instance()->HasCompleteStory(c.ending4));
        // Picture, name and share button change together: an unreached ending has the _LOCK
        // picture and the placeholder name, but keeps its number.
        EXPECT_TRUE(EndsWith(TextureName(four->Texture()), four->IsShareShown() ? "ENDING_04.png" : "ENDING_04_LOCK.png"));
        EXPECT_EQ(four->NameLabel()->GetText(), four->IsShareShown() ? Bundle(623204) : Bundle(623200));
        EXPECT_EQ(four->NumLabel()->GetText(), "No.4");

        record->OnBtnBadEnding();
        EXPECT_TRUE(record->IsBadEndingGridShown());
        EXPECT_FALSE(record->IsEndingGridShown());
        EXPECT_EQ(record->BadEndingSlots().size(), 4u);
        UICaseFileRecordBadEndingSlot* three = SlotNamed(record->BadEndingSlots(), "03");
        ASSERT_NE(three, nullptr);
        EXPECT_EQ(three->GetData().BAD_INDEX, c.badEnding3);
        // The expected lock is worked out from the record, since a case has no field for it.
        EXPECT_EQ(three->IsLockShown(), !DataManager::Instance()->HasCompleteStory(c.badEnding3));
        // Closes the case file with its layers, so the next case builds its slots from the record
        // written at the top of the loop.
        gm->Pop<UICaseFile>();
    }
}

TEST_F(UICaseFileTest, TheCountAndTheSubTabsFollowTheRecord) {
    // The list fills number 1, number 4 and bad-ending number 2, which makes 3 of 9.
    User().SYNTHESIS.COMPLETE_STORY = {301, 305, 304, 402};  // two of scene 4 count once
    OpenCaseFile();
    Layer<UICaseFile>()->OnBtnRecord();
    UICaseFileRecord* record = Layer<UICaseFileRecord>();
    EXPECT_EQ(record->CountLabel()->GetText(), MailText::Format(Bundle(623001), {"3", "9"}));
    EXPECT_TRUE(record->IsEndingGridShown());
    record->OnBtnBadEnding();
    record->OnBtnEnding();
    record->OnBtnEnding();  // the current tab: nothing
    EXPECT_EQ(record->EndingSlots().size(), 5u);
    EXPECT_EQ(record->BadEndingSlots().size(), 4u);  // kept, hidden, until the record closes
    EXPECT_FALSE(record->IsBadEndingGridShown());
    gm->Pop<UICaseFile>();
    // The counts equal the number of slots in each grid, so going back and forth between the
    // sub-tabs didn't build a grid a second time, and closing returned what was out.
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UICaseFileRecordEndingSlot"), 5);
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UICaseFileRecordBadEndingSlot"), 4);
}

TEST_F(UICaseFileTest, TouchingARecordSlotOpensWhatWasReachedAndToastsTheRest) {
    User().SYNTHESIS.COMPLETE_STORY = {301, 402};
    OpenCaseFile();
    Layer<UICaseFile>()->OnBtnRecord();
    UICaseFileRecord* record = Layer<UICaseFileRecord>();
    // Number 2 is not in the record: the touch gives a toast and opens no illustration.
    SlotNamed(record->EndingSlots(), "02")->OnBtn();
    EXPECT_FALSE(gm->HasKey<UICaseFileIllust>());
    EXPECT_EQ(Toasts(), (std::vector<std::string>{Bundle(623399)}));
    SlotNamed(record->EndingSlots(), "01")->OnBtn();
    UICaseFileIllust* illust = Layer<UICaseFileIllust>();
    ASSERT_NE(illust, nullptr);
    EXPECT_EQ(illust->GetData().INDEX, 301);
    // The picture is numbered apart from the ending: 301 shows picture 90001.
    EXPECT_TRUE(EndsWith(TextureName(illust->Texture()), "Textures/Illust/90001.png"));
    EXPECT_EQ(illust->TwitterRewardLabel()->GetText(), "x5");
    EXPECT_TRUE(illust->IsTwitterRewardShown() && illust->IsFacebookRewardShown());
    // View mode: the picture alone; the back key brings the buttons back, then closes.
    illust->OnTouchViewMode();
    EXPECT_FALSE(illust->IsButtonsShown());
    // The first back key is used up by leaving view mode, so the illustration must still be open.
    // The second one closes it and leaves the record beneath.
    BackKey();
    ASSERT_TRUE(gm->HasKey<UICaseFileIllust>());
    EXPECT_TRUE(illust->IsButtonsShown());
    BackKey();
    EXPECT_FALSE(gm->HasKey<UICaseFileIllust>());
    EXPECT_TRUE(gm->HasKey<UICaseFileRecord>());

    record->OnBtnBadEnding();
    SlotNamed(record->BadEndingSlots(), "02")->OnBtn();
    auto* bad = Layer<UICaseFileRecordBadEndingPopup>();
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->NameLabel()->GetText(), Bundle(623302));
    EXPECT_EQ(bad->DescLabel()->GetText(), Bundle(623402));
    BackKey();
    EXPECT_FALSE(gm->HasKey<UICaseFileRecordBadEndingPopup>());
    // 401 was not reached, so the popup must stay closed even though the same grid has just opened
    // one for 402.
    SlotNamed(record->BadEndingSlots(), "01")->OnBtn();
    EXPECT_FALSE(gm->HasKey<UICaseFileRecordBadEndingPopup>());
}

TEST_F(UICaseFileTest, ReplayStartsTheDirectorsReplayAndLeavesTheCaseFile) {
    User().SYNTHESIS.COMPLETE_STORY = {303};
    OpenCaseFile();
    Layer<UICaseFile>()->OnBtnRecord();
    // Fetched before the replay starts, because the lobby is expected to be hidden rather than
    // closed, and the pointer is used to check that.
    ZpObject* lobby = gm->FindTypeName("UILobby");
    ASSERT_NE(lobby, nullptr);
    SlotNamed(Layer<UICaseFileRecord>()->EndingSlots(), "03")->OnBtnReplay();
    ScriptManager* sm = ScriptManager::Instance();
    EXPECT_TRUE(sm->IsReplay());
    EXPECT_EQ(sm->GetCurrentDirectionIndex(), 303);
    EXPECT_TRUE(gm->HasKey<UIEntryPopup>());
    EXPECT_FALSE(lobby->GetNode()->ActiveSelf());
    EXPECT_FALSE(gm->HasKey<UICaseFile>());
    EXPECT_FALSE(gm->HasKey<UICaseFileRecord>());
    EXPECT_FALSE(gm->HasKey<UICaseFileFilm>());
    // Gives a request made on a later frame the chance to show up before the count of pending ones
    // is read.
    Frames(2);
    EXPECT_EQ(Pending(), 0u);  // a replay reports nothing
}

// Sharing on either network: the first share grants the clovers on the server and records it;
// a second share logs the event only and sends nothing.
TEST_F(UICaseFileTest, SharingTwiceRewardsOnceWithNoSecondRequest) {
    // Facebook sharing needs its app to be installed; the last test empties this list to get the
    // refusal.
    host->installed = {"com.facebook.katana"};
    facebook->token = "fb-token";
    twitter->token = "tw-token";
    const int reward = DataManager::Instance()->GetValue(Constants::kIVALUE_SHARE_NORMAL_ENDING);
    ASSERT_GT(reward, 0);
    User().SYNTHESIS.COMPLETE_STORY = {302};
    OpenCaseFile();
    Layer<UICaseFile>()->OnBtnRecord();
    SlotNamed(Layer<UICaseFileRecord>()->EndingSlots(), "02")->OnBtn();
    UICaseFileIllust* illust = Layer<UICaseFileIllust>();
    ASSERT_NE(illust, nullptr);
    // The networks are rewarded and recorded apart, so the same ending pays once on each.
    for (bool twitterShare : {true, false}) {
        SCOPED_TRACE(twitterShare ? "Twitter" : "Facebook");
        const std::string event = twitterShare ? "ShareTwitter" : "ShareFacebook";
        // Performs one complete share, as the player would. It returns nothing, so a failed ASSERT
        // inside leaves the lambda and not the test.
        auto share = [&] {
            // Remembered so that the Facebook branch can tell that a new call reached the host
            // before it plays the host's answer. Twitter goes through the game's own dialog
            // instead.
            size_t calls = host->calls.size();
            if (twitterShare) {
                illust->OnBtnShareTwitter();
                UISocialDialog* dialog = gm->GetObject<UISocialDialog>();
                ASSERT_NE(dialog, nullptr);
                dialog->OnBtnOk();
            } else {
                illust->OnBtnShareFacebook();
                ASSERT_GT(host->calls.size(), calls);
                EXPECT_EQ(host->calls.back().method, "ShareWithFacebook");
                host->Answer("ZpFacebook", "OnPostResult", "Success");
            }
        };
        // Read again for each network, since the first one has already added its reward.
        const int clovers = DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER);
        // Cleared so that events 0 and 1 below are the first and second share on this network.
        analytics->events.clear();
        share();
        // Waits for the reward request to finish; the clovers and the share mark are checked after
        // that.
        ASSERT_TRUE(Idle());
        EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), clovers + reward);
        EXPECT_TRUE(twitterShare ? DataManager::Instance()->HasTwitterShared(302) : DataManager::Instance()->HasFacebookShared(302));
        EXPECT_FALSE(twitterShare ? illust->IsTwitterRewardShown() : illust->IsFacebookRewardShown());
        ASSERT_EQ(analytics->events.size(), 1u);
        EXPECT_EQ(analytics->events[0].name, event);
        // The event names the picture, 90002 for ending 302. The second parameter is "Y" for a
        // share that was rewarded and "N" for a repeat.
        EXPECT_EQ(std::get<int64_t>(analytics->events[0].params[0].value), 90002);
        EXPECT_EQ(std::get<std::string>(analytics->events[0].params[1].value), "Y");

        share();
        EXPECT_EQ(Pending(), 0u);
        ASSERT_EQ(analytics->events.size(), 2u);
        EXPECT_EQ(std::get<std::string>(analytics->events[1].params[1].value), "N");
        EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), clovers + reward);
    }
    // The server's record, as the next start reads it.
    const int clovers = DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER);
    // Throws away the client's copy of the player, so the values checked below have to come back
    // from the server.
    DataManager::DestroyInstance();
    bool gotServer = false;
    NetworkManager::Instance()->ReqGetServerData([&] { gotServer = true; }, nullptr);
    ASSERT_TRUE(Until([&] { return gotServer; }));
    NetworkManager::Instance()->SignIn(kLOGIN_TYPE::Guest);
    // The new record starts without items, so a filled list shows that the server's data has
    // arrived. User() is called on each check because the old object is gone.
    ASSERT_TRUE(Until([&] { return !User().ITEM.empty(); }));
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), clovers);
    // One entry per network, although each was used twice.
    EXPECT_EQ(User().TWITTER_SHARED.size(), 1u);
    EXPECT_EQ(User().FACEBOOK_SHARED.size(), 1u);
}

TEST_F(UICaseFileTest, TheHiddenEndingRefusesBothSharesAndAMissingFacebookAppIsSaidSo) {
    // The app is present for the first half, so the refusal below comes from the ending and not
    // from a missing app.
    host->installed = {"com.facebook.katana"};
    twitter->token = "tw-token";
    User().SYNTHESIS.COMPLETE_STORY = {306, 301};
    OpenCaseFile();
    Layer<UICaseFile>()->OnBtnRecord();
    SlotNamed(Layer<UICaseFileRecord>()->EndingSlots(), "05")->OnBtn();
    UICaseFileIllust* illust = Layer<UICaseFileIllust>();
    ASSERT_NE(illust, nullptr);
    // Makes sure that slot "05" holds the hidden ending, type 91, since the refusals below depend
    // on it.
    ASSERT_EQ(illust->GetData().TYPE, 91);
    illust->OnBtnShareTwitter();
    illust->OnBtnShareFacebook();
    // One toast per button with the same text; neither a dialog, a host call nor a request may
    // follow.
    EXPECT_EQ(Toasts(), (std::vector<std::string>{Bundle(623217), Bundle(623217)}));
    EXPECT_FALSE(gm->HasKey<UISocialDialog>());
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(Pending(), 0u);

    BackKey();
    SlotNamed(Layer<UICaseFileRecord>()->EndingSlots(), "01")->OnBtn();
    // Removed only now, with ending 301 open, which may be shared. The popup therefore has to be
    // about the missing app.
    host->installed.clear();
    Layer<UICaseFileIllust>()->OnBtnShareFacebook();
    EXPECT_TRUE(popup->GetNode()->ActiveSelf());
    EXPECT_EQ(popup->MessageLabel()->GetText(), Bundle(51020));
    EXPECT_TRUE(popup->IsConfirmShown());
    EXPECT_TRUE(host->calls.empty());
}
#endif
