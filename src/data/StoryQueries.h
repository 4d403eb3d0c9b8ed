#pragma once
#include <optional>

// What the progress store asks of the story director, which sits above it: the director
// registers itself when its tables are loaded.
class StoryQueries {
public:
    struct EndingRow {
        int TYPE = 0;
        int SCEN_NUMBER = 0;
    };
    virtual ~StoryQueries() = default;
    virtual bool IsImageSelect(int selectIndex) const = 0;
    // The ending row with this direction index, if there is one.
    virtual std::optional<EndingRow> FindEnding(int index) const = 0;
    // The scene number of the bad-ending row with this BAD_INDEX, if there is one.
    virtual std::optional<int> FindBadEndingScene(int badIndex) const = 0;
    // True when the direction row with this index is a side story.
    virtual bool IsSideStory(int index) const = 0;
};
