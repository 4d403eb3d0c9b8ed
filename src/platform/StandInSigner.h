#pragma once
#include <string>

// HMAC-SHA256 in lower-case hexadecimal, as the stand-in store signs its receipts and the
// simulated ad networks their reward calls to the game server (which checks them with the
// same key, a setting of both).
namespace StandInSigner {
std::string Sign(const std::string& key, const std::string& text);
// 16 random bytes in hexadecimal: a transaction id.
std::string NewTransactionHex();
}  // namespace StandInSigner
