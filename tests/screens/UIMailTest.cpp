/*
 * Runs the mailbox, its slots and the mail popup against a real test server. Most tests sign in a
 * guest, send mails, call Reload with the number expected and open the mailbox; then they press
 * buttons and wait with Until, because answers arrive over later frames. Checks compare three
 * places that must agree: the user's mail list, the rows on screen and, through a last Reload, the
 * server. The remaining-time test needs no mail from the server and fills a slot and a popup
 * directly.
 */
#ifdef NM_HAVE_SERVER
#include "screens/MailScreenFixture.h"

#include "engine/Application.h"
#include "engine/Device.h"
#include "engine/ui/UISprite.h"
#include "screens/MailText.h"
#include "screens/UIMail.h"
#include "screens/UIMailAttachItem.h"
#include "screens/UIMailPopup.h"
#include "screens/UIMailSlot.h"

namespace {
class UIMailTest : public MailScreenFixture {
protected:
    // Returns once the content shows and no request is running, so callers can read the rows at
    // once. It uses EXPECT because ASSERT cannot be used in a function that returns a value;
    // callers therefore check for null themselves.
    UIMail* OpenMailbox() {
        GameManager::Instance()->Push<UIMail>(Constants::kPREFAB_UI_MAIL);
        UIMail* mail = GameManager::Instance()->GetObject<UIMail>();
        EXPECT_NE(mail, nullptr);
        if (mail) {
            EXPECT_TRUE(Until([&] { return mail->IsContentShown() && Idle(); }));
        }
        return mail;
    }
    UIMailPopup* Popup() const { return GameManager::Instance()->GetObject<UIMailPopup>(); }
    // Gives the first mail with this title, so titles within a test must differ. The pointer leads
    // into the live list and may dangle once the list changes, so look the mail up again after
    // each request.
    const MAIL_DATA* Find(const std::string& title) const {
        for (const MAIL_DATA& m : DataManager::Instance()->UserData().MAIL)
            if (m.TITLE == title) return &m;
        return nullptr;
    }
    // Null when no row shows the title. Rows may be rebuilt after a change, so look the row up
    // again instead of keeping it.
    UIMailSlot* SlotOf(UIMail* mail, const std::string& title) const {
        for (UIMailSlot* s : mail->Slots())
            if (s->GetData().TITLE == title) return s;
        return nullptr;
    }
    // Application owns the device; the returned pointer is for reading only and lasts as long as
    // that device stays set. Call this before the step that opens a link, or the link is not
    // recorded.
    RecordingDevice* Device() {
        auto* d = new RecordingDevice();
        Application::SetDevice(std::unique_ptr<RecordingDevice>(d));
        return d;
    }
};
}  // namespace

