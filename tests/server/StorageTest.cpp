#include "SqlStorage.h"
#include "SqliteConnection.h"
#include "Storage.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <random>
#include <thread>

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

// Many accounts changing at once share transactions: each keeps its own record and ledger
// numbers, and an identifier spent by one is refused to all the others without taking their
// writes (or its own record change) with it.
TEST_P(StorageTest, ConcurrentChangesEachKeepTheirRecordLedgerAndOnceUsedIdentifiers) {
    std::string error;
    auto storage = Storage::Open(m_Db->Url(), error, 8);
    ASSERT_TRUE(storage) << error;
    constexpr int kACCOUNTS = 12, kCHANGES = 15;
    std::atomic<int> sharedWins{0}, sharedRefusals{0}, failures{0};
    std::vector<char> won(kACCOUNTS, false);
    std::vector<std::thread> threads;
    for (int a = 0; a < kACCOUNTS; ++a) {
        threads.emplace_back([&, a] {
            const std::string uid = "acct" + std::to_string(a);
            for (int i = 1; i <= kCHANGES; ++i) {
                ReplayKey replayed;
                auto r = storage->ChangeUser(uid, true, [&](Json& doc, Storage::UserWrite& write) {
                    if (!doc.is_object()) doc = Json{{"N", 0}, {"ITEM", {{"2000", 0}}}};
                    doc["N"] = doc["N"].get<int>() + 1;
                    int64_t balance = doc["ITEM"]["2000"].get<int64_t>() + i;
                    doc["ITEM"]["2000"] = balance;
                    write.ledger.push_back(LedgerEntry{2000, i, balance, "mail", std::to_string(i)});
                    // Some changes with identifiers, some with ledger rows alone: groups mix both.
                    if (i % 3 == 0) write.once.push_back(ReplayKey{"transaction", uid + "-" + std::to_string(i)});
                    if (i == 5) write.once.push_back(ReplayKey{"transaction", "shared"});
                    write.time = i;
                    return true;
                }, &replayed);
                if (r == Storage::WriteResult::Written && i == 5) {
                    ++sharedWins;
                    won[a] = true;
                }
                else if (r == Storage::WriteResult::Replayed && replayed.id == "shared") ++sharedRefusals;
                else if (r != Storage::WriteResult::Written) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(sharedWins, 1);
    EXPECT_EQ(sharedRefusals, kACCOUNTS - 1);
    for (int a = 0; a < kACCOUNTS; ++a) {
        const std::string uid = "acct" + std::to_string(a);
        Json doc = *storage->LoadUser(uid);
        auto ledger = *storage->Ledger(uid);
        EXPECT_TRUE(*storage->WasUsed(ReplayKey{"transaction", uid + "-3"})) << uid;
        const int written = won[a] ? kCHANGES : kCHANGES - 1;
        EXPECT_EQ(doc["N"], written) << uid;
        ASSERT_EQ(ledger.size(), static_cast<size_t>(written)) << uid;
        int64_t sum = 0;
        for (size_t k = 0; k < ledger.size(); ++k) {
            EXPECT_EQ(ledger[k].seq, static_cast<int64_t>(k + 1)) << uid;
            sum += ledger[k].entry.delta;
            EXPECT_EQ(ledger[k].entry.balance, sum) << uid;
        }
        EXPECT_EQ(doc["ITEM"]["2000"], sum) << uid;
    }
}

// A change refused on the record as this storage last saw it is checked against the stored
// version: another process's write in between is seen, and the change worked out on it.
TEST_P(StorageTest, ARefusalOnAStaleRecordIsWorkedOutAgainOnTheStoredOne) {
    std::string error;
    auto other = Storage::Open(m_Db->Url(), error, 1);
    ASSERT_TRUE(other) << error;
    auto setDt = [](Storage& s, int dt) {
        return s.UpdateUser("u1", true, [dt](Json& doc) {
            doc = Json{{"DT", dt}};
            return true;
        });
    };
    ASSERT_TRUE(setDt(*m_Storage, 1));
    ASSERT_TRUE(setDt(*other, 2));  // a sign-in on the other process
    int seen = 0;
    ASSERT_TRUE(m_Storage->UpdateUser("u1", false, [&](Json& doc) {
        seen = doc["DT"];
        if (seen != 2) return false;
        doc["NICK"] = "after";
        return true;
    }));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ((*other->LoadUser("u1"))["NICK"], "after");
    // And a stale copy that would accept is caught by the write's version check.
    ASSERT_TRUE(setDt(*other, 3));
    std::vector<int> runs;
    ASSERT_TRUE(m_Storage->UpdateUser("u1", false, [&](Json& doc) {
        runs.push_back(doc["DT"]);
        doc["NICK"] = "again";
        return true;
    }));
    EXPECT_EQ(runs, (std::vector<int>{2, 3}));
    EXPECT_EQ(*other->LoadUser("u1"), (Json{{"DT", 3}, {"NICK", "again"}}));
}

// A change with ledger rows whose version check fails leaves no rows behind: the change worked
// out again on the stored record writes its rows once, numbered on from the stored count.
TEST_P(StorageTest, ALedgerChangeOnAStaleRecordWritesItsRowsOnce) {
    std::string error;
    auto other = Storage::Open(m_Db->Url(), error, 1);
    ASSERT_TRUE(other) << error;
    auto spend = [](Storage& s, int64_t delta, int& runs) {
        return s.ChangeUser("u1", true, [&, delta](Json& doc, Storage::UserWrite& write) {
            ++runs;
            if (!doc.is_object()) doc = Json{{"ITEM", {{"1000", 100}}}};
            const int64_t balance = doc["ITEM"]["1000"].get<int64_t>() + delta;
            doc["ITEM"]["1000"] = balance;
            write.ledger.push_back(LedgerEntry{1000, delta, balance, "rename", std::to_string(runs)});
            write.time = 1;
            return true;
        });
    };
    int runs = 0, otherRuns = 0;
    ASSERT_EQ(spend(*m_Storage, -1, runs), Storage::WriteResult::Written);
    ASSERT_EQ(spend(*other, -10, otherRuns), Storage::WriteResult::Written);  // m_Storage's copy is stale now
    ASSERT_EQ(spend(*m_Storage, -1, runs), Storage::WriteResult::Written);
    EXPECT_EQ(runs, 3);  // the stale attempt and its second try
    auto ledger = *m_Storage->Ledger("u1");
    ASSERT_EQ(ledger.size(), 3u);
    std::vector<int64_t> balances;
    for (const auto& row : ledger) balances.push_back(row.entry.balance);
    EXPECT_EQ(balances, (std::vector<int64_t>{99, 89, 88}));
    EXPECT_EQ((*m_Storage->LoadUser("u1"))["ITEM"]["1000"], 88);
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

// The log is copied back beside the work, not by the committing writer; under writes and reads
// that never pause it must still start over, or it grows without end.
TEST(SqliteLog, StaysBoundedUnderSteadyWritesAndReads) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "log.db";
    std::string error;
    auto storage = Storage::Open("sqlite:" + file.string(), error, 1);
    ASSERT_TRUE(storage) << error;
    const std::string filler(10000, 'x');
    constexpr uintmax_t kBOUND = 48u << 20;
    std::atomic<uintmax_t> written{0}, largest{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            const std::string uid = "writer" + std::to_string(t);
            for (int i = 0; !stop; ++i) {
                ASSERT_TRUE(storage->UpdateUser(uid, true, [&](Json& doc) {
                    doc = Json{{"N", i}, {"FILL", filler}};
                    return true;
                }));
                written += filler.size();
            }
        });
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            while (!stop) EXPECT_TRUE(storage->LoadUser("writer" + std::to_string(t)));
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (written < 3 * kBOUND && std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        uintmax_t size = std::filesystem::file_size(file.string() + "-wal", ec);
        if (!ec) largest = std::max<uintmax_t>(largest, size);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_GE(written, 3 * kBOUND) << "too few writes in the time to tell";
    EXPECT_LT(largest, kBOUND);
    Json doc = *storage->LoadUser("writer0");
    EXPECT_EQ(doc["FILL"], filler);
}

// Statements are prepared once per session; when the database ends the sessions (a restart, an
// operator), the storage reconnects and prepares them again rather than failing for ever.
TEST(PostgresSessions, WritesGoOnAfterTheDatabaseEndsTheSessions) {
    TempDir dir;
    TestDatabase db(Backend::Postgres, dir.Path());
    if (db.Url().empty()) GTEST_SKIP() << "NIGHTMARK_TEST_PG is not set: PostgreSQL case skipped";
    const std::string name = "nm_sessions_" + std::to_string(std::random_device{}());
    std::string error;
    auto storage = Storage::Open(db.Url() + "&application_name=" + name, error, 2);
    ASSERT_TRUE(storage) << error;
    auto bump = [&] {
        return storage->UpdateUser("u", true, [](Json& doc) {
            if (!doc.is_object()) doc = Json{{"N", 0}};
            doc["N"] = doc["N"].get<int>() + 1;
            return true;
        });
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(bump());
    PGconn* admin = PQconnectdb(std::getenv("NIGHTMARK_TEST_PG"));
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK);
    PGresult* r = PQexec(admin, ("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + name + "'").c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_GE(PQntuples(r), 1);
    PQclear(r);
    PQfinish(admin);
    // Each connection learns of its end from the first statement it sends; after that, all is well.
    int failed = 0;
    for (int i = 0; i < 4; ++i) failed += !bump();
    EXPECT_LE(failed, 2);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bump());
    auto doc = storage->LoadUser("u");
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["N"], 3 + 4 - failed + 5);
}

namespace {
// SQLite whose next COMMIT lands but reports a failure, as when the connection is lost after
// the database committed and before its answer arrived.
class LostCommitConnection : public SqlConnection {
public:
    LostCommitConnection(std::unique_ptr<SqlConnection> inner, std::atomic<int>& lose) : m_Inner(std::move(inner)), m_Lose(lose) {}
    bool Script(std::string_view sql) override { return m_Inner->Script(sql); }
    bool Exec(std::string_view sql, const std::vector<std::string>& params, std::vector<Row>* rows) override {
        return m_Inner->Exec(sql, params, rows);
    }
    bool Begin() override { return m_Inner->Begin(); }
    bool Commit() override { return m_Inner->Commit() && m_Lose.fetch_sub(1) <= 0; }
    void Rollback() override { m_Inner->Rollback(); }
    std::string_view LockSuffix() const override { return m_Inner->LockSuffix(); }

private:
    std::unique_ptr<SqlConnection> m_Inner;
    std::atomic<int>& m_Lose;
};
}  // namespace

TEST(LostCommit, AWriteThatLandedIsNeitherRefusedNorAppliedTwice) {
    TempDir dir;
    const std::string path = (dir.Path() / "lost.db").string();
    std::atomic<int> lose{0};
    std::string error;
    auto storage = SqlStorage::Create(
        [&](std::string& e) -> std::unique_ptr<SqlConnection> {
            auto inner = SqliteConnection::Open(path, false, e);
            if (!inner) return nullptr;
            return std::make_unique<LostCommitConnection>(std::move(inner), lose);
        },
        1, error);
    ASSERT_TRUE(storage) << error;
    auto spend = [&](const std::string& id, bool create) {
        return storage->ChangeUser("u", create, [&](Json& doc, Storage::UserWrite& write) {
            if (!doc.is_object()) doc = Json{{"KEYS", 10}};
            doc["KEYS"] = doc["KEYS"].get<int>() - 1;
            write.ledger.push_back(LedgerEntry{1000, -1, doc["KEYS"].get<int64_t>(), "rename", id});
            write.once.push_back(ReplayKey{"payload", id});
            write.time = 1;
            return true;
        }, nullptr);
    };
    // A new record and a change of a stored one, each committed with its answer lost.
    for (const std::string id : {"first", "second"}) {
        lose = 1;
        EXPECT_EQ(spend(id, id == "first"), Storage::WriteResult::Written) << id;
    }
    EXPECT_EQ(spend("third", false), Storage::WriteResult::Written);
    Json doc = *storage->LoadUser("u");
    EXPECT_EQ(doc["KEYS"], 7);
    auto ledger = *storage->Ledger("u");
    ASSERT_EQ(ledger.size(), 3u);
    EXPECT_EQ(ledger[2].entry.balance, 7);
}
