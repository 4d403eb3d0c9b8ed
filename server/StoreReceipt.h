#pragma once
#include <optional>
#include <string>

// A store receipt as the stand-in store issues it: "TRANSACTION:PRODUCT:SIGNATURE", the
// signature SignedMessage over "TRANSACTION:PRODUCT" with the store key.
struct StoreReceipt {
    std::string transactionId;
    std::string productId;

    // The receipt's contents when it is well-formed and signed with `storeKey`.
    static std::optional<StoreReceipt> Verify(const std::string& receipt, const std::string& storeKey);
    static std::string Issue(const std::string& transactionId, const std::string& productId, const std::string& storeKey);
};