TEST_F(UIMailTest, ClaimAllAddsUpEachItemAndQueuesTheCurrencyToasts) {
    SignInGuest();
    // Three mails of 10 clovers each must come out as a single total of 30.
    for (int i = 0; i < 3; ++i) SendMail({"--title", "clover " + std::to_string(i), "--reward", "2000:10"});
    SendMail({"--title", "keys", "--reward", "1000:5"});
    SendMail({"--title", "letter only"});
    Reload(5);
    UIMail* mail = OpenMailbox();
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(mail->Slots().size(), 5u);
    // Named to run downwards: the first mail of the list is "005", the last "001".
    EXPECT_EQ(mail->Slots().front()->GetNode()->GetName(), "005");
    EXPECT_EQ(mail->Slots().back()->GetNode()->GetName(), "001");
    EXPECT_EQ(mail->CountLabel()->GetText(), "우편 5/100");
    EXPECT_FALSE(mail->IsEmptyShown());
    EXPECT_TRUE(mail->IsButtonUsable(true)) << "attachments to take";
    EXPECT_FALSE(mail->IsButtonUsable(false)) << "nothing read or claimed yet to delete";
    EXPECT_EQ(mail->Slots().front()->IconSprite()->spriteName, "letter_13");
    EXPECT_EQ(mail->Slots().front()->TitleLabel()->GetText(), "[000000]" + mail->Slots().front()->GetData().TITLE + "[-]");

    mail->OnBtnObtainAll();
    UIMailPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetState(), UIMailPopup::kSTATE::ObtainAttach);
    // Totals follow the order in which items first appear: 10 + 10 + 10 clovers, then 5 keys. The
    // plain letter adds nothing.
    EXPECT_EQ(popup->GetAttachTotals(), (std::vector<std::pair<int, int>>{{2000, 30}, {1000, 5}}));
    ASSERT_EQ(popup->AttachItems().size(), 2u);
    // A row of 143-unit cells centred on x = -40.
    EXPECT_FLOAT_EQ(popup->AttachItems()[0]->GetNode()->localPosition.x, -111.5f);
    // With two cells the centres lie half a cell to either side: -40 - 71.5 = -111.5 and -40 +
    // 71.5 = 31.5.
    EXPECT_FLOAT_EQ(popup->AttachItems()[1]->GetNode()->localPosition.x, 31.5f);
    EXPECT_EQ(popup->AttachItems()[0]->IconSprite()->spriteName, "ITEM_2000");
    EXPECT_EQ(popup->AttachItems()[0]->QtyLabel()->GetText(), "x30");
    EXPECT_EQ(popup->TitleLabel()->GetText(), "[000000]" + Bundle(610012) + "[-]");
    EXPECT_FALSE(popup->ExpireLabel()->GetNode()->ActiveSelf());
    EXPECT_EQ(popup->CancelLabel()->GetText(), TextManager::Instance()->GetLocalText(Constants::kTEXT_CANCEL));

    popup->OnBtnConfirm();
    // The popup closes only when the claim has been answered, so the item counts are read after
    // that.
    ASSERT_TRUE(Until([&] { return Popup() == nullptr; }));
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_CLOVER), 30);
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 5);
    std::vector<UIToast*> toasts = Toasts();
    ASSERT_EQ(toasts.size(), 2u);
    auto text = [](UIToast* t) { return t->m_LabelText->GetText(); };
    // The order in which Toasts() lists them is not relied on: the clover toast is found by its
    // text and the key toast is the other one.
    UIToast* clover = text(toasts[0]) == MailText::Format(Bundle(50001), {"30"}) ? toasts[0] : toasts[1];
    UIToast* key = clover == toasts[0] ? toasts[1] : toasts[0];
    EXPECT_EQ(text(clover), "클로버 30개를 받았어요.");
    EXPECT_EQ(text(key), "열쇠 5개를 받았어요.");
    // Both toasts already exist, but only the first shows its content; the second waits its turn
    // with its root hidden.
    EXPECT_TRUE(clover->m_Root->ActiveSelf());
    EXPECT_FALSE(key->m_Root->ActiveSelf());
    Frames(16);  // 0.267 s: the key's toast is due but waits for the clovers' to end
    EXPECT_FALSE(key->m_Root->ActiveSelf());
    // Together with the 16 frames before, this makes 136 frames or about 2.27 s, just past the end
    // of the first toast.
    Frames(60 * 2);  // past the first toast's 2.2 s
    EXPECT_TRUE(key->m_Root->ActiveSelf());
    EXPECT_FALSE(clover->GetNode()->ActiveSelf());

    // Every claimed mail is opened too, and claim-all has nothing left to offer.
    for (const MAIL_DATA& m : DataManager::Instance()->UserData().MAIL)
        if (!m.REWARD.empty()) {
            EXPECT_NE(m.OBTAIN_DT, 0) << m.TITLE;
            EXPECT_NE(m.OPEN_DT, 0) << m.TITLE;
        }
    // Claiming deletes nothing, so all five rows remain. The icons tell them apart: letter_11 for
    // the mail opened by the claim, letter_13 for the letter nobody has opened.
    ASSERT_EQ(mail->Slots().size(), 5u);
    EXPECT_EQ(SlotOf(mail, "keys")->IconSprite()->spriteName, "letter_11");
    EXPECT_EQ(SlotOf(mail, "letter only")->IconSprite()->spriteName, "letter_13");
    mail->OnBtnObtainAll();
    // With nothing left to claim the button opens no popup, not even an empty one.
    EXPECT_EQ(Popup(), nullptr);

    // The back key closes the mailbox and its slots go back to their pool.
    mail->OnEscapeEvent();
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIMail>());
    // All five slots must be back, or each opening of the mailbox would leave some behind.
    EXPECT_EQ(PoolManager::Instance()->IdleCount("UIMailSlot"), 5);
}

