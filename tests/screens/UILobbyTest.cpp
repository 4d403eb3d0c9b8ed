/*
 * Checks the lobby: what it opens, plays and shows for a new or returning player, and how it
 * answers notifications sent to it by type name. The `linked` set names the screens that count as
 * present, and the lobby uses it to decide which buttons to show and which popups to open. Tests
 * set up the player, the value table and `linked` first, then push the lobby, since much is
 * decided while it is being shown. Where one test needs several lobbies, the old one is popped and
 * a frame is run before the next push.
 */
#include "screens/LobbyFixture.h"

#include "core/UIEntryPopup.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UILabel.h"
#include "screens/UIMail.h"
#include "screens/UINotice.h"

using namespace lobby_test;

namespace {
using UILobbyTest = LobbyFixture;

// Reads the text through the node path, so renaming a node on that path in the prefab breaks every
// caption check.
std::string Caption(UILobby* lobby) {
    return lobby->GetNode()->Find("Root/Caption/LabelEpisodeIndex")->GetComponent<UILabel>()->GetText();
}
}  // namespace

TEST_F(UILobbyTest, ANewPlayerMeetsTheCautionScreenAndItsCloseStartsThePrologue) {
    // Has to be there before the push, because the lobby opens the caution screen while it is
    // being shown.
    linked.insert("UICaution");
    UILobby* lobby = PushLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_NE(Topbar(), nullptr) << "the top bar comes with the lobby";
    EXPECT_TRUE(Has("UICaution"));
    EXPECT_EQ(Played("LOBBY"), 0) << "no lobby music for a new player";
    EXPECT_EQ(Played("Sound/Effect/LOGO"), 1) << "the greeting plays once";
    EXPECT_FALSE(ScriptManager::Instance()->IsPlay());
    // What the caution screen sends when it closes.
    gm->NotifyTypeName("UILobby", EnumValue("kNOTIFY", "Play", 5));
    // The lobby hides itself but is not popped; the entry popup then leads into direction 1, the
    // first one.
    EXPECT_FALSE(lobby->GetNode()->ActiveSelf());
    EXPECT_TRUE(gm->HasKey<UIEntryPopup>()) << "the prologue is on its way";
    EXPECT_EQ(ScriptManager::Instance()->GetCurrentDirectionIndex(), 1);
}

TEST_F(UILobbyTest, CaptionNamesTheEpisodePlayStarts) {
    // The two ends of the range have words of their own, the prologue for 0 and the ending for 50;
    // the indexes between show their number.
    for (auto [mainIndex, caption] : {std::pair{0, "프롤로그"}, {1, "1"}, {4, "4"}, {50, "엔딩"}}) {
        SCOPED_TRACE(mainIndex);
        gm->PopTypeName("UILobby");
        Frames(1);
        // Emptied on each pass, so the count of 1 below belongs to this lobby alone and not to the
        // ones before it.
        AudioDevice::ClearPlayLog();
        Returning(mainIndex);
        UILobby* lobby = PushLobby();
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(Caption(lobby), caption);
        EXPECT_EQ(Played("Sound/BGM/LOBBY"), 1);
    }
}

TEST_F(UILobbyTest, PlayWithNothingDueLeavesTheLobbyVisible) {
    Returning(50);  // past every episode, and no ending earned
    UILobby* lobby = PushLobby();
    // Forgets the music of the first showing, so the single play counted below can only come from
    // the lobby being shown once more after Play found nothing to start.
    AudioDevice::ClearPlayLog();
    lobby->OnBtnPlay();
    EXPECT_TRUE(lobby->GetNode()->ActiveSelf());
    EXPECT_FALSE(gm->HasKey<UIEntryPopup>());
    EXPECT_FALSE(ScriptManager::Instance()->IsPlay());
    EXPECT_EQ(Played("Sound/BGM/LOBBY"), 1) << "shown again";
}

TEST_F(UILobbyTest, PlayContinuesTheNextEpisode) {
    Returning(1);
    UILobby* lobby = PushLobby();
    lobby->OnBtnPlay();
    EXPECT_FALSE(lobby->GetNode()->ActiveSelf());
    EXPECT_TRUE(gm->HasKey<UIEntryPopup>());
    // Main index 1 leads to direction 10, while a new player's prologue is direction 1: the two
    // numberings are not the same.
    EXPECT_EQ(ScriptManager::Instance()->GetCurrentDirectionIndex(), 10);
}

