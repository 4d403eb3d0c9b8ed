/*
 * Checks the general helpers of UtilManager and ExtensionManager: time windows and conversions,
 * chance rolls, path and URL strings, layout and screen positions, support mail, vibration and
 * content tables. Times go in as epoch milliseconds, while differences come out in seconds. Tests
 * that depend on the time zone hold a ScopedTimeZone for their duration, and the device and the
 * package loader are replaced where a helper would reach outside the process.
 */
#include "core/ExtensionManager.h"
#include "core/GameManager.h"
#include "core/UtilManager.h"
#include "engine/Device.h"
#include "support/GameFixture.h"

#include <cstdlib>
#include <ctime>

namespace {
// Sets TZ for one test and restores UTC afterwards.
struct ScopedTimeZone {
    explicit ScopedTimeZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

class UtilManagerTest : public GameFixture {};
constexpr int64_t kT = 1767225600000LL;  // 2026-01-01 00:00:00 UTC
}  // namespace

TEST_F(UtilManagerTest, TimeWindowsAreInclusiveWithOpenZeroBounds) {
    auto* u = UtilManager::Instance();
    // A bound of 0 is open, and both ends belong to the window: a check at exactly kT + 1000 is
    // inside an end of kT + 1000, while kT + 1001 is outside.
    struct Case {
        int64_t st, check, ed;
        bool inside;
    } cases[] = {
        {0, kT, 0, true},           {0, 0, 0, true},
        {kT, kT, kT + 1000, true},  {kT, kT + 1000, kT + 1000, true},
        {kT + 1, kT, 0, false},     {0, kT + 1001, kT + 1000, false},
        {kT, 0, kT + 5, true},      // an unset check time is inside
    };
    for (const auto& c : cases) EXPECT_EQ(u->IsValidTime(c.st, c.check, c.ed), c.inside) << c.st << " " << c.check << " " << c.ed;
}

TEST_F(UtilManagerTest, DifferencesAndRemainingTimes) {
    // Across the start of daylight-saving time the true difference counts, not the wall clock's.
    ScopedTimeZone tz("America/New_York");
    const int64_t beforeChange = 1772928000000LL;  // 2026-03-08 00:00 UTC, 19:00 EST the day before
    // From 19:00 to 08:00 the wall clock shows 13 hours, because one hour is skipped in between;
    // 12 hours, or 43200 seconds, really pass.
    EXPECT_DOUBLE_EQ(UtilManager::Instance()->GetDifferentSec(beforeChange + 12 * 3600000LL, beforeChange), 12 * 3600);
    auto* u = UtilManager::Instance();
    EXPECT_DOUBLE_EQ(u->GetDifferentSec(kT + 90000, kT), 90);
    EXPECT_DOUBLE_EQ(u->GetDifferentSec(0, kT), 0);
    EXPECT_DOUBLE_EQ(u->GetDifferentSec(kT, 0), 0);
    // The second time minus the first in seconds, plus the third argument: 60 + 30 = 90, and on
    // the next line -120 + 60 = -60, so a passed deadline comes out negative and is not cut off at
    // 0.
    EXPECT_DOUBLE_EQ(u->GetRemainTime(kT, kT + 60000, 30), 90);
    EXPECT_DOUBLE_EQ(u->GetRemainTime(kT + 120000, kT, 60), -60);
}

TEST_F(UtilManagerTest, LocalAndUtcConversionsFollowTheTimeZone) {
    // In this notation the sign is reversed: KST-9 is nine hours ahead of UTC.
    ScopedTimeZone tz("KST-9");
    DateTime local = UtilManager::Instance()->ParseToLocalTime(kT);
    EXPECT_EQ(local.hour, 9);
    EXPECT_EQ(local.day, 1);
    DateTime utc = ExtensionManager::ParseToLocalTime(kT);  // UTC despite the name
    EXPECT_EQ(utc.hour, 0);
    // Back to an epoch on the local wall clock: the offset from UTC is kept.
    EXPECT_EQ(ExtensionManager::ParseToEpoch(utc), kT + 9 * 3600 * 1000LL);
    // The UTC value and the local value of one moment give the same number, since both end up on
    // the 09:00 local clock.
    EXPECT_EQ(ExtensionManager::ParseToEpoch(local), kT + 9 * 3600 * 1000LL);
    // A mail made at kT that expires after 7 days, counted the same way.
    int64_t end = ExtensionManager::ParseToEpoch(ExtensionManager::ParseToLocalTime(kT).AddDays(7));
    EXPECT_EQ(end, kT + (7 * 24 + 9) * 3600 * 1000LL);
}

TEST_F(UtilManagerTest, CheckRateBounds) {
    auto* u = UtilManager::Instance();
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(u->CheckRate(0));
        EXPECT_FALSE(u->CheckRate(-5));
        EXPECT_TRUE(u->CheckRate(100));
        hits += u->CheckRate(50);
    }
    // Around 100 hits are expected; with independent rolls the standard deviation is about 7, so
    // landing outside these limits by chance is very unlikely.
    EXPECT_GT(hits, 60);
    EXPECT_LT(hits, 140);
}