TEST_F(UIMailTest, ASlotShowsTheMessagesFirstLineTheTimeLeftAndWhatIsInside) {
    SignInGuest();
    // The clovers come as two separate rewards with the keys between them, so the row has to add
    // up 10 + 5 = 15 and still list clovers first.
    SendMail({"--title", "gift", "--message", "출석 보상이에요.\n내일도 만나요.", "--reward", "2000:10", "--reward", "1000:2",
              "--reward", "2000:5"});
    SendMail({"--title", "letter"});
    Reload(2);
    UIMail* mail = OpenMailbox();
    ASSERT_NE(mail, nullptr);
    UIMailSlot* gift = SlotOf(mail, "gift");
    UIMailSlot* letter = SlotOf(mail, "letter");
    ASSERT_TRUE(gift && letter);
    EXPECT_EQ(gift->MessageLabel()->GetText(), "출석 보상이에요.") << "the first line only";
    EXPECT_TRUE(gift->ExpireLabel()->GetNode()->ActiveSelf());
    // A few seconds of the seven days have already gone, and only whole days are shown, so six
    // remain.
    EXPECT_EQ(gift->ExpireLabel()->GetText(), "6일");
    using Cells = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(gift->ShownRewards(), (Cells{{2000, "x15"}, {1000, "x2"}})) << "totals per item, in order";
    EXPECT_FALSE(letter->MessageLabel()->GetNode()->ActiveSelf()) << "no message, no line";
    EXPECT_TRUE(letter->ShownRewards().empty());
    // A title or message longer than its line is cut at a whole character, with an ellipsis
    // (the title keeps its colour); beside attachments and without them.
    const MAIL_DATA original = gift->GetData();
    // A copy, because the slot is about to be given other data and the original is needed again
    // afterwards.
    MAIL_DATA longer = original;
    longer.TITLE = "일주일 개근 보상으로 클로버와 열쇠를 함께 드리는 아주 특별한 선물";
    longer.MESSAGE = "일주일 동안 빠짐없이 접속해 주셔서 정말 고마워요. 다음 주에도 선물이 기다려요.";
    // Attachments come first, since the second pass clears the rewards of the same copy and they
    // do not return.
    for (bool attachments : {true, false}) {
        if (!attachments) longer.REWARD.clear();
        gift->UpdateUI(longer);
        struct Case {
            UILabel* label;
            std::string full, open, close;
        };
        for (const Case& c : {Case{gift->TitleLabel(), longer.TITLE, "[000000]", "[-]"}, Case{gift->MessageLabel(), longer.MESSAGE, "", ""}}) {
            SCOPED_TRACE(c.full + (attachments ? " beside attachments" : ""));
            std::string shown = c.label->GetText();
            // A search with rfind from position 0 can match only at the very start, so this tests
            // for a prefix.
            ASSERT_EQ(shown.rfind(c.open, 0), 0u) << shown;
            ASSERT_GE(shown.size(), c.open.size() + 3 + c.close.size());
            // Takes off the colour tags on both sides, leaving the visible text with its ellipsis.
            shown = shown.substr(c.open.size(), shown.size() - c.open.size() - c.close.size());
            // The ellipsis is a single character but takes three bytes in UTF-8, hence the 3 here
            // and in the size check above.
            EXPECT_EQ(shown.substr(shown.size() - 3), "…");
            const std::string cut = shown.substr(0, shown.size() - 3);
            // What stands before the ellipsis must be the unchanged beginning of the full text.
            EXPECT_EQ(c.full.rfind(cut, 0), 0u) << shown;
            ASSERT_LT(cut.size(), c.full.size());
            // In UTF-8 every byte after a character's first has 10 as its top bits. If the first
            // byte left out looks like that, a character was split; a Hangul syllable, for
            // example, takes three bytes.
            EXPECT_NE(static_cast<unsigned char>(c.full[cut.size()]) & 0xC0, 0x80) << "not inside a character: " << shown;
            ASSERT_EQ(c.label->Lines().size(), 1u);
            // Adds up the bytes the label really lays out on its line. A smaller sum than the cut
            // text would mean the label had dropped some of it again.
            size_t printed = 0;
            for (const auto& seg : c.label->Lines()[0].segments) printed += seg.text.size();
            EXPECT_EQ(printed, shown.size()) << "the cut text fits whole";
        }
    }
    // Puts the real mail back, or the claim below would work on the altered copy.
    gift->UpdateUI(original);
    // Claimed: nothing is left inside.
    gift->OnBtnShow();
    ASSERT_TRUE(Until([&] { return Popup() != nullptr; }));
    Popup()->OnBtnConfirm();
    // The row is checked for null before it is read, as it may be missing for a moment while the
    // list changes.
    ASSERT_TRUE(Until([&] { return Idle() && SlotOf(mail, "gift") && SlotOf(mail, "gift")->GetData().OBTAIN_DT != 0; }));
    GameManager::Instance()->Pop<UIMailPopup>();
    // Asks the list to draw itself from the current user data, so the check below sees the claimed
    // state.
    mail->Notify(EnumValue(UIMail::kNOTIFY::Refresh));
    ASSERT_NE(SlotOf(mail, "gift"), nullptr);
    EXPECT_TRUE(SlotOf(mail, "gift")->ShownRewards().empty());
}

