#ifdef NM_HAVE_SERVER
// An operator sends mail with the admin command; at the next start the player opens the mailbox
// from the lobby, claims everything, and the top bar's counts rise with the server's record.
#include "core/UIEntryPopup.h"
#include "e2e/ClientFixture.h"

namespace {
class MailEndToEndTest : public ClientFixture {
protected:
    static int Count(const std::string& labelPath) {
        const std::string text = Text(labelPath);
        return text.empty() ? -1 : std::stoi(text);
    }
};
}  // namespace

TEST_F(MailEndToEndTest, MailSentByTheAdminCommandIsClaimedAndTheTopBarCountsRise) {
    FirstStartAsGuest();
    // A new player is taken into the prologue; leaving it asks first and comes back to the lobby.
    ASSERT_TRUE(Until([] { return ScriptManager::Instance()->IsPlay() && !GameManager::Instance()->IsActive<UIEntryPopup>(); }, 30));
    Play("tap UIScriptOption/Root/BtnExit\nuntil-top UIBasePopup 5\ntap UIBasePopup/Root/YesNo/BtnYes\nuntil-top UILobby 15\n");
    ASSERT_TRUE(Idle());
    const int clovers = Count("UITopbar/Root/Clover/Label");
    const int keys = Count("UITopbar/Root/Key/Label");
    ASSERT_GE(clovers, 0);
    ASSERT_GE(keys, 0);

    // The mail arrives with the record at the next start; the lobby's badge shows it unopened.
    Admin({"send-mail", "--to", FirebaseManager::Instance()->GetUUID(), "--title", "운영팀 선물", "--reward", "2000:30", "--reward",
           "1000:5"});
    StopClient();
    StartClient();
    ASSERT_TRUE(Until([] { return TopName() == "UILobby"; }, 60)) << "top " << TopName();
    Frames(35);  // the lobby takes no touch in its first half second
    ASSERT_EQ(DataManager::Instance()->UserData().MAIL.size(), 1u);
    EXPECT_TRUE(Visible("UILobby/Root/Menu/BtnMail/New"));
    Play("tap UILobby/Root/Menu/BtnMail\nuntil-top UIMail 10\n");
    ASSERT_TRUE(Until([] { return Visible("UIMail/Root/ScrollView/Grid/001"); }, 10));
    ASSERT_TRUE(Idle());  // the mailbox's clearing of expired mail holds touches until it is answered
    Frames(30);
    Shot("e2e-mailbox");

    // Claim all shows the totals first; confirming claims them.
    Play("tap UIMail/Root/BtnObtainAll\nuntil-top UIMailPopup 10\nframes 10\n");
    Shot("e2e-mail-claim-all");
    Play("tap UIMailPopup/Root/BtnConfirm\nframes 2\n");
    ASSERT_TRUE(Until([&] { return Count("UITopbar/Root/Clover/Label") == clovers + 30 && Count("UITopbar/Root/Key/Label") == keys + 5; }, 20))
        << "top bar " << Text("UITopbar/Root/Clover/Label") << " / " << Text("UITopbar/Root/Key/Label");
    ASSERT_TRUE(Idle());
    EXPECT_NE(DataManager::Instance()->UserData().MAIL.at(0).OBTAIN_DT, 0);

    Json record = ServerRecord();
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["ITEM"][std::to_string(Constants::kITEM_CLOVER)], clovers + 30);
    EXPECT_EQ(record["ITEM"][std::to_string(Constants::kITEM_KEY)], keys + 5);
    ASSERT_EQ(record["MAIL"].size(), 1u);
    EXPECT_NE(record["MAIL"].begin().value()["OBTAIN_DT"], 0);
}
#endif

#ifdef NM_HAVE_SERVER
// Mail dated ahead (an operator's "from tomorrow") is not shown and never cleared; mail past its
// end is cleared when the mailbox opens; the mail of today is shown and claimed.
TEST_F(MailEndToEndTest, MailDatedAheadStaysHiddenAndKeptWhileEndedMailIsCleared) {
    const std::string uid = NewAccountLeftAtTheStart();
    auto send = [&](std::vector<std::string> args) {
        std::string id;
        std::vector<std::string> all{"send-mail", "--to", uid};
        all.insert(all.end(), args.begin(), args.end());
        Admin(all, &id);
        return std::to_string(std::stoll(id));
    };
    const std::string tomorrow = send({"--title", "내일 선물", "--start", "now+1d", "--reward", "2000:30"});
    const std::string ended = send({"--title", "지난 선물", "--type", "1", "--start", "now-2d", "--end", "now-1d"});
    const std::string today = send({"--title", "오늘 선물", "--reward", "1000:1"});
    StartClient();
    ASSERT_TRUE(Until([] { return TopName() == "UILobby"; }, 60)) << "top " << TopName();
    ASSERT_EQ(DataManager::Instance()->UserData().MAIL.size(), 3u);
    EXPECT_TRUE(Visible("UILobby/Root/Menu/BtnMail/New"));
    const int clovers = ServerRecord()["ITEM"].value(std::to_string(Constants::kITEM_CLOVER), 0);

    TapPath("UILobby/Root/Menu/BtnMail");
    Play("until-top UIMail 10\n");
    ASSERT_TRUE(Until([] { return Visible("UIMail/Root/ScrollView/Grid/001"); }, 10));
    ASSERT_TRUE(Idle());
    Frames(10);
    EXPECT_FALSE(Visible("UIMail/Root/ScrollView/Grid/002")) << "only today's mail is shown";
    Json box = ServerRecord()["MAIL"];
    EXPECT_TRUE(box.contains(tomorrow)) << box.dump();
    EXPECT_TRUE(box.contains(today));
    EXPECT_FALSE(box.contains(ended));

    // Claiming everything takes today's only; the mail of tomorrow stays unopened and unclaimed.
    Play("tap UIMail/Root/BtnObtainAll\nuntil-top UIMailPopup 10\nframes 10\ntap UIMailPopup/Root/BtnConfirm\nframes 2\n");
    ASSERT_TRUE(Until([] { return TopName() == "UIMail"; }, 10)) << "top " << TopName();
    ASSERT_TRUE(Idle());
    Play("tap UIMail/Root/BtnRemoveAll\nframes 5\n");
    ASSERT_TRUE(Idle());
    Play("key back\nuntil-top UILobby 10\n");
    EXPECT_FALSE(Visible("UILobby/Root/Menu/BtnMail/New")) << "a mail not yet started is not new mail";
    box = ServerRecord()["MAIL"];
    ASSERT_TRUE(box.contains(tomorrow)) << box.dump();
    EXPECT_EQ(box[tomorrow]["OPEN_DT"], 0);
    EXPECT_EQ(box[tomorrow]["OBTAIN_DT"], 0);
    EXPECT_FALSE(box.contains(today)) << "claimed and removed";
    EXPECT_EQ(ServerRecord()["ITEM"].value(std::to_string(Constants::kITEM_CLOVER), 0), clovers);
}
#endif
