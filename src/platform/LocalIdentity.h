#pragma once
#include <optional>
#include <string>
#include <string_view>

// Who the player is at a provider, for the stand-in provider clients of this machine:
// the environment variable NIGHTMARK_GOOGLE_USER, NIGHTMARK_FACEBOOK_USER or
// NIGHTMARK_TWITTER_USER, else the member "google", "facebook" or "twitter" of
// {persistent}/identities.json ({"google": "alice", …}). No identity (or an empty one) means the
// player backed out of that provider's sign-in screen.
namespace LocalIdentity {
std::optional<std::string> Of(std::string_view provider);
std::string FilePath();
}  // namespace LocalIdentity
