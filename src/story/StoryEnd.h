#pragma once
#include <functional>

class StoryEndDirector;

// How a story closes: into the next direction, the bad-ending course, or the server's record
// of the finished story; then the fade, and the credits, an interstitial or the lobby.
class StoryEnd {
public:
    static void Finish(StoryEndDirector& director, bool giveUp);
    static void Dispose(StoryEndDirector& director);
    // Shows the lobby again, pushing it when it is not on the layer stack.
    static void ShowLobby();
    // At the configured rate past the configured episode, the interstitial before `continuation`.
    static void ShowInterstitialAd(std::function<void()> continuation);

private:
    // The end is being handled and its request or popup is still open.
    static bool IsPending(const StoryEndDirector& director);
};
