/*
 * Checks a loaded content tree and gathers what is wrong with it as file-and-line findings: rows
 * that name things that do not exist, story lines and endings that no play reaches, and texts that
 * are missing. One Checker makes the passes in a fixed order over shared state, so later passes
 * use the cut scenes, speakers and reach results that earlier ones stored. Of the two Check entry
 * points, one takes a tree already in memory; the other loads it from a folder, calls the first,
 * and adds the asset checks when art trees are given.
 */
#include "ContentChecker.h"

#include "AssetChecker.h"
#include "JsonRows.h"
#include "StoryWalker.h"
#include "data/records/Constants.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace pack {
namespace {

std::string Num(int n) { return std::to_string(n); }
// Pads to at least two digits and never cuts: 7 gives "07", 123 stays "123".
std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}
// A code built from a pattern; 0 (never looked up) when it does not fit an int.
int Code(const std::string& text) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that is no digit, so the end test is what rejects a
    // half-read code: a scene number of -5 builds "6310-5", which would otherwise read as 6310.
    return ec == std::errc() && p == text.data() + text.size() ? v : 0;
}

// Taken from the enum's own member list, so a character added there is accepted by the checks here
// without a change.
std::set<int> CharacterCodes() {
    std::set<int> codes;
    for (const auto& m : EnumInfoOf<kCHARACTER>().members) codes.insert(m.value);
    return codes;
}

// A range test: it holds only while the ending types stay numbered without a gap from kHidden to
// kBad.
bool IsEndingType(int t) { return t >= kHidden && t <= kBad; }

// Meant for one Run: the sets below fill up as it goes and are never cleared. It holds references
// to the tree, the codes and the diagnostics, so all three must outlive it.
class Checker {
public:
    Checker(const ContentTree& tree, const std::vector<int>& clientCodes, Diagnostics& diag)
        : m_Tree(tree), m_ClientCodes(clientCodes), m_Diag(diag) {}

    // CollectCutScenes must come before the condition, unlock and photo checks, or every cut scene
    // they look up would seem missing. CheckEpisodeLines must come before CheckTables and
    // CheckTexts, which read the speakers it records.
    void Run() {
        CollectCutScenes();
        CheckDirections();
        CheckEpisodeLines();
        CheckChoices();
        CheckReach();
        CheckUnlocks();
        CheckTables();
        CheckTexts();
    }

private:
    struct Place {
        std::string file;
        int line = 0;
    };

    void Error(const std::string& file, int line, const std::string& message) { m_Diag.Error(file, line, message); }

    // Every direction and ending with the episode it plays, once per episode.
    template <class F>
    void ForEachEpisode(F f) {
        std::set<const Episode*> done;
        // An episode that did not load is passed over, so its absence does not set off more
        // findings in each check.
        for (const auto& [key, ep] : m_Tree.episodes)
            if (ep.loaded && done.insert(&ep).second) f(ep);
    }

    void CollectCutScenes() {
        ForEachEpisode([&](const Episode& ep) {
            // 0 means the line shows no cut scene. A negative number is collected too;
            // CheckEpisodeLines reports it at its own line.
            for (const auto& [index, row] : ep.lines)
                if (row.data.CUT_SCENE.CUT_NAME != 0) m_CutScenes.insert(row.data.CUT_SCENE.CUT_NAME);
        });
    }

