#ifdef NM_HAVE_SERVER
#include "platform/PlatformServices.h"
#include "services/AchievementManager.h"
#include "support/GameServerFixture.h"

#include <cstdlib>

namespace {
// Achievements over the stand-in game service and a real server, across two runs.
class AchievementServerTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        setenv("NIGHTMARK_GOOGLE_USER", "gina", 1);
        for (const auto& m : EnumInfoOf<kACHIEVEMENT>().members) {
            keys.push_back(m.name);
            ids.push_back("aos-" + m.name);
        }
    }
    void TearDown() override {
        unsetenv("NIGHTMARK_GOOGLE_USER");
        // The manager goes while the platform services still exist; those are reset last.
        AchievementManager::DestroyInstance();
        GameServerFixture::TearDown();
        PlatformServices::Reset();
    }
    // A run of the client: stand-ins, a signed-in account, the manager set up as the title does.
    void Run(bool firstRun) {
        AchievementManager::DestroyInstance();
        PlatformServices::InstallStandIns({baseUrl, {}, {}, {}, {}, {}});
        bool signedIn = false;
        auto* account = PlatformServices::Account();
        auto done = [&](const AsyncResult& r) { signedIn = r.IsSuccess(); };
        // Only the first run presents a credential. Later runs refresh the account that the first
        // one left behind, so Run(true) must come first.
        if (firstRun) account->SignInWithCredential(AccountService::GoogleCredential("gina"), done);
        else account->Refresh(done);
        ASSERT_TRUE(PumpUntil([&] { return signedIn; }));
        PlatformServices::Google()->Configure({.requestIdToken = true});
        // The login has to be set before Initialization, which loads nothing for a guest.
        AchievementManager::Instance()->SetLogin(true);
        AchievementManager::Instance()->Initialization(keys, ids);
        ASSERT_TRUE(PumpUntil([] { return AchievementManager::Instance()->IsInitialized(); }));
    }
    std::vector<std::string> keys, ids;
};
}  // namespace

TEST_F(AchievementServerTest, ReportedAchievementIsCompleteOnTheNextRun) {
    Run(true);
    AchievementManager* am = AchievementManager::Instance();
    ASSERT_NE(am->GetAchievementData(kACHIEVEMENT::WrongChoice_1), nullptr) << "incomplete achievements have a state too";
    EXPECT_FALSE(am->GetAchievementData(kACHIEVEMENT::WrongChoice_1)->COMPLETE);
    am->ReportProgress(kACHIEVEMENT::WrongChoice_1);
    ASSERT_TRUE(PumpUntil([&] { return am->GetAchievementData(kACHIEVEMENT::WrongChoice_1)->COMPLETE; }));

    Run(false);
    // Run destroyed the earlier instance, so the old pointer must not be used any more.
    am = AchievementManager::Instance();
    EXPECT_TRUE(am->GetAchievementData(kACHIEVEMENT::WrongChoice_1)->COMPLETE);
    // An achievement that was not reported stays incomplete, so completion is kept per achievement
    // and not for the whole list.
    EXPECT_FALSE(am->GetAchievementData(kACHIEVEMENT::RightChoice_1)->COMPLETE);
    EXPECT_EQ(am->GetAchievementData(kACHIEVEMENT::WrongChoice_1)->ACHIEVEMENT_ID, "aos-WrongChoice_1");
}
#endif
