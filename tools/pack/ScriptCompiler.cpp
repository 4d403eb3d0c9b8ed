/*
 * Turns a tree whose story is written as scripts into the JSON tables of an output tree. Compile
 * parses the scripts, refuses ids used twice and hand-written copies of compiled tables, and only
 * then writes: it copies the tree, builds the tables row by row and merges the scripts' own
 * descriptions into the copied text table. When a SourceMap is given, the script position of a
 * written row is noted under its table path and line, which works because the writers put one row
 * on a line. Remap later uses those notes to carry problems found in the tables back to the
 * scripts.
 */
#include "ScriptCompiler.h"

#include "JsonRows.h"
#include "ScriptParser.h"
#include "engine/meta/RecordJson.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace pack {
namespace {

// Binary mode keeps the bytes as they are in the file, so line counts and UTF-8 checks made on the
// text hold for the file itself. When the file cannot be opened, `out` keeps its former content.
bool ReadText(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

// The cast to unsigned char matters: std::isalnum is undefined for negative values, which the
// bytes of a UTF-8 name can be where char is signed.
bool IsStem(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// One JSON row per line, so the row's line is its table line; records every row's source.
template <class T>
struct TableWriter {
    // Both the path under the output root and the key the rows are filed under in the SourceMap,
    // so it must be spelled the way the checker names the table.
    std::string rel;
    std::string text = "[\n";
    int rows = 0;
    SourceMap* map;

    void Add(const T& row, const ScriptPos& pos) {
        // The separator goes in front of each row but the first, so no comma is left after the
        // last one.
        if (rows++) text += ",\n";
        // An indent of -1 gives compact output on one line, and line breaks inside strings are
        // escaped, so a row cannot spread over two lines. The replace handler swaps invalid UTF-8
        // for a replacement character, where the default handler would throw.
        text += nm_json::WriteJson(row).dump(-1, ' ', false, Json::error_handler_t::replace);
        if (map) map->Add(rel, rows + 1, pos);
    }
    bool Write(const fs::path& out, Diagnostics& diag) {
        // Closes the array for good, so Write must come once and after the last Add. Without rows
        // the file is a valid empty array.
        text += rows ? "\n]\n" : "]\n";
        fs::path path = out / rel;
        std::error_code ec;
        // An error here is not looked at: without its folder the file cannot be opened, and the
        // stream test below reports that.
        fs::create_directories(path.parent_path(), ec);
        std::ofstream f(path, std::ios::binary);
        f << text;
        if (!f) {
            diag.Error(rel, 0, "cannot be written to " + path.string());
            return false;
        }
        return true;
    }
};

// The scripts' own texts go after the text table's rows, which keep their lines, so a
// problem in the table is still told at the line of the table the writer edits.
bool AppendTexts(const std::string& root, const fs::path& out, const std::vector<ScriptFile>& scripts, SourceMap* map,
                 Diagnostics& diag) {
    std::string text;
    ReadText(fs::path(root) / paths::kStringServer, text);
    JsonError error;
    auto rows = ParseJsonRows(text, error);
    if (!rows) return true;  // already reported by Parse
    // Text code to its line in the table, for the clash message. emplace keeps the first line when
    // the table repeats a code.
    std::map<int, int> lineOf;
    for (size_t i = 0; i < rows->array.size(); ++i)
        if (rows->array[i].is_object() && rows->array[i].contains("INDEX") && rows->array[i]["INDEX"].is_number_integer())
            lineOf.emplace(rows->array[i]["INDEX"].get<int>(), rows->lines[i]);
    bool ok = true;
    std::string added;
    size_t close = text.find_last_of(']');
    // The last character before the closing bracket that is not white space: the end of the last
    // row, or the opening bracket when the table is empty.
    size_t last = text.find_last_not_of(" \t\r\n", close - 1);
    // The new rows follow the last row (or the opening bracket), one per line.
    int at = 1;
    for (size_t i = 0; i < last; ++i) at += text[i] == '\n';
    for (const auto& s : scripts)
        for (const auto& t : s.texts) {
            // A clash is reported and skipped, and the loop goes on, so one run tells all of them
            // before the merge is given up.
            if (auto it = lineOf.find(t.data.INDEX); it != lineOf.end()) {
                diag.Error(t.pos.file, t.pos.line, t.pos.column,
                           "the description's text code " + std::to_string(t.data.INDEX) + " is also in " + paths::kStringServer + ":" +
                               std::to_string(it->second) + "; keep one of them");
                ok = false;
                continue;
            }
            lineOf.emplace(t.data.INDEX, 0);
            added += ",\n" + nm_json::WriteJson(t.data).dump(-1, ' ', false, Json::error_handler_t::replace);
            ++at;
            if (map) map->Add(paths::kStringServer, at, t.pos);
        }
    // With nothing to add, the text table copied by Compile stays as it is.
    if (!ok || added.empty()) return ok;
    // After an opening bracket the leading comma of `added` must go, but its line break stays, so
    // the first row still lands on the line after the bracket, as `at` counted it.
    bool empty = last == std::string::npos || text[last] == '[';
    std::string merged = text.substr(0, last + 1) + (empty ? added.substr(1) : added) + "\n" + text.substr(close);
    std::ofstream f(out / paths::kStringServer, std::ios::binary);
    f << merged;
    if (!f) {
        diag.Error(paths::kStringServer, 0, "cannot be written to " + out.string());
        return false;
    }
    return true;
}

}  // namespace

// The pointer leads into the map: it stays good while the SourceMap lives, and a later Add for the
// same row changes what it shows.
const ScriptPos* SourceMap::Find(const std::string& table, int tableLine) const {
    auto t = m_Rows.find(table);
    if (t == m_Rows.end()) return nullptr;
    auto row = t->second.find(tableLine);
    return row == t->second.end() ? nullptr : &row->second;
}

Diagnostics SourceMap::Remap(const Diagnostics& diag) const {
    Diagnostics out;
    // Taken by copy, because file, line, column and message are rewritten while `diag` stays
    // untouched.
    for (Problem p : diag.Problems()) {
        auto table = m_Rows.find(p.file);
        if (table != m_Rows.end() && !table->second.empty()) {
            auto row = table->second.find(p.line);
            // Files are handled in three steps: a known row moves to its script position, a
            // problem outside the rows may move to the script as a whole, and an unknown line
            // between the rows keeps its table position.
            if (row != table->second.end()) {
                p.file = row->second.file;
                p.line = row->second.line;
                p.column = row->second.column;
            } else if (p.line <= 1 || p.line > table->second.rbegin()->first) {
                // The table as a whole: its first row's script.
                const ScriptPos& first = table->second.begin()->second;
                bool oneScript = true;
                for (const auto& [l, pos] : table->second) oneScript = oneScript && pos.file == first.file;
                if (oneScript) {
                    p.file = first.file;
                    p.line = 0;
                    p.column = 0;
                }
            }
        }
        // A message may name another row ("speaks at Scripts/P.json:9"): that one too.
        static const std::regex kRowRef(R"((Scripts/[A-Za-z0-9_/]+\.json):([0-9]+))");
        // Built apart from p.message because the regex iterators and `begin` point into that
        // string; it may be replaced only after the loop.
        std::string message;
        auto begin = p.message.cbegin();
        for (std::sregex_iterator it(p.message.begin(), p.message.end(), kRowRef), end; it != end; ++it) {
            message.append(begin, (*it)[0].first);
            const ScriptPos* pos = Find((*it)[1].str(), std::stoi((*it)[2].str()));
            // Only rows found in the map are rewritten, to the script's file and line; other
            // references are copied as they stand.
            message += pos ? pos->file + ":" + std::to_string(pos->line) : (*it)[0].str();
            begin = (*it)[0].second;
        }
        message.append(begin, p.message.cend());
        p.message = message;
        out.Add(p);
    }
    return out;
}

// The error_code overload makes a missing or unreadable path a plain false and not an exception.
bool ScriptCompiler::IsScriptTree(const std::string& root) {
    std::error_code ec;
    return fs::is_directory(fs::path(root) / kStoryFolder, ec);
}

// Builds the speakers' names from the text table, then hands each script to ScriptParser. A broken
// script does not stop the loop, so one run reports problems from all the files; `scripts` then
// holds just the ones that parsed, and the result is false.
bool ScriptCompiler::Parse(const std::string& root, std::vector<ScriptFile>& scripts, Diagnostics& diag) {
    // The cast: every character's name is its text code below 100.
    std::string text;
    JsonError error;
    std::map<std::string, int> cast;
    std::map<int, std::string> codeNames;
    if (!ReadText(fs::path(root) / paths::kStringServer, text)) {
        diag.Error(paths::kStringServer, 0, "missing file: the scripts take the speakers' names from it");
        return false;
    }
    auto rows = ParseJsonRows(text, error);
    if (!rows) {
        diag.Error(paths::kStringServer, error.line, error.message);
        return false;
    }
    for (const auto& j : rows->array) {
        STRING_DATA s;
        if (!j.is_object() || !nm_json::ReadJson(j, s) || s.INDEX <= 0 || s.INDEX >= 100 || s.STRING.empty()) continue;
        // A code given twice keeps its last name here, while `cast` keeps the code of the first
        // row with a name. Characters that share a name are told apart in a script as name#code,
        // which is checked against this map.
        codeNames[s.INDEX] = s.STRING;
        cast.emplace(s.STRING, s.INDEX);  // the lowest code keeps the name
    }

    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(root) / kStoryFolder, ec))
        if (e.is_regular_file() && e.path().extension() == ".story") files.push_back(e.path());
    // The directory iterator promises no order. Sorting makes the row order of the tables, and
    // which of two clashing ids is called the earlier one, the same on each run.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        diag.Error(kStoryFolder, 0, "holds no .story script");
        return false;
    }
    bool ok = true;
    for (const auto& path : files) {
        // Joined with '/' by hand, so the name in messages and positions does not depend on the
        // platform's separator.
        std::string rel = std::string(kStoryFolder) + "/" + path.filename().string();
        if (!IsStem(path.stem().string())) {
            diag.Error(rel, 0, "a script's name is its episode's file name: ASCII letters, digits and '_' only");
            ok = false;
            continue;
        }
        if (!ReadText(path, text)) {
            diag.Error(rel, 0, "cannot be read");
            ok = false;
            continue;
        }
        auto file = ScriptParser::Parse(rel, text, cast, codeNames, diag);
        if (!file) {
            ok = false;
            continue;
        }
        scripts.push_back(std::move(*file));
    }
    return ok;
}

