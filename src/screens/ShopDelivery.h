#pragma once
#include "data/records/TableRecords.h"

#include <string>

// Delivering a shop entry: its items arrive in the mailbox as an InApp mail, and the delivery
// is counted for its product.
namespace ShopDelivery {
// One user-data update: the mail (`message` its text), the delivery under PURCHASE with
// `transactionId` (empty for a follow entry) and a fresh PAYLOAD. Once the answer is merged:
// the delivery is counted, the popup tells the player and the shop is refreshed. A refused
// request shows the request layer's popup and counts nothing.
void Deliver(const SHOP_DATA& data, const std::string& message, const std::string& transactionId);
}  // namespace ShopDelivery
