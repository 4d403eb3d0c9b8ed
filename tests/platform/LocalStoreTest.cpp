#include "platform/LocalStore.h"
#include "support/GameFixture.h"

#include <optional>

namespace {
using LocalStoreTest = GameFixture;
}  // namespace

TEST_F(LocalStoreTest, ThePlayersAnswerAtTheSheetIsThePurchase) {
    LocalStore store;
    std::vector<StoreClient::Product> shown;
    std::function<void(bool)> pending;
    store.Sheet = [&](const StoreClient::Product& p, LocalStore::SheetAnswer answer) {
        shown.push_back(p);
        pending = std::move(answer);
    };
    std::vector<StoreClient::Result> results;
    auto record = [&](const StoreClient::Result& r) { results.push_back(r); };

    store.Purchase({"3101", "클로버 30개"}, record);
    EXPECT_TRUE(shown.empty());  // never inside the call
    Frames(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, "3101");
    EXPECT_EQ(shown[0].title, "클로버 30개");
    pending(true);
    store.Purchase({"3101", "클로버 30개"}, record);
    Frames(1);
    pending(true);
    store.Purchase({"3102", "클로버 100개"}, record);
    Frames(1);
    pending(false);

    ASSERT_EQ(results.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_TRUE(results[i].purchased);
        EXPECT_EQ(results[i].transactionId.rfind("LOCAL-", 0), 0u);
        EXPECT_EQ(results[i].transactionId.size(), 22u);
    }
    EXPECT_NE(results[0].transactionId, results[1].transactionId);
    EXPECT_FALSE(results[2].purchased);
    EXPECT_TRUE(results[2].transactionId.empty());
}

TEST_F(LocalStoreTest, WithoutASheetEveryPurchaseIsCancelled) {
    std::optional<StoreClient::Result> result;
    {
        LocalStore store;
        store.Purchase({"3101", "클로버 30개"}, [&](const StoreClient::Result& r) { result = r; });
        EXPECT_FALSE(result.has_value());
        Frames(1);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->purchased);
    }
    // A store gone before the next frame answers nothing.
    result.reset();
    {
        LocalStore store;
        store.Purchase({"3101", "클로버 30개"}, [&](const StoreClient::Result& r) { result = r; });
    }
    Frames(1);
    EXPECT_FALSE(result.has_value());
}