TEST_F(UtilManagerTest, SlashHelpers) {
    struct Case {
        const char* in;
        const char* appended;
        const char* last;
    } cases[] = {
        {"a/", "a/", ""}, {"a", "a/", "a"}, {"", "", ""}, {"Sound/Voice/v001.ogg", "Sound/Voice/v001.ogg/", "v001.ogg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionManager::AppendLastSlash(c.in), c.appended);
        EXPECT_EQ(ExtensionManager::LastOfSlashString(c.in), c.last);
    }
}

TEST_F(UtilManagerTest, EscapeURL) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b", "a%20b"}, {"a+b", "a%2Bb"}, {"문의", "%EB%AC%B8%EC%9D%98"}, {"x=1&y=2", "x%3D1%26y%3D2"}, {"A-z_0.9", "A-z_0.9"},
    };
    for (const auto& c : cases) EXPECT_EQ(UtilManager::EscapeURL(c.in), c.out) << c.in;
}

TEST_F(UtilManagerTest, GuidIsBase64Of16BytesWithoutSlashes) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string g = UtilManager::Instance()->GetNewGuid();
        EXPECT_EQ(g.find('/'), std::string::npos);
        ASSERT_GE(g.size(), 2u);
        EXPECT_EQ(g.substr(g.size() - 2), "==");
        // Sixteen bytes make 24 Base64 characters including the two padding signs; taking slashes
        // out can shorten the text, hence an upper limit.
        EXPECT_LE(g.size(), 24u);
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(UtilManagerTest, CellPositionsAndAnimationStates) {
    EXPECT_FLOAT_EQ(UtilManager::GetFirstObjectPositionX(100, 3), -100);
    // Cells are centred around 0: four cells 50 apart start at 50 * 3 / 2 = 75 and go down from
    // there, while x starts on the negative side, at -100 for three cells 100 apart.
    EXPECT_FLOAT_EQ(UtilManager::GetFirstObjectPositionY(50, 4), 75);
    EXPECT_FLOAT_EQ(UtilManager::GetFirstObjectPositionX(100, 1), 0);
    Node* n = Node::Create("anim");
    auto* anim = n->AddComponent<Animation>();
    anim->states = {{"In", 1}, {"Out", 2}};
    auto* u = UtilManager::Instance();
    ASSERT_NE(u->GetAnimationState(anim, 1), nullptr);
    EXPECT_EQ(u->GetAnimationState(anim, 1)->name, "In");
    EXPECT_EQ(u->GetAnimationState(anim, 2)->name, "Out");
    EXPECT_EQ(u->GetAnimationState(anim, 0), nullptr);
    EXPECT_EQ(u->GetAnimationState(anim, 3), nullptr);
}