    void CheckDirections() {
        const auto& t = m_Tree.directions;
        for (const auto& r : t.rows) {
            const auto& d = r.data;
            if (d.TYPE != kPrologue && d.TYPE != kMainStory && d.TYPE != kSideStory)
                Error(t.file, r.line, "TYPE " + Num(d.TYPE) + " is not a prologue (1), main story (2) or side story (5)");
            // Side stories use the wider set of unlock types, 1 to 7, which CheckUnlocks handles.
            if (d.TYPE == kSideStory) continue;
            // The target is looked up only for types 1 to 4: an out-of-range type gives one
            // finding rather than two, and type 0 sets no condition, so its NEED_INDEX is ignored.
            if (d.NEED_TYPE < 0 || d.NEED_TYPE > 4)
                Error(t.file, r.line, "NEED_TYPE " + Num(d.NEED_TYPE) + " never holds for a main-story row (0 to 4)");
            else if (d.NEED_TYPE != 0 && !ConditionTargetExists(d.NEED_TYPE, d.NEED_INDEX))
                Error(t.file, r.line, "condition names " + Num(d.NEED_INDEX) + ", which does not exist");
        }
        for (const auto& r : m_Tree.endings.rows)
            if (!IsEndingType(r.data.TYPE))
                Error(m_Tree.endings.file, r.line, "TYPE " + Num(r.data.TYPE) + " is not an ending type (91 to 94)");
    }

    // True for a direction of any type, side stories included, and for any row of the endings
    // table; bad endings from their own table do not count.
    bool IsStory(int index) const {
        if (m_Tree.Direction(index)) return true;
        for (const auto& r : m_Tree.endings.rows)
            if (r.data.INDEX == index) return true;
        return false;
    }
    bool IsSelect(int index) const {
        for (const auto& r : m_Tree.selects.rows)
            if (r.data.SELECT_INDEX == index) return true;
        return false;
    }
    // Both fields must match, so an ending that exists under another type is still a miss.
    // UnlockExists relies on this to tell the kinds apart.
    bool IsEnding(int index, int type) const {
        for (const auto& r : m_Tree.endings.rows)
            if (r.data.INDEX == index && r.data.TYPE == type) return true;
        return false;
    }
    bool IsBadEnding(int index) const {
        for (const auto& r : m_Tree.badEndings.rows)
            if (r.data.BAD_INDEX == index) return true;
        return false;
    }

    // The main-story conditions: 1 and 2 a completed story, 3 a cut scene, 4 a choice.
    bool ConditionTargetExists(int type, int index) const {
        switch (type) {
            case 1:
            case 2: return IsStory(index);
            case 3: return m_CutScenes.count(index) != 0;
            case 4: return IsSelect(index);
            default: return false;
        }
    }

    void CheckEpisodeLines() {
        const std::set<int> characters = CharacterCodes();
        ForEachEpisode([&](const Episode& ep) {
            // Wider than int so that the step past the largest possible INDEX cannot overflow.
            long long expected = 1;
            for (const auto& [index, row] : ep.lines) {
                const auto& l = row.data;
                if (index != expected) {
                    if (index < 1) Error(ep.file, row.line, "INDEX " + Num(index) + ": lines are numbered from 1");
                    else
                        Error(ep.file, row.line,
                              "line numbers jump from " + std::to_string(expected - 1) + " to " + Num(index) +
                                  "; play stops at the first missing number");
                }
                expected = index + 1LL;
                if (l.BG.BG_EFFECT < 0 || l.BG.BG_EFFECT > 7)
                    Error(ep.file, row.line, "BG_EFFECT " + Num(l.BG.BG_EFFECT) + " is not a background effect (0 to 7)");
                int code = l.CHARACTER.CHAR_CODE;
                // Codes 0, 1 and 2 pass without being looked up in the enum. 0 stands for no
                // speaker and is also kept out of the speaker record below.
                if (code != 0 && code != 1 && code != 2 && !characters.count(code))
                    Error(ep.file, row.line, "CHAR_CODE " + Num(code) + " is not a character");
                if (l.CHARACTER.CHAR_FACE < 0 || l.CHARACTER.CHAR_FACE > 20)
                    Error(ep.file, row.line, "CHAR_FACE " + Num(l.CHARACTER.CHAR_FACE) + " is not a face (0 to 20)");
                if (l.CUT_SCENE.CUT_NAME < 0)
                    Error(ep.file, row.line, "CUT_NAME " + Num(l.CUT_SCENE.CUT_NAME) + " is not a cut-scene number");
                if (l.BAD_INDEX != 0 && !IsBadEnding(l.BAD_INDEX))
                    Error(ep.file, row.line, "BAD_INDEX " + Num(l.BAD_INDEX) + " is not in " + m_Tree.badEndings.file);
                // Only the first place is kept, and later findings about this speaker's name or
                // face position point there. A code just reported as no character is recorded as
                // well.
                if (code != 0 && !m_SpeakerAt.count(code)) m_SpeakerAt[code] = {ep.file, row.line};
            }
            // Looks only for texts without a line. A line without text is no finding here;
            // CheckChoices asks for text on label lines alone.
            for (const auto& [index, row] : ep.texts)
                if (!ep.lines.count(index))
                    Error(ep.textFile, row.line, "text for line " + Num(index) + ", which " + ep.file + " does not have");
        });
    }

