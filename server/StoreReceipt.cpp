/*
 * Issues and checks receipts as colon-separated text, where the signature covers everything before
 * the last colon.
 */
#include "StoreReceipt.h"

#include "SignedMessage.h"

std::optional<StoreReceipt> StoreReceipt::Verify(const std::string& receipt, const std::string& storeKey) {
    // Splitting at the first and last colon lets a product id hold colons itself: "T1:a:b:SIG"
    // gives "T1" and "a:b".
    auto first = receipt.find(':');
    auto last = receipt.rfind(':');
    if (first == std::string::npos || last == first || first == 0) return std::nullopt;
    StoreReceipt r{receipt.substr(0, first), receipt.substr(first + 1, last - first - 1)};
    if (r.productId.empty() || !SignedMessage::Verify(storeKey, receipt.substr(0, last), receipt.substr(last + 1))) return std::nullopt;
    return r;
}

std::string StoreReceipt::Issue(const std::string& transactionId, const std::string& productId, const std::string& storeKey) {
    std::string body = transactionId + ":" + productId;
    return body + ":" + SignedMessage::Sign(storeKey, body);
}
