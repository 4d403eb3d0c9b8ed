/*
 * Builds a small, complete story as JSON in memory and writes it to a temporary folder of its own.
 * The constructor makes the folder and fills the files map, tests then change that map, and Write
 * puts the result on disk and returns the path. The folder lives as long as the object, so a
 * returned path must not be used after the PackTree is gone. The tables refer to each other by
 * number, so changing a number in one place can break a reference in another.
 */
#include "PackTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// SCRIPT_TYPE is left out for a common line rather than written as 0, so the fixture also covers
// rows with missing keys.
Json Line(int index, int type = 0) {
    Json j = {{"INDEX", index}, {"TEXT", {{"TEXT_BOX", 1}}}};
    if (type) j["SCRIPT_TYPE"] = type;
    return j;
}

Json Texts(std::initializer_list<int> lines) {
    Json a = Json::array();
    for (int i : lines) a.push_back({{"INDEX", i}, {"SCRIPT", "줄 " + std::to_string(i)}});
    return a;
}

Json Direction(int index, int scen, int next, const char* file, int type, int text) {
    return {{"INDEX", index},        {"SCEN_NUMBER", scen}, {"NEXT_SCEN_NUMBER", next}, {"DIRECTION_FILE", file},
            {"SCRIPT_FILE", file},   {"TYPE", type},        {"STRING_INDEX", text}};
}

}  // namespace

PackTree::PackTree() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/nm_pack_test_XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    m_Dir = pattern;

    // Prologue: line 2 opens choice 1 with three branches; the second leads to bad ending 20.
    Json p = Json::array({Line(1), Line(2), Line(3, 1), Line(4, 1), Line(5, 2), Line(6, 2), Line(7, 2), Line(8, 3), Line(9)});
    p[1]["SELECT_CODE"] = 1;
    p[5]["BAD_INDEX"] = 20;
    p[6]["ESCAPE"] = 1;
    files["Scripts/P.json"] = p;
    files["Scripts/Korean/P.json"] = Texts({1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (const char* f : {"E1", "END", "END2", "S"}) {
        files[std::string("Scripts/") + f + ".json"] = Json::array({Line(1), Line(2)});
        files[std::string("Scripts/Korean/") + f + ".json"] = Texts({1, 2});
    }
    files["Scripts/SELECT.json"] = Json::array({
        {{"SELECT_CODE", 1}, {"SELECT_INDEX", 101}, {"INDEX_BUTTON", 3}},
        {{"SELECT_CODE", 1}, {"SELECT_INDEX", 102}, {"INDEX_BUTTON", 5}},
        {{"SELECT_CODE", 1}, {"SELECT_INDEX", 103}, {"INDEX_BUTTON", 8}},
    });
    Json side = Direction(5, 11, 0, "S", 5, 902);
    side["NEED_TYPE"] = 1;
    side["NEED_INDEX"] = 2;
    files["Scripts/DIRECTION_SEQ.json"] =
        Json::array({Direction(1, 0, 1, "P", 1, 900), Direction(2, 1, 2, "E1", 2, 901), side});
    // Both endings follow direction 2. The happy one also asks for choice 101, while the normal
    // one has an empty need list and so stays open to a player who took 103.
    Json happy = Direction(10, 1, 0, "END", 92, 903);
    happy["RESULT_INDEX"] = 2;
    happy["NEED_INDEX"] = Json::array({{{"INDEX", 101}}});
    Json normal = Direction(11, 2, 0, "END2", 93, 904);
    normal["RESULT_INDEX"] = 2;
    normal["NEED_INDEX"] = Json::array();
    files["Scripts/ENDING_SEQ.json"] = Json::array({happy, normal});
    files["Scripts/BAD_ENDING.json"] = Json::array({{{"BAD_INDEX", 20}, {"SCEN_NUMBER", 1}}});

    Json values = Json::array();
    for (int k : {100, 200, 8000, 8001, 8100, 8101, 51000, 51001, 51002, 51011, 610000, 610001, 621000, 623100})
        values.push_back({{"INDEX", k}, {"VALUE", 1}});
    files["Scripts/VALUE.json"] = values;
    Json achievements = Json::array();
    for (int i = 1; i <= 27; ++i) achievements.push_back({{"INDEX", i}, {"AOS_ID", "a" + std::to_string(i)}, {"IOS_ID", ""}});
    files["Scripts/ACHIEVEMENT.json"] = achievements;
    Json journal = Json::array();
    for (int i = 1; i <= 5; ++i) journal.push_back({{"INDEX", i}, {"REWARD", {{"INDEX", 2000}, {"QTY", 5}}}});
    files["Scripts/INVESTIGATE_JOURNAL.json"] = journal;
    for (const char* t : {"SHOP", "ADS", "PROFILE", "CUTSCENE_PHOTO", "REVIEW"})
        files[std::string("Scripts/") + t + ".json"] = Json::array();
    files["Scripts/Korean/ENDINGCREDIT.json"] = Json::array({{{"INDEX", 1}, {"STRING", "끝"}}});

    Json texts = Json::array();
    auto text = [&](int code) { texts.push_back({{"INDEX", code}, {"STRING", "글 " + std::to_string(code)}}); };
    for (int c : {1, 3, 4, 5, 6, 7, 9, 13, 700, 900, 901, 902, 903, 904, 623201, 623202, 623211, 623212, 623301, 623401,
                  631011, 632011})
        text(c);
    // Gives the codes 621101 to 621803: for p = 1 they are 621101, 621102 and 621103.
    for (int p = 1; p <= 8; ++p)
        for (int k = 1; k <= 3; ++k) text(621000 + p * 100 + k);
    files["Scripts/Korean/STRING_SERVER.json"] = texts;
    files["Object/CharacterConstants.asset"] = {{"m_ListOfFacePos", Json::array()}};
}

PackTree::~PackTree() {
    std::error_code ec;
    // The error_code form reports a failure through ec instead of throwing, which matters in a
    // destructor.
    fs::remove_all(m_Dir, ec);
}

// Returns the first match as a reference into files, so edits change the tree itself. Adding rows
// to the same array may leave the reference dangling. A row without the key counts as -1, and an
// unknown path or value throws.
Json& PackTree::Row(const std::string& path, const char* key, int value) {
    for (auto& row : files.at(path))
        if (row.value(key, -1) == value) return row;
    throw std::runtime_error("no row " + std::string(key) + " " + std::to_string(value) + " in " + path);
}

std::string PackTree::Write() {
    // Calling Write again overwrites files in the same folder but does not empty it first. A path
    // erased from the map after an earlier call therefore stays on disk unless it is also listed
    // in removed.
    for (const auto& [path, json] : files) {
        if (raw.count(path)) continue;
        fs::create_directories(fs::path(m_Dir + "/" + path).parent_path());
        std::ofstream out(m_Dir + "/" + path);
        if (json.is_array()) {
            out << "[\n";
            for (size_t i = 0; i < json.size(); ++i) out << "  " << json[i].dump() << (i + 1 < json.size() ? ",\n" : "\n");
            out << "]\n";
        } else {
            out << json.dump(2) << "\n";
        }
    }
    for (const auto& [path, text] : raw) {
        fs::create_directories(fs::path(m_Dir + "/" + path).parent_path());
        std::ofstream(m_Dir + "/" + path) << text;
    }
    // Deletion comes last, so a path in removed is gone even if files or raw has just written it.
    for (const auto& path : removed) fs::remove(m_Dir + "/" + path);
    return m_Dir;
}
