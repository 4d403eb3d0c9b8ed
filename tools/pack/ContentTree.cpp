/*
 * Reads a content tree into memory and reports problems of form as it goes, carrying on after an
 * error so that one run can list many. Load reads the fixed tables first, checks their keys, then
 * loads the episodes, because the episode file names come from direction and ending rows.
 * LoadTable does the reading and parsing for both kinds of table. The lookup methods work on the
 * finished tree, report nothing themselves, and return pointers into it, so the tree must outlive
 * what they return.
 */
#include "ContentTree.h"

#include "JsonRows.h"
#include "RowSchema.h"
#include "engine/meta/RecordJson.h"

#include <climits>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace pack {
namespace {

// Binary mode keeps the bytes as they are on disk. An empty file gives an empty string, so nullopt
// stays apart as the mark of a file that could not be read.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// A file name a table gives must stay inside the tree.
bool IsSafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
    std::string part;
    std::istringstream s(name);
    // Splits at each slash: "ch1/ep01" passes, while "ch1/../x" is refused at its second part and
    // "a//b" at its empty one.
    while (std::getline(s, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// Reads one table; `namedAt` says which row named the file, for a missing file.
template <class T>
Table<T> LoadTable(const std::string& root, const std::string& rel, Diagnostics& diag,
                   const std::string& namedFile = "", int namedLine = 0) {
    Table<T> table;
    table.file = rel;
    auto text = ReadFile(root + "/" + rel);
    if (!text) {
        // A fixed table has no naming row, so the error goes to the missing file itself; for an
        // episode it points at the row that has to be corrected.
        if (namedFile.empty()) diag.Error(rel, 0, "missing file");
        else diag.Error(namedFile, namedLine, "names the file " + rel + ", which is missing");
        return table;
    }
    JsonError error;
    auto rows = ParseJsonRows(*text, error);
    if (!rows) {
        diag.Error(rel, error.line, error.message);
        return table;
    }
    // Means that the file was read and parsed as rows; malformed rows reported below do not clear
    // it.
    table.loaded = true;
    for (size_t i = 0; i < rows->array.size(); ++i) {
        const Json& j = rows->array[i];
        int line = rows->lines[i];
        std::vector<std::string> errors;
        CheckRecord<T>(j, "", errors);
        for (const auto& e : errors) diag.Error(rel, line, "malformed row: " + e);
        Row<T> row;
        row.line = line;
        // A row that is not an object is still added, with its data as constructed, so the table
        // keeps one entry with a line number for each parsed row.
        if (j.is_object()) nm_json::ReadJson(j, row.data);
        table.rows.push_back(std::move(row));
    }
    return table;
}

template <class T, class Key>
void CheckUnique(const Table<T>& table, const char* keyName, Key key, Diagnostics& diag) {
    std::map<int, int> seen;
    for (const auto& row : table.rows) {
        int k = key(row.data);
        auto [it, fresh] = seen.emplace(k, row.line);
        if (!fresh)
            diag.Error(table.file, row.line,
                       "duplicate " + std::string(keyName) + " " + std::to_string(k) + " (first on line " +
                           std::to_string(it->second) + ")");
    }
}

void LoadEpisode(const std::string& root, const std::string& namedFile,
                 int namedLine, const BASE_DIRECTION_SEQ_DATA& d, ContentTree& tree, Diagnostics& diag) {
    std::string key = d.DIRECTION_FILE + "|" + d.SCRIPT_FILE;
    // The entry is made before the names are checked, so a pair shared by several rows is loaded,
    // or reported as faulty, just once, against the first row that names it.
    if (tree.episodes.count(key)) return;
    Episode& ep = tree.episodes[key];
    bool safe = true;
    if (!IsSafeName(d.DIRECTION_FILE)) {
        diag.Error(namedFile, namedLine, "DIRECTION_FILE \"" + d.DIRECTION_FILE + "\" is not a file name in the tree");
        safe = false;
    }
    if (!IsSafeName(d.SCRIPT_FILE)) {
        diag.Error(namedFile, namedLine, "SCRIPT_FILE \"" + d.SCRIPT_FILE + "\" is not a file name in the tree");
        safe = false;
    }
    // Returns only after both names were checked, so both can be reported. `loaded` is still false
    // here, which makes EpisodeOf return null for this pair.
    if (!safe) return;
    ep.file = "Scripts/" + d.DIRECTION_FILE + ".json";
    ep.textFile = "Scripts/Korean/" + d.SCRIPT_FILE + ".json";
    auto lines = LoadTable<EPISODE_DATA>(root, ep.file, diag, namedFile, namedLine);
    auto texts = LoadTable<VN_SCRIPT_DATA>(root, ep.textFile, diag, namedFile, namedLine);
    // Has to run on the tables, since the maps filled below hold one row per INDEX and would hide
    // duplicates.
    CheckUnique(lines, "INDEX", [](const EPISODE_DATA& l) { return l.INDEX; }, diag);
    CheckUnique(texts, "INDEX", [](const VN_SCRIPT_DATA& t) { return t.INDEX; }, diag);
    ep.loaded = lines.loaded && texts.loaded;
    // The player keys both by INDEX; with a duplicate the later row wins, as a map insert would.
    for (auto& row : lines.rows) ep.lines[row.data.INDEX] = row;
    for (auto& row : texts.rows) ep.texts[row.data.INDEX] = row;
}

}  // namespace

const EPISODE_DATA* Episode::Line(long long index) const {
    // The range is tested before the cast: narrowing 2147483648 to int would give -2147483648 and
    // could find an unrelated line.
    if (index < INT_MIN || index > INT_MAX) return nullptr;
    auto it = lines.find(static_cast<int>(index));
    return it == lines.end() ? nullptr : &it->second.data;
}

int Episode::LineNo(long long index) const {
    // The result 0 for an absent line suits Diagnostics::Format, which prints no line number for
    // it.
    if (index < INT_MIN || index > INT_MAX) return 0;
    auto it = lines.find(static_cast<int>(index));
    return it == lines.end() ? 0 : it->second.line;
}

// An absent text and an empty one both come back as an empty string; HasText tells them apart.
std::string Episode::Text(int index) const {
    auto it = texts.find(index);
    return it == texts.end() ? std::string() : it->second.data.SCRIPT;
}

const Episode* ContentTree::EpisodeOf(const BASE_DIRECTION_SEQ_DATA& d) const {
    // The key must be built just as LoadEpisode builds it. An episode with only one readable file
    // is in the map but is treated as absent.
    auto it = episodes.find(d.DIRECTION_FILE + "|" + d.SCRIPT_FILE);
    if (it == episodes.end() || !it->second.loaded) return nullptr;
    return &it->second;
}

// Scans in file order, so with a duplicate INDEX the first row wins, whereas in an episode's maps
// the later one does.
const DIRECTION_SEQ_DATA* ContentTree::Direction(int index) const {
    for (const auto& row : directions.rows)
        if (row.data.INDEX == index) return &row.data;
    return nullptr;
}

// Rows come in file order, and the result is empty for an unknown code. The pointers go stale if
// `selects.rows` is changed.
std::vector<const SELECT_DATA*> ContentTree::SelectRows(int selectCode) const {
    std::vector<const SELECT_DATA*> rows;
    for (const auto& row : selects.rows)
        if (row.data.SELECT_CODE == selectCode) rows.push_back(&row.data);
    return rows;
}

bool ContentTree::HasText(int code) const {
    for (const auto& row : texts.rows)
        if (row.data.INDEX == code) return true;
    return false;
}

ContentTree ContentTree::Load(const std::string& root, Diagnostics& diag) {
    ContentTree tree;
    tree.root = root;
    tree.directions = LoadTable<DIRECTION_SEQ_DATA>(root, paths::kDirectionSeq, diag);
    tree.endings = LoadTable<ENDING_SEQ_DATA>(root, paths::kEndingSeq, diag);
    tree.badEndings = LoadTable<BAD_ENDING_DATA>(root, paths::kBadEnding, diag);
    tree.selects = LoadTable<SELECT_DATA>(root, paths::kSelect, diag);
    tree.texts = LoadTable<STRING_DATA>(root, paths::kStringServer, diag);
    tree.credits = LoadTable<STRING_DATA>(root, paths::kEndingCredit, diag);
    tree.values = LoadTable<VALUE_DATA>(root, paths::kValue, diag);
    tree.shop = LoadTable<SHOP_DATA>(root, paths::kShop, diag);
    tree.ads = LoadTable<BASE_AD_DATA>(root, paths::kAds, diag);
    tree.profiles = LoadTable<PROFILE_DATA>(root, paths::kProfile, diag);
    tree.photos = LoadTable<CUTSCENE_PHOTO_DATA>(root, paths::kCutScenePhoto, diag);
    tree.journal = LoadTable<INVESTIGATION_REWARD_DATA>(root, paths::kInvestigateJournal, diag);
    tree.reviews = LoadTable<REVIEW_DATA>(root, paths::kReview, diag);
    tree.achievements = LoadTable<ACHIEVEMENT_DATA>(root, paths::kAchievement, diag);

    CheckUnique(tree.directions, "INDEX", [](const DIRECTION_SEQ_DATA& d) { return d.INDEX; }, diag);
    CheckUnique(tree.endings, "INDEX", [](const ENDING_SEQ_DATA& d) { return d.INDEX; }, diag);
    CheckUnique(tree.badEndings, "BAD_INDEX", [](const BAD_ENDING_DATA& d) { return d.BAD_INDEX; }, diag);
    CheckUnique(tree.selects, "SELECT_INDEX", [](const SELECT_DATA& d) { return d.SELECT_INDEX; }, diag);
    // Texts and credits are checked apart, so the same INDEX may stand in both tables.
    CheckUnique(tree.texts, "INDEX", [](const STRING_DATA& d) { return d.INDEX; }, diag);
    CheckUnique(tree.credits, "INDEX", [](const STRING_DATA& d) { return d.INDEX; }, diag);
    CheckUnique(tree.values, "INDEX", [](const VALUE_DATA& d) { return d.INDEX; }, diag);
    CheckUnique(tree.shop, "INDEX", [](const SHOP_DATA& d) { return d.INDEX; }, diag);
    CheckUnique(tree.profiles, "CHAR_CODE", [](const PROFILE_DATA& d) { return d.CHAR_CODE; }, diag);
    CheckUnique(tree.photos, "INDEX", [](const CUTSCENE_PHOTO_DATA& d) { return d.INDEX; }, diag);
    CheckUnique(tree.journal, "INDEX", [](const INVESTIGATION_REWARD_DATA& d) { return d.INDEX; }, diag);
    CheckUnique(tree.achievements, "INDEX", [](const ACHIEVEMENT_DATA& d) { return d.INDEX; }, diag);

    // Directions, endings and bad endings all land in the same completed-story list.
    std::map<int, std::string> storyIds;
    // The first file to use an id owns it, so the order of the three loops below decides which
    // side gets the error: an id in both directions and endings is reported on the ending row.
    // Repeats inside one file are passed over because CheckUnique has already reported them.
    auto claim = [&](int id, const std::string& file, int line, const char* what) {
        auto [it, fresh] = storyIds.emplace(id, file);
        if (!fresh && it->second != file)
            diag.Error(file, line, std::string(what) + " " + std::to_string(id) + " is also used in " + it->second +
                                       "; completed stories of both would be one");
    };
    for (const auto& r : tree.directions.rows) claim(r.data.INDEX, tree.directions.file, r.line, "INDEX");
    for (const auto& r : tree.endings.rows) claim(r.data.INDEX, tree.endings.file, r.line, "INDEX");
    for (const auto& r : tree.badEndings.rows) claim(r.data.BAD_INDEX, tree.badEndings.file, r.line, "BAD_INDEX");

    // Directions go first, so an ending with the same file pair reuses the episode loaded for the
    // direction.
    for (const auto& r : tree.directions.rows) LoadEpisode(root, tree.directions.file, r.line, r.data, tree, diag);
    for (const auto& r : tree.endings.rows) LoadEpisode(root, tree.endings.file, r.line, r.data, tree, diag);

    if (auto text = ReadFile(root + "/" + paths::kCharacterConstants)) {
        JsonError error;
        if (auto doc = ParseJsonDocument(*text, error)) {
            std::vector<std::string> errors;
            CheckRecord<CHARACTER_CONSTANTS>(*doc, "", errors);
            for (const auto& e : errors) diag.Error(paths::kCharacterConstants, 0, "malformed: " + e);
            CHARACTER_CONSTANTS cc;
            nm_json::ReadJson(*doc, cc);
            // Set even when fields were reported as malformed; it stays empty only if the file was
            // missing or did not parse.
            tree.characterConstants = cc;
        } else {
            diag.Error(paths::kCharacterConstants, error.line, error.message);
        }
    } else {
        diag.Error(paths::kCharacterConstants, 0, "missing file");
    }
    return tree;
}

}  // namespace pack