TEST_F(UILobbyTest, SpecialPackageIsOfferedOncePerLobbyThenTheReviewIsDrawn) {
    linked.insert({"UIShopSpecialPopup", "UIReviewPopup"});
    // A review is due past episode 3, and a rate of 100 takes chance out of the draw. At main
    // index 4 both popups are therefore candidates, and the test shows which one wins.
    DataManager::Instance()->SetValueTable({{Constants::kIVALUE_SHOW_REVIEW_POPUP, 3}, {Constants::kIVALUE_SHOW_REVIEW_RATE, 100}});
    Returning(4);
    UILobby* lobby = PushLobby();
    EXPECT_TRUE(Has("UIShopSpecialPopup"));
    EXPECT_FALSE(Has("UIReviewPopup")) << "the offer stops the review for this showing";
    gm->PopTypeName("UIShopSpecialPopup");
    // Shows the same lobby a second time. It remembers having made the offer, so this time the way
    // is free for the review.
    lobby->Show();
    EXPECT_FALSE(Has("UIShopSpecialPopup"));
    EXPECT_TRUE(Has("UIReviewPopup"));
    // A new lobby offers it again.
    gm->PopTypeName("UIReviewPopup");
    gm->PopTypeName("UILobby");
    Frames(1);
    PushLobby();
    EXPECT_TRUE(Has("UIShopSpecialPopup"));
}