    // Checks both ways: first from episode lines to the select rows they open, then from the
    // select rows back to the lines. usedCodes carries the codes seen in the first half to the
    // second.
    void CheckChoices() {
        const auto& t = m_Tree.selects;
        std::set<int> usedCodes;
        ForEachEpisode([&](const Episode& ep) {
            // Lines that a choice's branch starts with: the only place BAD_INDEX means anything.
            std::set<long long> branchStarts;
            for (const auto& [index, row] : ep.lines) {
                int code = row.data.SELECT_CODE;
                if (code == 0) continue;
                usedCodes.insert(code);
                auto rows = m_Tree.SelectRows(code);
                if (rows.empty()) {
                    Error(ep.file, row.line, "SELECT_CODE " + Num(code) + " has no rows in " + t.file);
                    continue;
                }
                for (const SELECT_DATA* s : rows) {
                    branchStarts.insert(s->INDEX_BUTTON + 1LL);
                    if (!ep.Line(s->INDEX_BUTTON))
                        Error(ep.file, row.line,
                              "choice " + Num(s->SELECT_INDEX) + " of SELECT_CODE " + Num(code) + " names label line " +
                                  Num(s->INDEX_BUTTON) + ", which this episode does not have");
                    else if (ep.Text(s->INDEX_BUTTON).empty())
                        Error(ep.file, ep.LineNo(s->INDEX_BUTTON),
                              "label line " + Num(s->INDEX_BUTTON) + " of choice " + Num(s->SELECT_INDEX) +
                                  " has no text in " + ep.textFile + "; the button would be blank");
                }
            }
            // A second pass over the same lines, because a branch start is known only after all
            // the episode's choices have been read.
            for (const auto& [index, row] : ep.lines)
                if (row.data.BAD_INDEX != 0 && !branchStarts.count(index))
                    Error(ep.file, row.line,
                          "BAD_INDEX on a line that no choice's branch starts with; it has no effect here");
        });

        // The rows are kept as pointers into the table, which does not change during the check.
        // They stay in file order, so front() is the first row of its code and gives findings
        // about the whole group their line.
        std::map<int, std::vector<const Row<SELECT_DATA>*>> groups;
        for (const auto& r : t.rows) groups[r.data.SELECT_CODE].push_back(&r);
        // Codes that already mean an owned item: the fixed ones, plus everything that any shop row
        // hands out, active or not.
        std::set<int> itemCodes = {Constants::kITEM_KEY, Constants::kITEM_CLOVER, Constants::kITEM_REMOVE_AD,
                                   Constants::kSHOP_TWITTER, Constants::kSHOP_FACEBOOK};
        for (const auto& r : m_Tree.shop.rows)
            for (const auto& item : r.data.ITEM) itemCodes.insert(item.INDEX);
        for (const auto& [code, rows] : groups) {
            if (!usedCodes.count(code))
                Error(t.file, rows.front()->line, "SELECT_CODE " + Num(code) + " is opened by no line; its choices are never offered");
            bool timed = false, image = false;
            for (const auto* r : rows) {
                // One row is enough to mark the whole group as timed or as a picture choice. Three
                // rows with one IMAGE and no TIME_LIMIT are reported; give any of them a
                // TIME_LIMIT and they are not, since the two-picture rule is for untimed groups.
                timed |= r->data.TIME_LIMIT != 0;
                image |= !r->data.IMAGE.empty();
            }
            if (image && !timed && rows.size() != 2)
                Error(t.file, rows.front()->line,
                      "picture choice " + Num(code) + " has " + Num(static_cast<int>(rows.size())) +
                          " rows; it shows exactly two pictures");
            for (const auto* r : rows) {
                const auto& s = r->data;
                if (s.DIR_INDEX != 0 && !m_Tree.Direction(s.DIR_INDEX))
                    Error(t.file, r->line, "DIR_INDEX " + Num(s.DIR_INDEX) + " names no row of " + m_Tree.directions.file);
                if (s.QTY < 0) Error(t.file, r->line, "QTY " + Num(s.QTY) + " is a negative price");
                // Only paid choices are compared: one with QTY 0 may share its number with an
                // item.
                if (s.QTY > 0 && itemCodes.count(s.SELECT_INDEX))
                    Error(t.file, r->line,
                          "paid choice " + Num(s.SELECT_INDEX) + " is owned as an item once bought, and that item code is already in use");
            }
        }
    }