// Nothing is written until the scripts, their ids and the check for hand-written copies have
// passed. A failure after that leaves a partly written `out`. `parsed` is filled only when the run
// gets as far as the last tables, even if one of those writes failed.
bool ScriptCompiler::Compile(const std::string& root, const std::string& out, Diagnostics& diag, SourceMap* map,
                             std::vector<ScriptFile>* parsed) {
    std::vector<ScriptFile> scripts;
    if (!Parse(root, scripts, diag)) return false;

    // An id given twice would make the game keep one row and drop the other; told here, at
    // both script lines, rather than at the compiled tables' rows.
    bool ok = true;
    // Keyed by kind and id together, so option 5 and bad ending 5 do not clash. Directions and
    // endings share the kind "story id", so an episode and an ending may not both be 5.
    std::map<std::pair<std::string, int>, ScriptPos> seen;
    auto unique = [&](const std::string& what, int id, const ScriptPos& pos) {
        auto [it, fresh] = seen.emplace(std::make_pair(what, id), pos);
        if (fresh) return;
        diag.Error(pos.file, pos.line, pos.column,
                   what + " " + std::to_string(id) + " is already used at " + it->second.file + ":" + std::to_string(it->second.line) +
                       "; every " + what + " needs an id of its own");
        ok = false;
    };
    for (const auto& s : scripts) {
        for (const auto& d : s.directions) unique("story id", d.data.INDEX, d.pos);
        for (const auto& e : s.endings) unique("story id", e.data.INDEX, e.pos);
        for (const auto& b : s.badEndings) unique("bad ending", b.data.BAD_INDEX, b.pos);
        for (const auto& o : s.options) unique("option", o.data.SELECT_INDEX, o.pos);
        // All options of a choice carry the same SELECT_CODE. The set lets a code through once per
        // script, so three options under choice 7 are no clash, but a second script using 7 is.
        std::set<int> codes;
        for (const auto& o : s.options)
            if (codes.insert(o.data.SELECT_CODE).second) unique("choice", o.data.SELECT_CODE, o.pos);
    }
    if (!ok) return false;

    // A table written by hand beside the scripts would silently lose to one or the other.
    std::error_code ec;
    std::vector<std::string> compiled = {paths::kDirectionSeq, paths::kEndingSeq, paths::kBadEnding, paths::kSelect};
    for (const auto& s : scripts) {
        compiled.push_back("Scripts/" + s.stem + ".json");
        compiled.push_back("Scripts/Korean/" + s.stem + ".json");
    }
    // Done before the copy below, because a hand-written table would be copied into `out` and then
    // overwritten.
    for (const auto& rel : compiled)
        if (fs::exists(fs::path(root) / rel, ec)) {
            diag.Error(rel, 0, "is compiled from the scripts in " + std::string(kStoryFolder) + "/; remove this copy");
            ok = false;
        }
    if (!ok) return false;

    fs::path outRoot(out);
    fs::create_directories(outRoot, ec);
    for (const auto& e : fs::directory_iterator(root, ec)) {
        if (e.path().filename() == kStoryFolder) continue;
        // Files of the same name in `out` are replaced; files there that `root` does not have are
        // left alone. This also brings over the text table that AppendTexts rewrites later.
        fs::copy(e.path(), outRoot / e.path().filename(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            diag.Error(e.path().filename().string(), 0, "cannot be copied to " + out + ": " + ec.message());
            return false;
        }
    }

    TableWriter<DIRECTION_SEQ_DATA> directions{paths::kDirectionSeq, "[\n", 0, map};
    TableWriter<ENDING_SEQ_DATA> endings{paths::kEndingSeq, "[\n", 0, map};
    TableWriter<BAD_ENDING_DATA> bads{paths::kBadEnding, "[\n", 0, map};
    TableWriter<SELECT_DATA> selects{paths::kSelect, "[\n", 0, map};
    // Pointers into `scripts`, so the rows can be sorted without copying them. They hold only
    // while the vector is unchanged, so it is moved out at the very end.
    std::vector<const Placed<BAD_ENDING_DATA>*> allBads;
    std::vector<const Placed<SELECT_DATA>*> allOptions;
    for (const auto& s : scripts) {
        for (const auto& d : s.directions) directions.Add(d.data, d.pos);
        for (const auto& e : s.endings) endings.Add(e.data, e.pos);
        for (const auto& b : s.badEndings) allBads.push_back(&b);
        for (const auto& o : s.options) allOptions.push_back(&o);
        TableWriter<EPISODE_DATA> lines{"Scripts/" + s.stem + ".json", "[\n", 0, map};
        TableWriter<VN_SCRIPT_DATA> texts{"Scripts/Korean/" + s.stem + ".json", "[\n", 0, map};
        for (const auto& l : s.lines) {
            // Both files get a row for each line, in step, but with different positions: a problem
            // in the row's attributes leads to its @ lines, one in its text to the words.
            lines.Add(l.row, l.attrsPos);
            texts.Add(VN_SCRIPT_DATA{l.row.INDEX, l.text}, l.pos);
        }
        // `ok` stands last so that one failed script does not keep the next ones from being
        // written.
        ok = lines.Write(outRoot, diag) && texts.Write(outRoot, diag) && ok;
    }
    // Ids, not file order, decide these two tables' order; a choice's rows keep their order.
    std::stable_sort(allBads.begin(), allBads.end(), [](auto a, auto b) { return a->data.BAD_INDEX < b->data.BAD_INDEX; });
    std::stable_sort(allOptions.begin(), allOptions.end(), [](auto a, auto b) { return a->data.SELECT_CODE < b->data.SELECT_CODE; });
    for (auto b : allBads) bads.Add(b->data, b->pos);
    for (auto o : allOptions) selects.Add(o->data, o->pos);
    if (!AppendTexts(root, outRoot, scripts, map, diag)) return false;
    ok = directions.Write(outRoot, diag) && endings.Write(outRoot, diag) && bads.Write(outRoot, diag) &&
         selects.Write(outRoot, diag) && ok;
    if (parsed) *parsed = std::move(scripts);
    return ok;
}

}  // namespace pack