TEST_F(UILobbyTest, ReviewIsAskedOnlyPastTheConfiguredEpisodeOfAPlayerWhoHasNotAnswered) {
    linked.insert({"UIShopSpecialPopup", "UIReviewPopup"});
    struct Case {
        int mainIndex, after, rate, review;
        bool asked;
    };
    // The episode must be strictly past the limit: 6 against 5 asks, 5 against 5 does not, nor
    // does 3. An earlier answer (review 1) or a rate of 0 stops the question even at 6. The rates
    // are only 0 and 100, so no case depends on luck.
    for (const Case& c : {Case{6, 5, 100, 0, true}, Case{6, 5, 100, 1, false}, Case{5, 5, 100, 0, false},
                          Case{3, 5, 100, 0, false}, Case{6, 5, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "main " << c.mainIndex << " after " << c.after << " rate " << c.rate << " review " << c.review);
        // Removes what the previous case left open, or an old review popup would be taken for the
        // new lobby's.
        gm->PopTypeName("UIReviewPopup");
        gm->PopTypeName("UILobby");
        Frames(1);
        DataManager::Instance()->SetValueTable({{Constants::kIVALUE_SHOW_REVIEW_POPUP, c.after}, {Constants::kIVALUE_SHOW_REVIEW_RATE, c.rate}});
        Returning(c.mainIndex);
        User().Review = c.review;
        PushLobby();
        EXPECT_EQ(Has("UIReviewPopup"), c.asked);
        // The offer is linked here too, but main indexes 3, 5 and 6 do not bring it. A missing
        // review is thus due to the case's own values and not to the offer taking its place.
        EXPECT_FALSE(Has("UIShopSpecialPopup"));
    }
}

TEST_F(UILobbyTest, ButtonsOfScreensNotLinkedAreHiddenAndShownOnceTheyAre) {
    Returning(1);
    // With nothing linked, Play and the achievement button remain, as neither depends on this set.
    linked = {};
    UILobby* lobby = PushLobby();
    Node* n = lobby->GetNode();
    EXPECT_TRUE(Active(n, "Root/BtnPlay"));
    EXPECT_TRUE(Active(n, "Root/Menu/BtnAchievement"));
    for (const char* path : {"Root/Menu/BtnCaseFile", "Root/Menu/BtnInvestigation", "Root/Menu/BtnSideStory", "Root/Menu/BtnMail",
                             "Root/Menu/BtnNotice", "Root/Offerwall"})
        EXPECT_FALSE(Active(n, path)) << path;
    EXPECT_FALSE(Active(Topbar()->GetNode(), "Root/BtnShop"));
    EXPECT_FALSE(Active(Topbar()->GetNode(), "Root/BtnConfig"));
    // Calls the handler directly, as a hidden button cannot be tapped: the handler itself must
    // also refuse to push a screen that is not linked.
    lobby->OnBtnCaseFile();
    EXPECT_FALSE(Has("UICaseFile"));
    lobby->OnEscapeEvent();
    EXPECT_FALSE(Has("UIQuitPopup"));

    // The top bar goes too, so that its shop and config buttons are set up again from the new set.
    gm->PopTypeName("UITopbar");
    gm->PopTypeName("UILobby");
    Frames(1);
    // The last two entries are not screens but managers; they bring the two offerwall buttons.
    linked = {"UICaseFile", "UIInvestigationReport", "UISideStory", "UIMail", "UINotice", "UIShop", "UIConfig", "UIQuitPopup",
              "TapjoyManager", "IronSourceManager"};
    lobby = PushLobby();
    // The old node went with the popped lobby, so the pointer has to be fetched again.
    n = lobby->GetNode();
    for (const char* path : {"Root/Menu/BtnCaseFile", "Root/Menu/BtnInvestigation", "Root/Menu/BtnSideStory", "Root/Menu/BtnMail",
                             "Root/Menu/BtnNotice", "Root/Offerwall/BtnTapjoy", "Root/Offerwall/BtnIronSource"})
        EXPECT_TRUE(Active(n, path)) << path;
    EXPECT_TRUE(Active(Topbar()->GetNode(), "Root/BtnShop"));
    EXPECT_TRUE(Active(Topbar()->GetNode(), "Root/BtnConfig"));
    AudioDevice::ClearPlayLog();
    lobby->OnBtnCaseFile();
    EXPECT_TRUE(Has("UICaseFile"));
    lobby->OnBtnInvestigation();
    EXPECT_TRUE(Has("UIInvestigationReport"));
    // One sound for the case file and one for the investigation report, counted since the log was
    // cleared just before.
    EXPECT_EQ(Played("Sound/Effect/JOURNAL"), 2);
    lobby->OnBtnSideStory();
    EXPECT_TRUE(Has("UISideStory"));
    Topbar()->OnBtnShop();
    EXPECT_TRUE(Has("UIShop"));
    Topbar()->OnBtnConfig();
    EXPECT_TRUE(Has("UIConfig"));
    lobby->OnEscapeEvent();
    EXPECT_TRUE(Has("UIQuitPopup"));
}

TEST_F(UILobbyTest, BadgesShowUnopenedMailAndNewNotices) {
    Returning(1);
    UILobby* lobby = PushLobby();
    EXPECT_FALSE(Active(lobby->GetNode(), "Root/Menu/BtnMail/New"));
    MAIL_DATA opened, unopened;
    // A mail counts as opened once OPEN_DT is not zero; the second mail keeps its default and so
    // counts as unopened.
    opened.MAIL_ID = 1, opened.OPEN_DT = 5;
    unopened.MAIL_ID = 2;
    User().MAIL = {opened};
    gm->NotifyTypeName("UILobby", EnumValue("kNOTIFY", "NewMail", 6));
    EXPECT_FALSE(Active(lobby->GetNode(), "Root/Menu/BtnMail/New"));
    // One unopened mail among opened ones is enough to light the badge.
    User().MAIL = {opened, unopened};
    gm->NotifyTypeName("UILobby", EnumValue("kNOTIFY", "NewMail", 6));
    EXPECT_TRUE(Active(lobby->GetNode(), "Root/Menu/BtnMail/New"));

    // A notice valid now whose picture is not cached yet.
    NOTICE_DATA notice;
    notice.PLATFORM = "AOS";
    notice.IMAGE_PATH = "http://127.0.0.1:1/notice/one.png";
    // ServerData() gives read-only access, so the cast writes straight into the shared data. The
    // notice stays there until the list is replaced further down.
    const_cast<SERVER_DATA&>(DataManager::Instance()->ServerData()).NOTICE = {notice};
    // Makes sure the notice itself counts as new, so that a dark badge below can only be the
    // lobby's doing.
    ASSERT_TRUE(UINotice::IsNewNotice(DataManager::Instance()->ServerData().NOTICE, NetworkManager::Instance()->GetCurrentUTCTime()));
    lobby->UpdateNewNotice();
    EXPECT_TRUE(Active(lobby->GetNode(), "Root/Menu/BtnNotice/New"));
    lobby->OnBtnNotice();
    ASSERT_TRUE(gm->HasKey<UINotice>());
    // The list is emptied while the board is open. The badge can go out only if closing the board
    // makes the lobby look at the notices again.
    const_cast<SERVER_DATA&>(DataManager::Instance()->ServerData()).NOTICE = {};
    gm->Pop<UINotice>();
    EXPECT_FALSE(Active(lobby->GetNode(), "Root/Menu/BtnNotice/New")) << "refreshed when the board closes";
}

TEST_F(UILobbyTest, RemindersAreScheduledOnlyWhileTheGameIsInTheBackground) {
    Returning(1);
    PushLobby();
    // Counts the calls the recording host received under one method name since its list was last
    // cleared.
    auto count = [&](const char* method) {
        return std::count_if(host->calls.begin(), host->calls.end(), [&](const auto& c) { return c.method == method; });
    };
    gm->OnApplicationFocus(false);
    EXPECT_GT(count("RegistLocalPush"), 0);
    // Losing the focus must only schedule; cancelling waits until the player is back.
    EXPECT_EQ(count("UnregistLocalPush"), 0);
    gm->OnApplicationFocus(true);
    EXPECT_GT(count("UnregistLocalPush"), 0);
    // A popped lobby no longer listens.
    gm->PopTypeName("UILobby");
    Frames(1);
    // The calls recorded so far include earlier reminders, which would hide whether the popped
    // lobby still reacts.
    host->calls.clear();
    gm->OnApplicationFocus(false);
    EXPECT_EQ(count("RegistLocalPush"), 0);
}

TEST_F(UILobbyTest, CompletedEndingPopupsOfferTheSideStoryAndAnswerWithAToast) {
    Returning(1);
    PushLobby();
    // Fetched once and used for each message: the same popup object is filled anew and shown
    // again.
    UIBasePopup* popup = gm->GetObject<UIBasePopup>();
    for (auto [name, value, message] : {std::tuple{"CompleteHiddenEnding", 2, "외전 1 구매 가능"},
                                        {"CompleteHappyEnding", 3, "외전 2 구매 가능"},
                                        {"CompleteNormalEnding", 4, "외전 N 구매 가능"}}) {
        SCOPED_TRACE(name);
        gm->NotifyTypeName("UILobby", EnumValue("kNOTIFY", name, value));
        EXPECT_TRUE(popup->GetNode()->ActiveSelf());
        EXPECT_EQ(popup->MessageLabel()->GetText(), message);
        popup->OnBtnNo();
    }
    gm->NotifyTypeName("UILobby", EnumValue("kNOTIFY", "CompleteHappyEnding", 3));
    popup->OnBtnYes();
    bool toast = false;
    // Toasts may exist without being shown, so only one that is active along with all its parents
    // counts.
    for (UIToast* t : gm->GetUIRoot()->GetComponentsInChildren<UIToast>()) toast = toast || t->GetNode()->ActiveInHierarchy();
    EXPECT_TRUE(toast);
}

TEST_F(UILobbyTest, ShowAndHideUISwitchTheWidgetsAndOtherValuesAreIgnored) {
    Returning(1);
    UILobby* lobby = PushLobby();
    gm->NotifyTypeName("UILobby", EnumValue("kNOTIFY", "HideUI", 1));
    EXPECT_FALSE(Active(lobby->GetNode(), "Root"));
    // Sent while the widgets are hidden, so a value wrongly taken for ShowUI would be noticed at
    // once.
    gm->NotifyTypeName("UILobby", EnumValue("kNOTIFY", "Nothing", 9));
    EXPECT_FALSE(Active(lobby->GetNode(), "Root"));
    gm->NotifyTypeName("UILobby", EnumValue("kNOTIFY", "ShowUI", 0));
    EXPECT_TRUE(Active(lobby->GetNode(), "Root"));
    EXPECT_TRUE(lobby->GetNode()->ActiveSelf());
}

// Taps still coming from the story's end must not land on the lobby's buttons: for a moment
// after it shows, the lobby takes no touch.
TEST_F(UILobbyTest, AFreshlyShownLobbyIgnoresTouchesForAMoment) {
    Returning(1);
    UILobby* lobby = PushLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->IsGuarded());
    Node* play = lobby->GetNode()->Find("Root/BtnPlay");
    ASSERT_NE(play, nullptr);
    Vector3 at = play->WorldPosition();
    // The ray goes through the middle of the Play button and must meet the guard's collider first,
    // which is what keeps the tap from the button.
    EXPECT_EQ(BoxCollider::Raycast({at.x, at.y}), lobby->GetNode()->Find("Guard")->GetComponent<BoxCollider>());
    // Turns the guard time from seconds into frames at 60 a second; the two extra frames cover
    // rounding at the end.
    Frames(static_cast<int>(UILobby::kTOUCH_GUARD * 60) + 2);
    EXPECT_FALSE(lobby->IsGuarded());
    EXPECT_EQ(BoxCollider::Raycast({at.x, at.y}), play->GetComponent<BoxCollider>());
}
