#pragma once
#include <functional>
#include <string>

// How a simulated ad network pays the game: a signed server-to-server call to the game server
// ("POST /callback/offerwall" for credits, "/callback/video" for a rewarded video watched to
// its end), as real networks' server-side rewards do, before the game is told. Without a url
// the network tells only the game (no server credits it).
struct RewardCallback {
    std::string url;  // the server's base address
    std::string key;                        // shared with the game server
    std::function<std::string()> userId;    // the signed-in game account

    bool Enabled() const { return !url.empty() && !key.empty() && userId; }
    // Credits `amount` clovers earned on `network`; `done(true)` once the server has them.
    void Send(const std::string& network, int amount, std::function<void(bool credited)> done) const;
    // Reports a rewarded video of `placement` watched to its end; `done(true)` once recorded.
    void SendVideo(const std::string& network, const std::string& placement, std::function<void(bool recorded)> done) const;
};