TEST_F(UIMailTest, ReadMailIsDeletedOnlyOnceItsAttachmentsAreClaimed) {
    SignInGuest();
    // The link is part of the mail and must open only when the attachments are claimed, not when
    // the mail is read.
    SendMail({"--title", "gift", "--message", "열쇠를 드려요", "--reward", "1000:3", "--url", "http://example.test/after"});
    Reload(1);
    RecordingDevice* device = Device();
    UIMail* mail = OpenMailbox();
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(mail->Slots().size(), 1u);
    mail->Slots()[0]->OnBtnShow();
    ASSERT_TRUE(Until([&] { return Popup() != nullptr; }));
    UIMailPopup* popup = Popup();
    EXPECT_EQ(popup->GetState(), UIMailPopup::kSTATE::Detail);
    // In the detail state the title label shows the mail's message, not its title.
    EXPECT_EQ(popup->TitleLabel()->GetText(), "[000000]열쇠를 드려요[-]");
    EXPECT_EQ(popup->ExpireLabel()->GetText(), "남은 기간 6일");  // seven days less the seconds since it was sent
    EXPECT_EQ(popup->CancelLabel()->GetText(), Bundle(610005));
    ASSERT_TRUE(popup->IsAttachShown());
    EXPECT_NE(Find("gift")->OPEN_DT, 0);  // opening stamped it
    EXPECT_EQ(mail->Slots()[0]->IconSprite()->spriteName, "letter_11");

    // Delete first: refused, nothing sent, nothing deleted.
    popup->OnBtnCancel();
    // An empty queue shows that the refusal was decided on the client, before any request was
    // made.
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    ASSERT_EQ(Toasts().size(), 1u);
    EXPECT_EQ(Toasts()[0]->m_LabelText->GetText(), Bundle(50007));
    // The refusal leaves the same popup open, so the player can go on to claim.
    EXPECT_EQ(Popup(), popup);
    ASSERT_NE(Find("gift"), nullptr);

    // Claiming keeps the popup, hides the row, turns the left button into delete and opens the link.
    popup->OnBtnConfirm();
    // Looks the mail up afresh on each try, because the answer may replace the list.
    ASSERT_TRUE(Until([&] { return Idle() && Find("gift")->OBTAIN_DT != 0; }));
    EXPECT_EQ(Popup(), popup);
    EXPECT_FALSE(popup->IsAttachShown());
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 3);
    EXPECT_EQ(device->m_ListOfURL, std::vector<std::string>{"http://example.test/after"});
    popup->OnBtnConfirm();  // nothing left to claim: confirm just closes
    EXPECT_EQ(Popup(), nullptr);
    // Still 3 keys: the second press must not pay out again.
    EXPECT_EQ(DataManager::Instance()->GetItemCount(Constants::kITEM_KEY), 3);

    // Opened again, the claimed mail can be deleted.
    mail->Slots()[0]->OnBtnShow();
    ASSERT_TRUE(Until([&] { return Popup() != nullptr; }));
    EXPECT_FALSE(Popup()->IsAttachShown());
    // The same button that was refused before now deletes, because OBTAIN_DT is set.
    Popup()->OnBtnCancel();
    ASSERT_TRUE(Until([&] { return Popup() == nullptr; }));
    EXPECT_TRUE(DataManager::Instance()->UserData().MAIL.empty());
    EXPECT_TRUE(mail->Slots().empty());
    EXPECT_TRUE(mail->IsEmptyShown());
    // An empty mailbox offers neither button.
    EXPECT_FALSE(mail->IsButtonUsable(true));
    EXPECT_FALSE(mail->IsButtonUsable(false));
    EXPECT_EQ(mail->CountLabel()->GetText(), "우편 0/100");
}

