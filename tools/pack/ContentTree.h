#pragma once
#include "ContentTables.h"
#include "Diagnostics.h"
#include "story/records/BAD_ENDING_DATA.h"
#include "story/records/DIRECTION_SEQ_DATA.h"
#include "story/records/ENDING_SEQ_DATA.h"
#include "story/records/EPISODE_DATA.h"
#include "story/records/SELECT_DATA.h"
#include "story/records/VN_SCRIPT_DATA.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pack {

template <class T>
struct Row {
    T data;
    int line = 0;  // where the row starts in its file
};

template <class T>
struct Table {
    std::string file;  // relative to the tree, with extension
    bool loaded = false;
    std::vector<Row<T>> rows;
};

// One episode file with its line-text file, keyed by line number.
struct Episode {
    std::string file;
    std::string textFile;
    bool loaded = false;  // both files were read
    std::map<int, Row<EPISODE_DATA>> lines;
    std::map<int, Row<VN_SCRIPT_DATA>> texts;

    // Take a 64-bit number so "the line after" never overflows: past the largest line
    // number there is simply no line.
    const EPISODE_DATA* Line(long long index) const;
    int LineNo(long long index) const;  // file line of episode line `index`, 0 when absent
    bool HasText(int index) const { return texts.count(index) != 0; }
    std::string Text(int index) const;
};

// A content source tree as read from disk. Loading reports the problems of form (missing or
// unreadable files, malformed rows, duplicate keys); the story checks run on the result.
struct ContentTree {
    std::string root;

    Table<DIRECTION_SEQ_DATA> directions;
    Table<ENDING_SEQ_DATA> endings;
    Table<BAD_ENDING_DATA> badEndings;
    Table<SELECT_DATA> selects;
    Table<STRING_DATA> texts;
    Table<STRING_DATA> credits;
    Table<VALUE_DATA> values;
    Table<SHOP_DATA> shop;
    Table<BASE_AD_DATA> ads;
    Table<PROFILE_DATA> profiles;
    Table<CUTSCENE_PHOTO_DATA> photos;
    Table<INVESTIGATION_REWARD_DATA> journal;
    Table<REVIEW_DATA> reviews;
    Table<ACHIEVEMENT_DATA> achievements;
    std::optional<CHARACTER_CONSTANTS> characterConstants;

    // Keyed by "DIRECTION_FILE|SCRIPT_FILE"; several directions may share one episode.
    std::map<std::string, Episode> episodes;

    static ContentTree Load(const std::string& root, Diagnostics& diag);

    // The episode a direction plays, or none when its files could not be read.
    const Episode* EpisodeOf(const BASE_DIRECTION_SEQ_DATA& direction) const;
    const DIRECTION_SEQ_DATA* Direction(int index) const;
    std::vector<const SELECT_DATA*> SelectRows(int selectCode) const;
    bool HasText(int code) const;
};

// Paths of the fixed tables, relative to the tree.
namespace paths {
inline const char* kDirectionSeq = "Scripts/DIRECTION_SEQ.json";
inline const char* kEndingSeq = "Scripts/ENDING_SEQ.json";
inline const char* kBadEnding = "Scripts/BAD_ENDING.json";
inline const char* kSelect = "Scripts/SELECT.json";
inline const char* kStringServer = "Scripts/Korean/STRING_SERVER.json";
inline const char* kEndingCredit = "Scripts/Korean/ENDINGCREDIT.json";
inline const char* kValue = "Scripts/VALUE.json";
inline const char* kShop = "Scripts/SHOP.json";
inline const char* kAds = "Scripts/ADS.json";
inline const char* kProfile = "Scripts/PROFILE.json";
inline const char* kCutScenePhoto = "Scripts/CUTSCENE_PHOTO.json";
inline const char* kInvestigateJournal = "Scripts/INVESTIGATE_JOURNAL.json";
inline const char* kReview = "Scripts/REVIEW.json";
inline const char* kAchievement = "Scripts/ACHIEVEMENT.json";
inline const char* kCharacterConstants = "Object/CharacterConstants.asset";
}  // namespace paths

}  // namespace pack
