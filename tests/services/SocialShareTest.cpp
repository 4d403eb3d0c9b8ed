/*
 * Follows a picture through sharing: it is written as a PNG into the data folder, handed to the
 * host or to the compose dialog, and deleted once the result is known. Sign-in comes before
 * posting, so the tests vary the token and the sign-in outcome and then check the callback's value
 * and the files left behind. The last two tests cover the sign-in dialog and the local host's
 * share dialog on their own.
 */
#include "core/GameManager.h"
#include "engine/FileUtil.h"
#include "engine/Node.h"
#include "engine/render/Texture.h"
#include "services/AndroidManager.h"
#include "services/UISocialDialog.h"
#include "services/ZpFacebook.h"
#include "services/ZpTwitter.h"
#include "support/PlatformFixture.h"

namespace {
using R = ZpFacebook::kPOST_RESULT;

class SocialShareTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        ZpTwitter::DestroyInstance();
        // The tagged node is created before GameManager is given the tag, so that the dialogs
        // opened by the tests have a root to hang from.
        Node::Create("UI Root")->SetTag("UIRoot");
        GameManager::Instance()->SetUIRootTag(kTAG::UIRoot);
        AndroidManager::Instance()->Initialization();
        picture = Texture::Solid(64, 32, 0xff3b2ae9, "share");
    }
    void TearDown() override {
        ZpTwitter::DestroyInstance();
        PlatformFixture::TearDown();
    }
    // Counts PNG files directly in the data folder, without subfolders. Zero means that no
    // temporary picture was left behind.
    int PngFiles() {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_sDataDir))
            if (e.path().extension() == ".png") ++n;
        return n;
    }
    std::shared_ptr<Texture> picture;
};
}  // namespace

TEST_F(SocialShareTest, FacebookWithATokenSignsInAtOnceAndTheShareAnswerCleansUp) {
    facebook->token = "fb-token";
    std::string got;
    ZpFacebook::Instance()->Authenticate([&](const std::string& t) { got = t; });
    EXPECT_EQ(got, "fb-token");
    EXPECT_FALSE(GameManager::Instance()->HasKey<UISocialDialog>());

    // The file must exist from the host call until the answer, because the host gets a path and
    // not the pixels. The path is copied out first, since PendingImagePath is empty after the
    // answer.
    std::optional<R> result;
    ZpFacebook::Instance()->Post("unused", "unused", picture, [&](R r) { result = r; });
    ASSERT_FALSE(host->calls.empty());
    EXPECT_EQ(host->calls.back().method, "ShareWithFacebook");
    std::string path = std::get<std::string>(host->calls.back().args[0]);
    EXPECT_TRUE(FileUtil::Exists(path));
    host->Answer("ZpFacebook", "OnPostResult", "Cancel");
    EXPECT_EQ(result, R::Cancel);
    EXPECT_FALSE(FileUtil::Exists(path));
    EXPECT_TRUE(ZpFacebook::Instance()->PendingImagePath().empty());
}

TEST_F(SocialShareTest, FacebookPostThatFailsAtSignInLeavesNoPicture) {
    std::optional<R> result;
    ZpFacebook::Instance()->Post("", "", picture, [&](R r) { result = r; });  // no token to give: cancelled
    EXPECT_EQ(result, R::Error);
    EXPECT_EQ(PngFiles(), 0);
    // Success differs from the stored Error, so a callback that was still attached would show up
    // in the next check.
    host->Answer("ZpFacebook", "OnPostResult", "Success");  // a stray answer calls nothing
    EXPECT_EQ(result, R::Error);
}

// The token is empty here, so one authentication has to succeed before the compose dialog opens;
// all of it happens inside the Tweet call.
TEST_F(SocialShareTest, TwitterWithoutSessionSignsInThenComposes) {
    std::optional<bool> sent;
    ZpTwitter::Instance()->Tweet(picture, "달빛 우체국", {"Nightmark"}, [&](bool s) { sent = s; });
    EXPECT_EQ(twitter->authenticateCalls, 1);
    UISocialDialog* dialog = GameManager::Instance()->GetObject<UISocialDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(PngFiles(), 1);  // the picture waits for the dialog
    dialog->OnBtnOk();
    EXPECT_EQ(sent, true);
    EXPECT_EQ(PngFiles(), 0);
}

TEST_F(SocialShareTest, CancellingTheComposeDialogReportsFalseAndDeletesThePicture) {
    // With a token present the sign-in is skipped, which the zero authenticate calls confirm.
    twitter->token = "tw";
    std::optional<bool> sent;
    ZpTwitter::Instance()->Tweet(picture, "msg", {}, [&](bool s) { sent = s; });
    EXPECT_EQ(twitter->authenticateCalls, 0);
    GameManager::Instance()->GetObject<UISocialDialog>()->OnEscapeEvent();
    EXPECT_EQ(sent, false);
    EXPECT_EQ(PngFiles(), 0);
    // The second half makes the sign-in itself fail. The token is emptied to force that step, and
    // the result is reset so the earlier false cannot satisfy the check.
    twitter->succeed = false;
    twitter->token.clear();
    sent.reset();
    ZpTwitter::Instance()->Tweet(picture, "msg", {}, [&](bool s) { sent = s; });
    EXPECT_EQ(sent, false);  // the sign-in failed
    EXPECT_EQ(PngFiles(), 0);
}

TEST_F(SocialShareTest, SignInDialogAnswersTheNameOrNothing) {
    UISocialDialog* dialog = UISocialDialog::Open();
    ASSERT_NE(dialog, nullptr);
    // The outer optional tells whether the callback ran at all, the inner one whether it brought a
    // name. An empty field must give a callback without a name.
    std::optional<std::optional<std::string>> answer;
    dialog->ShowSignIn("Facebook", [&](std::optional<std::string> name) { answer = name; });
    dialog->OnBtnOk();  // nothing typed: no sign-in
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
}

#include "platform/LocalHostActivity.h"

TEST_F(SocialShareTest, StandInHostShowsTheShareDialogAndAnswersCancel) {
    LocalHostActivity stand({m_sDataDir + "/reminders.json", {}});
    std::string shown;
    // The answer function is kept so that the test decides when the user responds; no message may
    // be sent before that.
    std::function<void(bool)> pending;
    stand.ShareDialog = [&](const std::string& path, std::function<void(bool)> answer) {
        shown = path;
        pending = std::move(answer);
    };
    std::vector<std::string> answers;
    stand.SetReceiver([&](const std::string& object, const std::string& method, const std::string& message) {
        answers.push_back(object + "." + method + ":" + message);
    });
    std::string path = m_sDataDir + "/picture.png";
    FileUtil::WriteAtomic(path, "png");
    ASSERT_TRUE(stand.Call("ShareWithFacebook", {HostValue(path)}));
    // Frames are run before checking, so the dialog need not open inside the call itself.
    Frames(2);
    EXPECT_EQ(shown, path);
    ASSERT_TRUE(pending);
    // A declined dialog becomes the message "Cancel" to ZpFacebook.OnPostResult, the same one the
    // sharing test above feeds in by hand.
    pending(false);
    EXPECT_EQ(answers, std::vector<std::string>{"ZpFacebook.OnPostResult:Cancel"});
}