// Uses one mail for each mix of opened and claimed. Only the read letter and the claimed gift are
// finished; a mail with attachments is not finished by reading alone.
TEST_F(UIMailTest, RemoveAllKeepsUnopenedLettersAndUnclaimedAttachments) {
    SignInGuest();
    SendMail({"--title", "unopened letter"});
    SendMail({"--title", "unclaimed gift", "--reward", "2000:1"});
    SendMail({"--title", "opened but unclaimed", "--reward", "2000:1"});
    SendMail({"--title", "read letter"});
    SendMail({"--title", "claimed gift", "--reward", "1000:1"});
    Reload(5);
    bool done = false;
    // Sends the requests directly to prepare the states without going through the screens. `done`
    // is captured by reference and must be reset and waited for each time, or a later wait would
    // end on the earlier answer.
    NetworkManager::Instance()->ReqOpenMail(*Find("read letter"), [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));
    done = false;
    NetworkManager::Instance()->ReqOpenMail(*Find("opened but unclaimed"), [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));
    done = false;
    // Takes the item totals along with the mails, so the pair given here has to match the reward
    // the mail was sent with.
    NetworkManager::Instance()->ReqObtainMail({*Find("claimed gift")}, {{1000, 1}}, [&] { done = true; });
    ASSERT_TRUE(Until([&] { return done; }));

    UIMail* mail = OpenMailbox();
    ASSERT_NE(mail, nullptr);
    mail->OnBtnRemoveAll();
    // Five mails less the two finished ones leaves three.
    ASSERT_TRUE(Until([] { return DataManager::Instance()->UserData().MAIL.size() == 3; }));
    std::vector<std::string> left;
    for (UIMailSlot* s : mail->Slots()) left.push_back(s->GetData().TITLE);
    // The rows left keep the order in which the mails were sent.
    EXPECT_EQ(left, (std::vector<std::string>{"unopened letter", "unclaimed gift", "opened but unclaimed"}));
    // Nothing finished is left: a second press sends nothing.
    mail->OnBtnRemoveAll();
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    // The server holds the same mailbox.
    Reload(3);
}

TEST_F(UIMailTest, AnExpiredMailTouchedIsDeletedWithAToastAndNoPopup) {
    SignInGuest();
    SendMail({"--title", "old news"});
    // An in-app mail, the type without an end, so it outlasts the change of the keeping time
    // below.
    SendMail({"--title", "fresh", "--type", "1"});
    Reload(2);
    UIMail* mail = OpenMailbox();
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(mail->Slots().size(), 2u);
    // The keeping time is cut to nothing while the list shows: the default-type mail has run out.
    DataManager::Instance()->SetValueTable({{Constants::kIVALUE_MAIL_EXPIRE_DAYS, 0}, {Constants::kIVALUE_MAIL_MAX_COUNT, 100}});
    Frames(1);
    SlotOf(mail, "old news")->OnBtnShow();
    // Waits for the deletion and for the network to fall quiet, so a popup opened late would still
    // be caught by the next check.
    ASSERT_TRUE(Until([&] { return Find("old news") == nullptr && Idle(); }));
    EXPECT_EQ(Popup(), nullptr);
    ASSERT_EQ(Toasts().size(), 1u);
    EXPECT_EQ(Toasts()[0]->m_LabelText->GetText(), Bundle(51033));
    // The row has to go with the mail, without the mailbox being opened again.
    ASSERT_EQ(mail->Slots().size(), 1u);
    EXPECT_EQ(mail->Slots()[0]->GetData().TITLE, "fresh");
    // An in-app mail never runs out and shows no remaining time.
    EXPECT_FALSE(mail->Slots()[0]->ExpireLabel()->GetNode()->ActiveSelf());
    Reload(1);
}

