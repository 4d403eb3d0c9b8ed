#pragma once
#include <string>

// One provider's proof of identity, turned into a game account by the account service.
// provider is "google", "facebook" or "twitter".
struct AuthCredential {
    std::string provider;
    std::string token;   // Facebook access token, Twitter session token, Google ID token
    std::string secret;  // Twitter session secret; Google access token (unused); else empty
};
