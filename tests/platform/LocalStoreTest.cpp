/*
 * Drives a local store frame by frame and checks how it settles purchases and answers price
 * queries. A request made in one frame reaches the sheet, or its callback, on the next, so the
 * tests run Frames(1) between asking and looking. The sheet gets the product and an answer
 * function, and calling that function with true or false settles the purchase. The last test
 * checks the receipt signature by itself.
 */
#include "platform/LocalStore.h"
#include "platform/StandInSigner.h"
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
        // The answer is kept instead of called, so the test decides when each purchase ends.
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

    // No frame runs after the last answer, so the third result must already have been delivered
    // from inside pending(false).
    ASSERT_EQ(results.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_TRUE(results[i].purchased);
        // Without a store key the receipt is the transaction and the product, unsigned.
        EXPECT_EQ(results[i].transactionId.rfind("LOCAL-", 0), 0u);
        // "LOCAL-" takes 6 characters and the transaction part is expected to take 16 more, so the
        // colon before the product id stands at position 22.
        EXPECT_EQ(results[i].transactionId.substr(22), ":3101");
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
        // The store is destroyed at the end of this scope with its purchase still waiting. The
        // result lives outside, so a late callback would show in the check below.
        store.Purchase({"3101", "클로버 30개"}, [&](const StoreClient::Result& r) { result = r; });
    }
    Frames(1);
    EXPECT_FALSE(result.has_value());
}

TEST_F(LocalStoreTest, WithAStoreKeyTheReceiptIsSignedForItsProduct) {
    LocalStore store("shop-key");
    store.Sheet = [](const StoreClient::Product&, LocalStore::SheetAnswer answer) { answer(true); };
    std::optional<StoreClient::Result> result;
    store.Purchase({"3104", "열쇠 10개"}, [&](const StoreClient::Result& r) { result = r; });
    Frames(1);
    ASSERT_TRUE(result && result->purchased);
    const std::string& receipt = result->transactionId;
    // The product id brings a colon of its own, as in LOCAL-...:3104:signature, so the split is
    // made at the last colon and all before it is the signed text.
    const auto last = receipt.rfind(':');
    ASSERT_NE(last, std::string::npos);
    const std::string body = receipt.substr(0, last);
    EXPECT_EQ(body.substr(body.size() - 5), ":3104");
    EXPECT_EQ(receipt.substr(last + 1), StandInSigner::Sign("shop-key", body));
    EXPECT_NE(receipt.substr(last + 1), StandInSigner::Sign("other-key", body));
}

// As a store's product query: what it lists, with its price, answered on a later frame; and its
// sheet shows its own price, not the one the game passed.
TEST_F(LocalStoreTest, TheProductQueryAndTheSheetCarryTheStoresPrices) {
    LocalStore store({}, {{"3101", "₩1,900"}, {"3301", "₩3,900"}});
    std::optional<std::vector<StoreClient::Product>> listed;
    // The answer follows the order of the query, not of the price list: 3301, 9999, 3101 gives
    // 3301, then 3101.
    store.QueryProducts({"3301", "9999", "3101"}, [&](const std::vector<StoreClient::Product>& p) { listed = p; });
    EXPECT_FALSE(listed.has_value()) << "never inside the call";
    Frames(1);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 2u) << "an id the store does not sell is left out";
    EXPECT_EQ((*listed)[0].id, "3301");
    EXPECT_EQ((*listed)[0].price, "₩3,900");
    EXPECT_EQ((*listed)[1].id, "3101");
    EXPECT_EQ((*listed)[1].price, "₩1,900");

    std::vector<StoreClient::Product> shown;
    store.Sheet = [&](const StoreClient::Product& p, LocalStore::SheetAnswer answer) {
        shown.push_back(p);
        answer(false);
    };
    // Both purchases wait for the same frame and must reach the sheet in the order they were made.
    // With no completion given, the store has to take the refusal without reporting it.
    store.Purchase({"3101", "클로버 30개", "₩1"}, nullptr);
    store.Purchase({"9999", "없는 상품", "₩1"}, nullptr);
    Frames(1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "클로버 30개");
    EXPECT_EQ(shown[0].price, "₩1,900");
    EXPECT_EQ(shown[1].price, "") << "no price the store does not list";

    // A store gone before the answer answers nothing.
    listed.reset();
    {
        LocalStore gone({}, {{"3101", "₩1,900"}});
        gone.QueryProducts({"3101"}, [&](const std::vector<StoreClient::Product>& p) { listed = p; });
    }
    Frames(1);
    EXPECT_FALSE(listed.has_value());
}

// The stand-ins' signature is HMAC-SHA256 as the server checks it (RFC 4231 cases 2 and 6).
TEST(StandInSignerTest, SignaturesAreHmacSha256) {
    EXPECT_EQ(StandInSigner::Sign("Jefe", "what do ya want for nothing?"), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // The 131-byte key is longer than the 64-byte block of SHA-256, so it is hashed before use,
    // unlike the 4-byte key above.
    EXPECT_EQ(StandInSigner::Sign(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}