    void ReportUnplayed(const Episode& ep, const EpisodeWalk& walk) {
        int runStart = 0, runEnd = 0, fileLine = 0;
        auto flush = [&] {
            // runStart 0 means that no run is open, which makes a flush with nothing pending
            // harmless.
            if (!runStart) return;
            Error(ep.file, fileLine,
                  runStart == runEnd ? "line " + Num(runStart) + " is never played"
                                     : "lines " + Num(runStart) + "-" + Num(runEnd) + " are never played");
            runStart = 0;
        };
        for (const auto& [index, row] : ep.lines) {
            // A label line is shown as a button and not played in sequence, so being a label
            // counts as reached.
            bool reached = walk.played.count(index) || walk.labels.count(index);
            if (reached) {
                flush();
                continue;
            }
            if (runStart && index == runEnd + 1LL) {
                runEnd = index;
                continue;
            }
            flush();
            runStart = runEnd = index;
            fileLine = row.line;
        }
        // Reports a run that lasts to the end of the episode, where no reached line follows to
        // flush it.
        flush();
        for (int index : walk.outOfBranch)
            Error(ep.file, ep.LineNo(index),
                  "line " + Num(index) + " belongs to branch " + Num(ep.Line(index)->SCRIPT_TYPE) +
                      ", but it is played with no choice leading into that branch");
    }

    void CheckReach() {
        m_Reach = StoryWalker::Walk(m_Tree);
        // The checks below still run on the partial result, so after this finding an item called
        // unreached may only be one the walk did not get to.
        if (m_Reach.truncated)
            Error(m_Tree.directions.file, 0, "too many different plays to follow; reachability is incomplete");
        const auto& dirs = m_Tree.directions;
        for (const auto& r : dirs.rows) {
            const auto& d = r.data;
            // Side stories are not part of a round, so being absent from one is no finding; their
            // unlocks are checked in CheckUnlocks.
            if (d.TYPE == kSideStory) continue;
            if (!m_Reach.directions.count(d.INDEX))
                Error(dirs.file, r.line, "direction " + Num(d.INDEX) + " is never played by any round");
        }
        for (const auto& r : m_Tree.endings.rows)
            if (!m_Reach.endings.count(r.data.INDEX))
                Error(m_Tree.endings.file, r.line,
                      "ending " + Num(r.data.INDEX) + " is reached by no sequence of choices" +
                          (r.data.TYPE == kHidden ? " (the selector needs a happy ending that also qualifies, and a happy and a normal ending reachable)" : ""));
        int shown = 0;
        // Names the first three paths in full and sums up the others: ten such rounds give three
        // findings and then "7 more".
        for (const auto& path : m_Reach.roundsWithoutEnding)
            if (shown++ < 3) Error(m_Tree.endings.file, 0, "a round finds no ending to play after " + path);
        if (m_Reach.roundsWithoutEnding.size() > 3)
            Error(m_Tree.endings.file, 0,
                  Num(static_cast<int>(m_Reach.roundsWithoutEnding.size()) - 3) + " more rounds find no ending");

        // Side stories are played from their own screen; their episodes count once unlocked.
        for (const auto& r : dirs.rows)
            if (r.data.TYPE == kSideStory && UnlockExists(r.data)) CountSideStory(r.data);
        for (const auto& r : m_Tree.badEndings.rows)
            if (!m_Reach.badEndings.count(r.data.BAD_INDEX))
                Error(m_Tree.badEndings.file, r.line,
                      "bad ending " + Num(r.data.BAD_INDEX) + " is reached by no sequence of choices");

        // Several rows can play the same episode; the key makes sure its unplayed lines are
        // reported once.
        std::set<std::string> reported;
        auto report = [&](const BASE_DIRECTION_SEQ_DATA& d) {
            std::string key = StoryWalker::EpisodeKey(d);
            auto it = m_Reach.walks.find(key);
            const Episode* ep = m_Tree.EpisodeOf(d);
            // An episode with no walk is skipped, as there is nothing to compare its lines with.
            // The key is inserted last, so only episodes that are really reported get marked.
            if (it == m_Reach.walks.end() || !ep || !reported.insert(key).second) return;
            ReportUnplayed(*ep, it->second);
        };
        for (const auto& r : dirs.rows) report(r.data);
        for (const auto& r : m_Tree.endings.rows) report(r.data);
    }

    void CountSideStory(const DIRECTION_SEQ_DATA& d) {
        auto it = m_Reach.walks.find(StoryWalker::EpisodeKey(d));
        if (it == m_Reach.walks.end()) return;
        // An outcome with badIndex 0 did not stop at a bad ending. The others are added to the
        // reach result itself, so that main rounds and side stories are judged together.
        for (const auto& o : it->second.outcomes)
            if (o.badIndex) m_Reach.badEndings.insert(o.badIndex);
    }

    // Side-story unlocks: 1, 2, 5, 6, 7 a completed story of that kind, 3 a cut scene, 4 a choice.
    bool UnlockExists(const DIRECTION_SEQ_DATA& d) const {
        int n = d.NEED_INDEX;
        switch (d.NEED_TYPE) {
            // Narrower than type 1 for main-story rows: a side story or an ending does not count
            // here, only a prologue or main-story direction.
            case 1: {
                const DIRECTION_SEQ_DATA* m = m_Tree.Direction(n);
                return m && (m->TYPE == kPrologue || m->TYPE == kMainStory);
            }
            case 2: return IsEnding(n, kNormal);
            case 3: return m_CutScenes.count(n) != 0;
            case 4: return IsSelect(n);
            case 5: return IsEnding(n, kHidden);
            case 6: return IsEnding(n, kHappy);
            // Accepts a row of the bad-endings table or an endings row of type kBad.
            case 7: return IsBadEnding(n) || IsEnding(n, kBad);
            default: return false;
        }
    }

    void CheckUnlocks() {
        // Indexed by NEED_TYPE, with slot 0 as a filler. The range test in the loop keeps the
        // index within 1 to 7, so a new unlock type needs a name here as well as a case in
        // UnlockExists.
        static const char* kinds[] = {"", "main-story direction", "normal ending", "cut scene", "choice", "hidden ending",
                                      "happy ending", "bad ending"};
        const auto& t = m_Tree.directions;
        for (const auto& r : t.rows) {
            const auto& d = r.data;
            if (d.TYPE != kSideStory) continue;
            if (d.NEED_TYPE < 1 || d.NEED_TYPE > 7)
                Error(t.file, r.line, "side story " + Num(d.INDEX) + " has NEED_TYPE " + Num(d.NEED_TYPE) + " and never unlocks");
            else if (!UnlockExists(d))
                Error(t.file, r.line,
                      "side story " + Num(d.INDEX) + " unlocks with " + std::string(kinds[d.NEED_TYPE]) + " " +
                          Num(d.NEED_INDEX) + ", which does not exist");
            if (d.QTY < 0) Error(t.file, r.line, "QTY " + Num(d.QTY) + " is a negative price");
        }
    }

    void CheckTables() {
        // Starts as the full list of required keys; each row found strikes its own, and what is
        // left has no row. Keys outside the list are ignored. A table that did not load is
        // skipped, so it does not bring a finding for each key.
        std::set<int> keys = {Constants::kIVALUE_INPUT_NICKNAME_MAX,      Constants::kIVALUE_SHARE_NEWS_PAPER_REWARD,
                              Constants::kIVALUE_SHOW_REVIEW_POPUP,       Constants::kIVALUE_SHOW_REVIEW_RATE,
                              Constants::kIVALUE_SHOW_CONNECT_ACCOUNT,    Constants::kIVALUE_CONNECT_ACCOUNT_REWARD,
                              Constants::kIVALUE_TUTORIAL_IMAGE_SELECT_REWARD,
                              Constants::kIVALUE_INTERSTITIAL_AD_MIN_SCEN_NUMBER,
                              Constants::kIVALUE_INTERSTITIAL_AD_RATE,    Constants::kIVALUE_INVESTIGATION_DELAY,
                              Constants::kIVALUE_MAIL_EXPIRE_DAYS,        Constants::kIVALUE_MAIL_MAX_COUNT,
                              Constants::kIVALUE_EXCHANGE_NICK_PRICE,     Constants::kIVALUE_SHARE_NORMAL_ENDING};
        if (m_Tree.values.loaded) {
            for (const auto& r : m_Tree.values.rows) keys.erase(r.data.INDEX);
            for (int k : keys) Error(m_Tree.values.file, 0, "no row for value key " + Num(k) + "; it would read as 0");
        }
        if (m_Tree.achievements.loaded) {
            const auto& members = EnumInfoOf<kACHIEVEMENT>().members;
            const auto& rows = m_Tree.achievements.rows;
            if (rows.size() != members.size())
                Error(m_Tree.achievements.file, 0,
                      Num(static_cast<int>(rows.size())) + " rows for " + Num(static_cast<int>(members.size())) +
                          " achievements; they are paired by position, so none would load");
            // Bounded by both sizes, because the loop also runs when the counts differ. A row
            // missing from the middle therefore gives the count finding and one more for each
            // later row that has shifted.
            for (size_t i = 0; i < rows.size() && i < members.size(); ++i)
                if (rows[i].data.INDEX != members[i].value)
                    Error(m_Tree.achievements.file, rows[i].line,
                          "row " + Num(static_cast<int>(i) + 1) + " has INDEX " + Num(rows[i].data.INDEX) +
                              " but pairs with achievement " + members[i].name + " (" + Num(members[i].value) + ")");
        }
        if (m_Tree.journal.loaded) {
            std::set<int> steps;
            for (const auto& r : m_Tree.journal.rows) steps.insert(r.data.INDEX);
            for (int i = 1; i <= 5; ++i)
                if (!steps.count(i)) Error(m_Tree.journal.file, 0, "no reward for investigation step " + Num(i));
        }
        const std::set<int> characters = CharacterCodes();
        for (const auto& r : m_Tree.profiles.rows)
            if (!characters.count(r.data.CHAR_CODE))
                Error(m_Tree.profiles.file, r.line, "CHAR_CODE " + Num(r.data.CHAR_CODE) + " is not a character");
        for (const auto& r : m_Tree.reviews.rows)
            if (!characters.count(r.data.CHAR_CODE))
                Error(m_Tree.reviews.file, r.line, "CHAR_CODE " + Num(r.data.CHAR_CODE) + " is not a character");
        // Asks only that some loaded episode line carries the cut scene, not that any play reaches
        // that line.
        for (const auto& r : m_Tree.photos.rows)
            if (!m_CutScenes.count(r.data.CUT_NAME))
                Error(m_Tree.photos.file, r.line,
                      "photo of cut scene " + Num(r.data.CUT_NAME) + ", which no line shows; it never unlocks");
        if (m_Tree.characterConstants) {
            std::set<int> placed;
            for (const auto& p : m_Tree.characterConstants->m_ListOfFacePos) placed.insert(p.CODE);
            for (const auto& [code, where] : m_SpeakerAt)
                if (!placed.count(code))
                    Error(paths::kCharacterConstants, 0,
                          "no face position for character " + Num(code) + " (speaks at " + where.file + ":" +
                              Num(where.line) + ")");
        }
    }

    // A text code the content relies on, with the place that relies on it.
    void Need(int code, const std::string& file, int line, const std::string& what) {
        if (code == 0 || !m_Tree.texts.loaded || m_Tree.HasText(code)) return;
        // Each missing code is reported once, by whichever caller asks first, so the order of the
        // calls in CheckTexts decides which file and line the finding names.
        if (!m_Missing.insert(code).second) return;
        Error(file, line, "text code " + Num(code) + " (" + what + ") is not in " + m_Tree.texts.file);
    }

    void CheckTexts() {
        for (int code : m_ClientCodes) Need(code, m_Tree.texts.file, 0, "used by the client");
        for (const auto& [code, where] : m_SpeakerAt) Need(code, where.file, where.line, "speaker name");
        // Speaker 2 also relies on text 1. When 1 speaks as well, the loop above has already asked
        // for it at its own line.
        if (m_SpeakerAt.count(2) && !m_SpeakerAt.count(1)) Need(1, m_SpeakerAt[2].file, m_SpeakerAt[2].line, "heroine's name");

        const auto& dirs = m_Tree.directions;
        for (const auto& r : dirs.rows) {
            Need(r.data.STRING_INDEX, dirs.file, r.line, "direction description");
            if (r.data.TYPE == kSideStory) {
                std::string nn = TwoDigits(r.data.SCEN_NUMBER);
                // The scene number is padded into the code: number 7 asks for 631007 as title and
                // 632007 as description.
                Need(Code("6310" + nn), dirs.file, r.line, "side-story title");
                Need(Code("6320" + nn), dirs.file, r.line, "side-story description");
            }
        }
        const auto& ends = m_Tree.endings;
        for (const auto& r : ends.rows) {
            Need(r.data.STRING_INDEX, ends.file, r.line, "ending description");
            std::string nn = TwoDigits(r.data.SCEN_NUMBER);
            Need(Code("6232" + nn), ends.file, r.line, "ending name in the case file");
            if (r.data.TYPE != kHidden)
                Need(Code("62321" + Num(r.data.SCEN_NUMBER)), ends.file, r.line, "share message");
        }
        for (const auto& r : m_Tree.badEndings.rows) {
            std::string nn = TwoDigits(r.data.SCEN_NUMBER);
            // Bad ending 7 asks for 623307 and 623407.
            Need(Code("6233" + nn), m_Tree.badEndings.file, r.line, "bad-ending name");
            Need(Code("6234" + nn), m_Tree.badEndings.file, r.line, "bad-ending description");
        }
        // The profile codes use the character's place in the enum, counted from 1, and not its
        // value: the third member needs 621301, 621302 and 621303. Reordering the enum changes
        // which texts are asked for.
        int position = 0;
        for (const auto& m : EnumInfoOf<kCHARACTER>().members) {
            ++position;
            for (int k = 1; k <= 3; ++k)
                Need(Code("621" + Num(position) + "0" + Num(k)), m_Tree.profiles.file, 0,
                     "profile of character " + Num(m.value));
            // Code 1 is left to the call after the loop, which describes it as the heroine's
            // default name.
            if (m.value != 1) Need(m.value, m_Tree.profiles.file, 0, "character name");
        }
        Need(1, m_Tree.profiles.file, 0, "heroine's default name");
        for (const auto& r : m_Tree.profiles.rows)
            for (const auto& c : r.data.COMMENT) Need(c.STRING, m_Tree.profiles.file, r.line, "profile comment");
        for (const auto& r : m_Tree.photos.rows) {
            // Numbers below 100 have no comment code; the test also keeps the subtraction in range.
            if (r.data.CUT_NAME < 100) continue;
            // Cut scene 112 becomes 12 and asks for 622112; 103 is padded and asks for 622103.
            Need(Code("6221" + TwoDigits(r.data.CUT_NAME - 100)), m_Tree.photos.file, r.line, "photo comment");
        }
        for (const auto& r : m_Tree.reviews.rows) {
            Need(r.data.STRING, m_Tree.reviews.file, r.line, "review request");
            Need(r.data.ANS_YES, m_Tree.reviews.file, r.line, "review answer");
            Need(r.data.ANS_NO, m_Tree.reviews.file, r.line, "review answer");
        }
        for (const auto& r : m_Tree.shop.rows) {
            // Texts are asked for only on active rows of tab 2.
            if (r.data.TAB != 2 || !r.data.ACTIVE) continue;
            Need(r.data.INDEX, m_Tree.shop.file, r.line, "shop item name");
            if (r.data.ITEM.empty()) continue;
            int first = r.data.ITEM.front().INDEX;
            // The first item alone picks the description. Any other item gives 0, meaning that no
            // description is required; the test for an empty list above keeps front() valid.
            int desc = first == Constants::kITEM_KEY      ? 3004
                       : first == Constants::kITEM_CLOVER ? 3003
                       : first == Constants::kITEM_REMOVE_AD ? 3005
                                                             : 0;
            if (desc) Need(desc, m_Tree.shop.file, r.line, "shop item description");
        }
    }

    const ContentTree& m_Tree;
    const std::vector<int>& m_ClientCodes;
    Diagnostics& m_Diag;
    std::set<int> m_CutScenes;
    std::map<int, Place> m_SpeakerAt;  // first line each speaker code appears on
    // Codes already reported as missing, so a text used in many places gives one finding.
    std::set<int> m_Missing;
    // Filled by CheckReach, which then adds the bad endings of side stories to it.
    StoryReach m_Reach;
};

}  // namespace

// diag comes in by value and may already hold findings; the Checker appends to this copy through a
// reference, and the copy is returned.
Diagnostics ContentChecker::Check(const ContentTree& tree, const std::vector<int>& clientTextCodes, Diagnostics diag) {
    Checker(tree, clientTextCodes, diag).Run();
    return diag;
}

Diagnostics ContentChecker::Check(const std::string& root, const std::vector<int>& clientTextCodes,
                                  const std::vector<std::string>& artTrees) {
    Diagnostics diag;
    ContentTree tree = ContentTree::Load(root, diag);
    // The load findings travel through the check and come back in front of the new ones. Assigning
    // the result is required, since diag has been moved from.
    diag = Check(tree, clientTextCodes, std::move(diag));
    if (!artTrees.empty()) {
        std::vector<std::string> sources = {root};
        sources.insert(sources.end(), artTrees.begin(), artTrees.end());
        AssetChecker::Check(tree, sources, diag);
    }
    return diag;
}

// On failure returns nothing and sets error; on success error is left as it was. An empty array is
// a valid, empty list, and repeated codes are kept.
std::optional<std::vector<int>> ReadCodeList(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    JsonError e;
    auto doc = ParseJsonDocument(s.str(), e);
    if (!doc || !doc->is_array()) {
        // Without a document the parser's message explains the failure; with one, the text was
        // valid JSON but not an array.
        error = path + ": " + (doc ? "should be a JSON array of text codes" : e.message);
        return std::nullopt;
    }
    std::vector<int> codes;
    for (const auto& v : *doc) {
        // Stricter than "is a number": 3.0 is parsed as floating point and fails. One bad entry
        // rejects the whole list.
        if (!v.is_number_integer()) {
            error = path + ": every entry should be a whole number";
            return std::nullopt;
        }
        codes.push_back(v.get<int>());
    }
    return codes;
}

}  // namespace pack