TEST_F(UtilManagerTest, InputPositionToUICoordinates) {
    Engine::Get().SetScreenSize({1080, 2340});
    GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    Vector2 centre = UtilManager::Instance()->InputPosToUIPos({540, 1170});
    EXPECT_NEAR(centre.x, 0, 1e-3);
    EXPECT_NEAR(centre.y, 0, 1e-3);
    Vector2 corner = UtilManager::Instance()->InputPosToUIPos({1080, 2340});
    EXPECT_NEAR(corner.x, 360, 1e-3);
    // The width sets the scale, 1080 / 720 = 1.5, so the visible height is 2340 / 1.5 = 1560 units
    // and its half is 780, which is 640 * 1.21875.
    EXPECT_NEAR(corner.y, 640 * 1.21875, 1e-3);
    // The camera maps the same point the same way.
    Vector2 world = Engine::Get().ScreenToWorld({1080, 2340});
    EXPECT_NEAR(world.y, corner.y, 1e-3);
}

TEST_F(UtilManagerTest, SupportMailAndVibration) {
    // Application takes ownership; the raw pointer stays usable until the device is replaced at
    // the end of the test.
    auto* device = new RecordingDevice();
    Application::SetDevice(std::unique_ptr<Device>(device));
    auto* u = UtilManager::Instance();
    u->SendToMail("help@nightmark.example", "문의 제목", "본문", "uid-1", "Guest", 3);
    ASSERT_EQ(device->m_ListOfURL.size(), 1u);
    const std::string& url = device->m_ListOfURL[0];
    EXPECT_EQ(url.rfind("mailto:help@nightmark.example?subject=%EB%AC%B8", 0), 0u);
    std::string body = url.substr(url.find("&body=") + 6);
    // Escaping works byte by byte, so the escaped form of a part can be looked for inside the
    // escaped whole.
    EXPECT_NE(body.find(UtilManager::EscapeURL(std::string(37, '=') + "\nID : uid-1\n")), std::string::npos);
    EXPECT_NE(body.find(UtilManager::EscapeURL("BUNDLE VERSION : 3\n")), std::string::npos);
    EXPECT_NE(body.find(UtilManager::EscapeURL("LOGIN : Guest\n" + std::string(37, '=') + "\n본문")), std::string::npos);
    EXPECT_EQ(body.substr(body.size() - 9), "%EB%AC%B8");  // no line feed after the body

    u->Vibrator(0);
    u->Vibrator(100);
    u->SetActiveVibrate(false);
    u->Vibrator(100);
    // One of three calls gets through: a length of 0 and a call while vibration is off do not
    // reach the device.
    EXPECT_EQ(device->m_nVibrations, 1);
    Application::SetDevice(std::make_unique<RecordingDevice>());
}

namespace {
struct ROW_DATA {
    int INDEX = 0;
    int VALUE = 0;
    NM_RECORD(ROW_DATA, INDEX, VALUE)
};
}  // namespace

TEST_F(UtilManagerTest, ContentTableFromLoadedPackage) {
    auto* u = UtilManager::Instance();
    EXPECT_TRUE(u->ParseToBundleData<ROW_DATA>(kBUNDLE::Scripts, "Scripts/VALUE", ".json").empty());  // nothing loaded
    UtilManager::SetBundleTextLoader([](kBUNDLE b, const std::string& path) -> std::optional<std::string> {
        if (b == kBUNDLE::Scripts && path == "Scripts/VALUE.json") return R"([{"INDEX":100,"VALUE":8},{"INDEX":"51002","VALUE":"30"}])";
        return std::nullopt;
    });
    // The second row writes its numbers as strings and still fills the int members.
    auto rows = u->ParseToBundleData<ROW_DATA>(kBUNDLE::Scripts, "Scripts/VALUE", ".json");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].INDEX, 51002);
    EXPECT_EQ(rows[1].VALUE, 30);
    UtilManager::SetBundleTextLoader(nullptr);
}
