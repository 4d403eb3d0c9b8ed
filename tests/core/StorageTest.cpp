/*
 * Checks what is stored on the device: records and single values written through PreferenceManager
 * into a preferences file, the file handling underneath, and the Base64 and MD5 helpers. The
 * storage tests open a file in the test's own data folder, change it or put something unusable in
 * its place, and open it again, since reopening makes the values come from disk. Where log output
 * matters, a sink that fills a local list is swapped in and the old one put back at the end.
 */
#include "core/EncryptManager.h"
#include "core/PreferenceManager.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "platform/ServerAccountService.h"
#include "support/GameFixture.h"

#include <sys/stat.h>

namespace {
// Sample record whose member defaults are what Load returns when nothing usable is stored; its
// type name is the key in the store.
struct SETTINGS_DATA {
    bool MUSIC = true;
    int LOGIN_TYPE = 0;
    std::string NAME;
    NM_RECORD(SETTINGS_DATA, MUSIC, LOGIN_TYPE, NAME)
};
NM_ENUM(kKEY, LastNotice, Counter)

class StorageTest : public GameFixture {
protected:
    std::string PrefsFile() { return m_sDataDir + "/prefs.json"; }
};
}  // namespace

TEST_F(StorageTest, RecordsRoundTripUnderTheirTypeNameAndSurviveReopen) {
    Preferences::Open(PrefsFile());
    auto* pm = PreferenceManager::Instance();
    EXPECT_FALSE(pm->HasKey<SETTINGS_DATA>());
    SETTINGS_DATA s;
    s.MUSIC = false;
    s.NAME = "탐정";
    pm->Save(s);
    // Replaces the plain save above, as both go under the same type name; the load after reopening
    // therefore has to use Base64 too.
    pm->Save(s, EncryptManager::kTYPE::Base64);
    pm->SaveInt(kKEY::Counter, 7);
    Preferences::Open(PrefsFile());
    EXPECT_TRUE(pm->HasKey<SETTINGS_DATA>());
    EXPECT_EQ(pm->Load<SETTINGS_DATA>(EncryptManager::kTYPE::Base64), s);
    EXPECT_EQ(pm->LoadInt(kKEY::Counter, 0), 7);
    EXPECT_EQ(pm->LoadString(kKEY::LastNotice, "none"), "none");
    EXPECT_TRUE(Preferences::HasKey("SETTINGS_DATA"));
}

TEST_F(StorageTest, AbsentEmptyOrDamagedStoreGivesDefaults) {
    std::vector<std::string> logged;
    auto old = Log::SetSink([&](Log::Level, const std::string& line) { logged.push_back(line); });
    struct Case {
        const char* name;
        const char* fileContent;  // null: no file
    } cases[] = {{"absent", nullptr}, {"garbage", "\x01\x02{{{"}, {"truncated", "{\"SETTINGS_DATA\": \"{\\\"MUS"}, {"not an object", "[1,2]"}};
    for (const auto& c : cases) {
        FileUtil::Remove(PrefsFile());
        if (c.fileContent) FileUtil::WriteAtomic(PrefsFile(), c.fileContent);
        Preferences::Open(PrefsFile());
        SETTINGS_DATA s = PreferenceManager::Instance()->Load<SETTINGS_DATA>();
        EXPECT_EQ(s, SETTINGS_DATA{}) << c.name;
    }
    Log::SetSink(old);
    // Three of the four cases count: an absent file is not reported as damaged.
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const std::string& l) { return l.find("damaged") != std::string::npos; }), 3);
    // A damaged store is replaced by the next write, not appended to.
    PreferenceManager::Instance()->Save(SETTINGS_DATA{false, 2, "x"});
    Preferences::Open(PrefsFile());
    EXPECT_EQ(PreferenceManager::Instance()->Load<SETTINGS_DATA>().LOGIN_TYPE, 2);
}

// A FIFO or a folder where preferences.json or account.json should be: a plain open of a FIFO
// waits for a writer for ever, before the first frame. Each reads as empty (logged), and the
// next write puts a regular file in its place.
TEST_F(StorageTest, NonRegularDeviceFilesReadAsEmptyWithoutBlocking) {
    std::vector<std::string> logged;
    auto old = Log::SetSink([&](Log::Level, const std::string& line) { logged.push_back(line); });
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "folder");
        // mkfifo fails on a path that exists, so whatever the previous pass left is removed first.
        FileUtil::Remove(PrefsFile());
        if (fifo) ASSERT_EQ(::mkfifo(PrefsFile().c_str(), 0600), 0);
        else ASSERT_TRUE(FileUtil::MakeDirs(PrefsFile()));
        EXPECT_FALSE(FileUtil::ReadText(PrefsFile()));
        Preferences::Open(PrefsFile());
        EXPECT_FALSE(Preferences::HasKey("SETTINGS_DATA"));
        EXPECT_EQ(PreferenceManager::Instance()->Load<SETTINGS_DATA>(), SETTINGS_DATA{});
    }
    // Exactly two lines name the file over both passes, although each pass reads it more than
    // once.
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [&](const std::string& l) { return l.find(PrefsFile()) != std::string::npos; }), 2);
    // The loop left a folder behind; a FIFO takes its place so that the write below has to replace
    // it.
    FileUtil::Remove(PrefsFile());
    ASSERT_EQ(::mkfifo(PrefsFile().c_str(), 0600), 0);
    Preferences::Open(PrefsFile());
    Preferences::SetInt("k", 3);
    Preferences::Open(PrefsFile());
    EXPECT_EQ(Preferences::GetInt("k"), 3);

    std::string account = m_sDataDir + "/account.json";
    ASSERT_EQ(::mkfifo(account.c_str(), 0600), 0);
    ServerAccountService::Options o;
    o.baseUrl = "http://127.0.0.1:1";
    o.accountFile = account;
    // The account file is a FIFO here, so this has to return with no user rather than wait for a
    // writer.
    EXPECT_FALSE(ServerAccountService(o).CurrentUserId());
    Log::SetSink(old);
}

TEST_F(StorageTest, WritesLeaveNoTemporaryFiles) {
    Preferences::Open(PrefsFile());
    for (int i = 0; i < 5; ++i) Preferences::SetInt("k" + std::to_string(i), i);
    for (const auto& e : std::filesystem::directory_iterator(m_sDataDir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_TRUE(std::filesystem::exists(PrefsFile()));
}

TEST(EncryptManagerTest, Base64AndMD5) {
    auto* e = EncryptManager::Instance();
    // These lengths cover all three padding cases: "a" becomes YQ==, "ab" becomes YWI= and "abc"
    // becomes YWJj.
    for (std::string text : {"", "a", "ab", "abc", "밤의 흔적", "{\"BGM_SOUND\":true}"}) EXPECT_EQ(e->DecryptBase64(e->EncryptBase64(text)), text);
    EXPECT_EQ(e->EncryptBase64("abc"), "YWJj");
    // Bad input gives an empty string, the same result as decoding an empty one, so callers cannot
    // tell the two apart.
    EXPECT_EQ(e->DecryptBase64("not base64!"), "");
    EXPECT_EQ(e->EncryptMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(e->EncryptMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The hex digits are compared without regard to case.
    EXPECT_TRUE(e->IsVerifyMD5("abc", "900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_FALSE(e->IsVerifyMD5("abd", "900150983cd24fb0d6963f7d28e17f72"));
}
