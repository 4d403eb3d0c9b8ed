/*
 * Drives AchievementManager against a scripted game service that counts sign-ins, loads, reports
 * and list openings. Tests choose whether the game login is set and whether the platform accepts a
 * sign-in, pass parallel lists of keys and ids to Initialization, then look at what reached the
 * service. The manager is a singleton, so it is destroyed before and after each test to keep state
 * from carrying over.
 */
#include "engine/Log.h"
#include "services/AchievementManager.h"
#include "support/PlatformFixture.h"

namespace {
class AchievementManagerTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        AchievementManager::DestroyInstance();
        // Keys and ids are filled in the same pass, so equal positions belong to the same
        // achievement; the manager pairs them that way. The id carries the enum value, which is
        // not the position: index 1 holds "aos-2".
        for (const auto& m : EnumInfoOf<kACHIEVEMENT>().members) {
            keys.push_back(m.name);
            ids.push_back("aos-" + std::to_string(m.value));
            google->achievements.push_back({"aos-" + std::to_string(m.value), 0, false});
        }
        google->achievements[1].completed = true;  // WrongChoice_1 done on an earlier run
        google->achievements[1].percentCompleted = 100;
    }
    void TearDown() override {
        AchievementManager::DestroyInstance();
        PlatformFixture::TearDown();
    }
    AchievementManager* am() { return AchievementManager::Instance(); }
    // Answers the reports still waiting, all with the same result. The list is moved out first, so
    // a callback that sends another report cannot change the vector being walked; clear() then
    // puts the moved-from list into a known state.
    void AnswerReports(bool ok) {
        auto pending = std::move(google->pendingReports);
        google->pendingReports.clear();
        for (auto& p : pending) p(ok);
    }
    std::vector<std::string> keys, ids;
};
}  // namespace

TEST_F(AchievementManagerTest, WrongParametersAreLoggedAndLoadNothing) {
    std::vector<std::string> errors;
    auto old = Log::SetSink([&](Log::Level level, const std::string& line) {
        if (level == Log::Level::Error) errors.push_back(line);
    });
    am()->SetLogin(true);
    google->authenticated = true;
    auto shortIds = ids;
    shortIds.pop_back();  // a table of 26 rows
    am()->Initialization(keys, shortIds);
    am()->Initialization({}, ids);
    // The sink writes to a local vector, so the old one must be back before the test returns.
    Log::SetSink(old);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("[ AchievementManager::Initialization ] not same params length"), std::string::npos);
    EXPECT_NE(errors[1].find("[ AchievementManager::Initialization ] params is null"), std::string::npos);
    EXPECT_EQ(google->loads, 0);
    EXPECT_FALSE(am()->IsInitialized());
}

TEST_F(AchievementManagerTest, LoadPairsIdsWithKeysByPosition) {
    am()->SetLogin(true);
    // The platform is willing but not yet signed in, so the sign-in counted below must come from
    // Initialization itself.
    google->authenticateResult = true;
    am()->Initialization(keys, ids);
    EXPECT_EQ(google->authenticateCalls, 1) << "signs in to the platform first";
    EXPECT_EQ(google->loads, 1);
    ASSERT_TRUE(am()->IsInitialized());
    const BasedAchieveData* d = am()->GetAchievementData(kACHIEVEMENT::WrongChoice_1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ACHIEVEMENT_ID, "aos-2");
    // Setup marked this entry complete on the service, so the flag shows that loaded state reaches
    // the right key.
    EXPECT_TRUE(d->COMPLETE);
    EXPECT_EQ(am()->GetAchievementData(kACHIEVEMENT::TheKeyToOpeningTheTruth_5)->ACHIEVEMENT_ID, "aos-27");
}

TEST_F(AchievementManagerTest, ReportsOncePerRunAndOnlyIncompleteAchievements) {
    am()->SetLogin(true);
    google->authenticated = true;
    am()->Initialization(keys, ids);
    am()->ReportProgress(kACHIEVEMENT::RightChoice_1);
    // No answer has arrived yet, so what stops this second report is the manager's own mark and
    // not the service's reply.
    am()->ReportProgress(kACHIEVEMENT::RightChoice_1);  // before the answer
    ASSERT_EQ(google->reports.size(), 1u);
    EXPECT_EQ(google->reports[0], (std::pair<std::string, double>{"aos-4", 100}));
    AnswerReports(false);  // a failed report still counts for this run
    EXPECT_TRUE(am()->GetAchievementData(kACHIEVEMENT::RightChoice_1)->COMPLETE);
    EXPECT_EQ(am()->GetAchievementData(kACHIEVEMENT::RightChoice_1)->PROGRESS, 100);
    am()->ReportProgress(kACHIEVEMENT::RightChoice_1);
    am()->ReportProgress(kACHIEVEMENT::WrongChoice_1);  // already complete on the platform
    // Four calls made one report: two repeats were stopped by the mark set in this run, and
    // WrongChoice_1 by the completion loaded from the service.
    EXPECT_EQ(google->reports.size(), 1u);
}

TEST_F(AchievementManagerTest, NothingIsReportedUntilTheListSignsInToThePlatform) {
    // A guest: the title does not set the login, so nothing is loaded or reported.
    am()->Initialization(keys, ids);
    EXPECT_EQ(google->loads, 0);
    EXPECT_EQ(google->defined, ids) << "the game's achievements are made known to the service";
    am()->ReportProgress(kACHIEVEMENT::WhoIsTheKiller);
    EXPECT_TRUE(google->reports.empty());
    EXPECT_EQ(google->authenticateCalls, 0);

    // Opening the list signs in, loads the paired achievements and turns reporting on.
    am()->ShowAchievementUI();
    // No second Initialization was needed: the manager kept the keys and ids from the guest's call
    // and loads with them now.
    EXPECT_EQ(google->authenticateCalls, 1);
    EXPECT_EQ(google->loads, 1);
    EXPECT_EQ(google->shows, 1);
    EXPECT_TRUE(am()->IsLogin());
    am()->ReportProgress(kACHIEVEMENT::WhoIsTheKiller);
    ASSERT_EQ(google->reports.size(), 1u);
    EXPECT_EQ(google->reports[0].first, "aos-7");
}

TEST_F(AchievementManagerTest, RefusedPlatformSignInReportsNothingAndIsNotRetriedForever) {
    am()->SetLogin(true);
    google->authenticated = true;
    am()->Initialization(keys, ids);
    // The achievements were loaded while signed in and the platform session is dropped only
    // afterwards, so the refused sign-in is the one thing that can hold back the report.
    google->authenticated = false;
    google->authenticateResult = false;
    am()->ReportProgress(kACHIEVEMENT::CorrectResult);
    EXPECT_EQ(google->authenticateCalls, 1);
    EXPECT_TRUE(google->reports.empty());
    am()->ShowAchievementUI();
    EXPECT_EQ(google->shows, 0);

    // Signed in again: the report goes through after the platform sign-in.
    google->authenticateResult = true;
    // This works only because a refused sign-in leaves the achievement unmarked. A report that was
    // sent and then failed does mark it, as the once-per-run test shows.
    am()->ReportProgress(kACHIEVEMENT::CorrectResult);
    ASSERT_EQ(google->reports.size(), 1u);
    EXPECT_EQ(google->reports[0].first, "aos-16");
}