TEST_F(UIMailTest, OpeningTheMailboxClearsExpiredMailBeforeShowingIt) {
    SignInGuest();
    // One minute ago in milliseconds, so the mail has already run out when it reaches the client.
    int64_t past = NetworkManager::Instance()->GetCurrentUTCTime() - 60000;
    SendMail({"--title", "gone", "--type", "2", "--end", std::to_string(past)});
    SendMail({"--title", "kept"});
    Reload(2);
    // Pushed by hand instead of through OpenMailbox, which waits for the content and would miss
    // the moment before it is shown.
    GameManager::Instance()->Push<UIMail>(Constants::kPREFAB_UI_MAIL);
    UIMail* mail = GameManager::Instance()->GetObject<UIMail>();
    ASSERT_NE(mail, nullptr);
    // Until the server has cleared it, the expired mail is never shown; the way back is.
    EXPECT_FALSE(mail->IsContentShown());
    EXPECT_TRUE(mail->GetNode()->Find("Header/BtnClose")->ActiveInHierarchy());
    ASSERT_TRUE(Until([&] { return mail->IsContentShown() && Idle(); }));
    ASSERT_EQ(mail->Slots().size(), 1u);
    EXPECT_EQ(mail->Slots()[0]->GetData().TITLE, "kept");
    // Reloading finds one mail, so the expired one was deleted on the server and not merely
    // hidden.
    Reload(1);
}

// Remaining-time texts of a slot and of the popup, from the mail's end time.
TEST_F(UIMailTest, RemainingTimeReadsInWholeDaysHoursOrMinutes) {
    // Supplies a server time by hand, so the test needs neither a sign-in nor a sent mail.
    DataManager::Instance()->SetServerData(R"({"DT": 1767225600000, "PLATFORM_DATA": {"AOS": {"VERSION": []}}})");
    GameManager::Instance()->ClearTick();
    PoolManager::Instance()->Create<UIMailSlot>(Constants::kPREFAB_UI_MAIL_SLOT, 1);
    UIMailSlot* slot = PoolManager::Instance()->Pop<UIMailSlot>();
    ASSERT_NE(slot, nullptr);
    const int64_t now = NetworkManager::Instance()->GetCurrentUTCTime();
    struct Case {
        double seconds;
        std::string text;
    };
    // The largest unit that fits is shown, rounded down: 3700 s reads 1 hour, 7200 + 3599 s still
    // 2 hours, and 59 s 0 minutes. A time already past also reads 0 minutes, never a negative
    // number.
    for (const Case& c : std::vector<Case>{{90, "1분"}, {3700, "1시간"}, {86400, "1일"}, {59, "0분"}, {7200 + 3599, "2시간"}, {-30, "0분"}}) {
        MAIL_DATA m;
        m.TYPE = kMAIL_TYPE::Expire;
        // The extra half second keeps a limit such as exactly 86400 s from slipping to 23 hours if
        // the clock moves on before the label is made. A past time needs no such margin.
        m.EDDT = now + static_cast<int64_t>(c.seconds * 1000) + (c.seconds > 0 ? 500 : 0);
        slot->UpdateUI(m);
        EXPECT_TRUE(slot->ExpireLabel()->GetNode()->ActiveSelf());
        EXPECT_EQ(slot->ExpireLabel()->GetText(), c.text) << c.seconds;
    }
    MAIL_DATA inApp;
    inApp.TYPE = kMAIL_TYPE::InApp;
    slot->UpdateUI(inApp);
    EXPECT_FALSE(slot->ExpireLabel()->GetNode()->ActiveSelf());

    MAIL_DATA m;
    m.TYPE = kMAIL_TYPE::Expire;
    // 3,700,500 ms are 3700.5 s, one whole hour once rounded down.
    m.EDDT = now + 3700500;
    // The mail is captured by value, so the callback does not depend on when Push runs it.
    GameManager::Instance()->Push<UIMailPopup>([m](UIMailPopup* p) { p->UpdateUI(UIMailPopup::kSTATE::Detail, {m}); },
                                               Constants::kPREFAB_UI_MAIL_POPUP);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->ExpireLabel()->GetText(), "남은 기간 1시간");
    EXPECT_FALSE(Popup()->IsAttachShown());  // no reward: no row, confirm only closes
    Popup()->OnBtnConfirm();
    EXPECT_EQ(Popup(), nullptr);
}
#endif
