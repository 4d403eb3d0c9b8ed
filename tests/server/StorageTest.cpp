#include "Storage.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace {
class StorageTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        m_Db = std::make_unique<TestDatabase>(GetParam(), m_Dir.Path());
        if (m_Db->Url().empty()) GTEST_SKIP() << "NIGHTMARK_TEST_PG is not set: PostgreSQL case skipped";
        std::string error;
        m_Storage = Storage::Open(m_Db->Url(), error, 2);
        ASSERT_TRUE(m_Storage) << error;
    }
    TempDir m_Dir;
    std::unique_ptr<TestDatabase> m_Db;
    std::unique_ptr<Storage> m_Storage;
};
}  // namespace

TEST_P(StorageTest, RefusedChangesAreNotWrittenAndMissingRecordsStayMissing) {
    EXPECT_TRUE(m_Storage->UpdateUser("u1", false, [](Json& doc) {
        EXPECT_TRUE(doc.is_null());
        return false;
    }));
    EXPECT_TRUE(m_Storage->LoadUser("u1")->is_null());
    ASSERT_TRUE(m_Storage->UpdateUser("u1", true, [](Json& doc) {
        doc = Json{{"NICK", "a"}};
        return true;
    }));
    ASSERT_TRUE(m_Storage->UpdateUser("u1", false, [](Json& doc) {
        doc["NICK"] = "changed but refused";
        return false;
    }));
    EXPECT_EQ((*m_Storage->LoadUser("u1"))["NICK"], "a");
}

TEST_P(StorageTest, RefreshTokensExpireAndExpiredOnesAreForgotten) {
    using Kind = Storage::RefreshUse::Kind;
    ASSERT_TRUE(m_Storage->StoreRefreshToken("h1", "u1", "f1", 1000, 0));
    EXPECT_EQ(m_Storage->RotateRefreshToken("h1", "n1", 9000, 1000, 0).kind, Kind::Unknown);
    ASSERT_TRUE(m_Storage->StoreRefreshToken("h0", "u1", "f0", 1500, 0));
    ASSERT_EQ(m_Storage->RotateRefreshToken("h0", "n0", 1500, 10, 0).kind, Kind::Valid);
    ASSERT_TRUE(m_Storage->StoreRefreshToken("h2", "u1", "f1", 5000, 2000));
    auto use = m_Storage->RotateRefreshToken("h2", "n2", 9000, 4999, 0);
    EXPECT_EQ(use.kind, Kind::Valid);
    EXPECT_EQ(use.uid, "u1");
    EXPECT_EQ(use.family, "f1");
    EXPECT_EQ(use.generation, 0);
    // The spent token that expired is gone now: presenting it is no longer a reuse.
    EXPECT_EQ(m_Storage->RotateRefreshToken("h0", "x", 9000, 2500, 0).kind, Kind::Unknown);
}

TEST_P(StorageTest, RevokingAnAccountRaisesItsGenerationAndEndsItsFamilies) {
    using Kind = Storage::RefreshUse::Kind;
    ASSERT_TRUE(m_Storage->StoreRefreshToken("a1", "u1", "fa", 9000, 0));
    ASSERT_TRUE(m_Storage->StoreRefreshToken("b1", "u1", "fb", 9000, 0));
    ASSERT_TRUE(m_Storage->StoreRefreshToken("c1", "u2", "fc", 9000, 0));
    EXPECT_EQ(m_Storage->TokenGeneration("u1"), 0);
    EXPECT_EQ(m_Storage->RevokeAccount("u1"), 1);
    EXPECT_EQ(m_Storage->RevokeAccount("u1"), 2);
    EXPECT_EQ(m_Storage->TokenGeneration("u1"), 2);
    EXPECT_EQ(m_Storage->TokenGeneration("u2"), 0);
    EXPECT_EQ(m_Storage->RotateRefreshToken("a1", "a2", 9000, 10, 5000).kind, Kind::Reused);
    EXPECT_EQ(m_Storage->RotateRefreshToken("b1", "b2", 9000, 10, 5000).kind, Kind::Reused);
    auto other = m_Storage->RotateRefreshToken("c1", "c2", 9000, 10, 5000);
    EXPECT_EQ(other.kind, Kind::Valid);
    // A new sign-in after the revocation carries the new generation.
    ASSERT_TRUE(m_Storage->StoreRefreshToken("d1", "u1", "fd", 9000, 20));
    auto fresh = m_Storage->RotateRefreshToken("d1", "d2", 9000, 30, 5000);
    EXPECT_EQ(fresh.kind, Kind::Valid);
    EXPECT_EQ(fresh.generation, 2);
}

// A second writer (the admin commands run as another process) changing the record while an
// update works on it: the update is worked out again, and neither change is lost.
TEST(SqliteStorage, AWriteFromAnotherConnectionIsNotOverwritten) {
    TempDir dir;
    std::string url = "sqlite:" + (dir.Path() / "shared.db").string(), error;
    auto server = Storage::Open(url, error);
    auto admin = Storage::Open(url, error);
    ASSERT_TRUE(server && admin) << error;
    ASSERT_TRUE(server->UpdateUser("u1", true, [](Json& doc) {
        doc = Json{{"MAIL", Json::object()}, {"NICK", ""}};
        return true;
    }));
    int calls = 0;
    ASSERT_TRUE(server->UpdateUser("u1", false, [&](Json& doc) {
        if (++calls == 1) {
            EXPECT_TRUE(admin->UpdateUser("u1", false, [](Json& other) {
                other["MAIL"]["7"] = Json{{"MAIL_ID", 7}};
                return true;
            }));
        }
        doc["NICK"] = "Mina";
        return true;
    }));
    EXPECT_EQ(calls, 2);
    Json stored = *server->LoadUser("u1");
    EXPECT_EQ(stored["NICK"], "Mina");
    EXPECT_TRUE(stored["MAIL"].contains("7"));
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });
