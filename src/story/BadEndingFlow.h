#pragma once

class StoryEndDirector;

// The bad-ending course of the main story: its card (the ending's case-file title), then the
// popup that offers a retry from the fatal choice (after a rewarded video, or at once with the
// no-ads item) or the episode from its start; either way the answers given are taken back.
class BadEndingFlow {
public:
    static void Start(StoryEndDirector& director);

private:
    static void ShowPopup(StoryEndDirector& director);
    static void Retry(StoryEndDirector& director);
    static void Cancel(StoryEndDirector& director);
};
