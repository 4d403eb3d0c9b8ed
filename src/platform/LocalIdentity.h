#pragma once
#include <functional>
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
// The provider's sign-in screen: asks for the account name (nullopt when the player backs
// out). The game installs one; without it, or when the settings name the player, Ask answers
// from the settings at once.
using Prompt = std::function<void(std::string_view provider, std::function<void(std::optional<std::string>)> answer)>;
void SetPrompt(Prompt prompt);
void Ask(std::string_view provider, std::function<void(std::optional<std::string>)> answer);
std::string FilePath();
}  // namespace LocalIdentity
