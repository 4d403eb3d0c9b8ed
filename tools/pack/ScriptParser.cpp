/*
 * Reads one story script line by line into the rows of a ScriptFile. Run finds the indent and
 * first word of a line and hands it on: header lines make story and bad ending rows, @ lines
 * gather attributes in `pending`, and the next spoken line takes them over. Choices and options
 * open a state that indentation closes again, so what a line means depends on the lines before it.
 * The first problem sets `failed` and ends the script, and Parse then gives back nothing. Line
 * numbers are given out at the end, when the order of lines is final.
 */
#include "ScriptParser.h"

#include <cctype>
#include <sstream>

namespace pack {
namespace {

// Characters before byte `offset`: columns count what the writer sees, not UTF-8 bytes.
int Column(const std::string& line, size_t offset) {
    // Starts at 1 and adds one for each byte that is not a UTF-8 continuation byte (10xxxxxx). For
    // a line of two three-byte letters, offset 3 is the second letter: one leading byte was
    // passed, so the column is 2.
    int n = 1;
    for (size_t i = 0; i < offset && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// `offset` is the byte in the line where the token starts, at the opening quote for a quoted one.
// `quoted` lets callers tell a caption from a bare word, which the text alone no longer shows.
struct Token {
    std::string text;
    size_t offset = 0;
    bool quoted = false;
};

// Splits on spaces; "..." is one token with \" and \\ inside. False with `error` on an
// unclosed quote.
bool Tokenize(const std::string& line, size_t from, std::vector<Token>& out, size_t& errorAt) {
    size_t i = from;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        Token t;
        t.offset = i;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash takes the next character as it is, whichever it is, so \" does not
                // close the quote.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    t.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    // The token ends with its quote, even when no space follows: "a"b gives the
                    // two tokens a and b. A quote in the middle of a bare word has no special
                    // meaning.
                    ++i;
                    break;
                } else {
                    t.text += line[i++];
                }
            }
            if (!closed) {
                // Points at the opening quote, since the end of the line would not show the writer
                // which quote is meant.
                errorAt = t.offset;
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
        }
        out.push_back(t);
    }
    return true;
}

// Offset of the first byte that is not valid UTF-8, npos when the line is valid.
size_t BadUtf8At(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The number of leading one bits gives the length of the sequence; 0 stands for a byte
        // that cannot start one, such as a stray continuation byte.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Also refuses a sequence cut off by the end of the line, which keeps the loop below
        // inside the string, and the lead bytes C0 and C1, which could only spell ASCII in two
        // bytes.
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return i;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i;
        i += n;
    }
    return std::string::npos;
}

// At most nine characters, sign included, so std::stoi cannot overflow: 999999999 fits a 32-bit
// int. Takes "-5" but not "+5", "-" or "5a", and leaves `out` alone when it refuses.
bool ToInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    out = std::stoi(s);
    return true;
}

// Descriptions written with "about" get text code 680000 + the direction's id.
constexpr int kAboutCodeBase = 680000;

// The place in this list is the number written to BG_EFFECT, so "shake" is 4. Reordering it
// changes compiled scripts, and the loop in Directive counts on eight names.
const char* const kEffects[] = {"none", "fade-out", "fade-in", "flicker", "shake", "dark", "recall", "highlight"};

// The state of one script while it is read. It holds references to the caller's file name and
// maps, so it must not outlive the call to Parse, and it serves for one file only.
struct Parser {
    const std::string& file;
    const std::map<std::string, int>& cast;
    const std::map<int, std::string>& codeNames;
    Diagnostics& diag;
    ScriptFile out;

    // The line being read. Fail and Pos count columns in it, so offsets given to them must be byte
    // offsets in this string.
    std::string line;
    int lineNo = 0;
    // Set by the first problem and never cleared. Methods that call another step check it
    // afterwards, because those steps return nothing.
    bool failed = false;

    // Attributes written with "@" lines, waiting for the line they apply to.
    EPISODE_DATA pending;
    bool hasPending = false;
    // Set by "@box", so that Spoken knows not to put its own default box style over the writer's.
    bool pendingBox = false;
    ScriptPos pendingPos;

    // The open choice: its code, whether it is timed, and the option whose branch is open.
    int choiceCode = 0;
    // Carried from the choice line to its options, where it becomes TIME_LIMIT.
    bool choiceTimed = false;
    int choiceOptions = 0;
    ScriptPos choicePos;
    int optionIndent = -1;  // -1: no branch open
    // Counted up for each option and never set back, so no two branches of a script share a
    // number; 0 is left for common lines.
    int branch = 0;         // SCRIPT_TYPE of the open branch
    int branchBad = 0;      // BAD_INDEX for the branch's first line
    // Equal to out.lines.size() while the branch is still empty, which is how Spoken knows its
    // first line and CloseBranch an empty branch.
    size_t branchFirst = 0; // index of the branch's first line in out.lines
    bool bodyStarted = false;

    // Only the first message gets through: those after it would mostly follow from the state the
    // first one left behind.
    void Fail(size_t offset, const std::string& message) {
        if (failed) return;
        failed = true;
        diag.Error(file, lineNo, Column(line, offset), message);
    }

    ScriptPos Pos(size_t offset) const { return {file, lineNo, Column(line, offset)}; }

    // Takes the index and not the token, so callers may pass one past the end; a missing number is
    // then reported at the end of the line. With ++i as the index, a caller steps over a word and
    // its value together.
    bool Number(const std::vector<Token>& t, size_t i, int& v, const std::string& what) {
        if (i >= t.size()) {
            Fail(line.size(), what + " needs a number after it");
            return false;
        }
        if (!ToInt(t[i].text, v)) {
            Fail(t[i].offset, what + " needs a number, not \"" + t[i].text + "\"");
            return false;
        }
        return true;
    }

    // One line makes one row. A bad ending is short and handled first; the other kinds share the
    // loop over word and value pairs, in which each word is accepted only for the kinds that have
    // it.
    void Header(const std::vector<Token>& t) {
        const std::string& kind = t[0].text;
        if (bodyStarted) return Fail(t[0].offset, "\"" + kind + "\" belongs at the top of the file, before the first line");
        int id = 0;
        if (!Number(t, 1, id, "\"" + kind + "\"")) return;
        ScriptPos pos = Pos(t[0].offset);
        if (kind == "bad") {
            BAD_ENDING_DATA b;
            b.BAD_INDEX = id;
            for (size_t i = 2; i < t.size(); ++i) {
                if (t[i].text == "scene") {
                    if (!Number(t, ++i, b.SCEN_NUMBER, "scene")) return;
                } else {
                    return Fail(t[i].offset, "unknown word \"" + t[i].text + "\" in a bad ending (write: bad ID scene N)");
                }
            }
            out.badEndings.push_back({b, pos});
            return;
        }
        DIRECTION_SEQ_DATA d;
        ENDING_SEQ_DATA e;
        // Lets the shared fields be filled in one place whichever row is built. Both rows exist,
        // but only the one that fits `kind` is stored at the end.
        BASE_DIRECTION_SEQ_DATA& base = kind == "ending" ? static_cast<BASE_DIRECTION_SEQ_DATA&>(e) : d;
        base.INDEX = id;
        // Both names are the script's stem, the same name ScriptCompiler gives the episode and
        // line-text files it writes for this script.
        base.DIRECTION_FILE = out.stem;
        base.SCRIPT_FILE = out.stem;
        std::string about;
        ScriptPos aboutPos;
        // An ending gets 0 only for the moment: its kind, read just below, sets the number, and a
        // missing or unknown kind is an error.
        base.TYPE = kind == "prologue" ? 1 : kind == "episode" ? 2 : kind == "side" ? 5 : 0;
        // Words 0 and 1 are the kind and the id.
        size_t i = 2;
        if (kind == "ending") {
            static const std::map<std::string, int> types = {{"hidden", 91}, {"happy", 92}, {"normal", 93}, {"bad", 94}};
            auto it = i < t.size() ? types.find(t[i].text) : types.end();
            if (it == types.end())
                return Fail(i < t.size() ? t[i].offset : line.size(), "an ending needs its kind after its id: happy, normal, hidden or bad");
            base.TYPE = it->second;
            ++i;
        }
        for (; i < t.size(); ++i) {
            const std::string& w = t[i].text;
            if (w == "scene") {
                if (!Number(t, ++i, base.SCEN_NUMBER, "scene")) return;
            } else if (w == "next" && kind != "ending" && kind != "side") {
                if (!Number(t, ++i, base.NEXT_SCEN_NUMBER, "next")) return;
            } else if (w == "text") {
                if (!Number(t, ++i, base.STRING_INDEX, "text")) return;
            } else if (w == "about") {
                // The quotes are required, or the first bare word would be taken for the whole
                // description and the rest for unknown words.
                if (i + 1 >= t.size() || !t[i + 1].quoted) return Fail(i + 1 < t.size() ? t[i + 1].offset : line.size(), "\"about\" takes the description in quotes");
                about = t[++i].text;
                aboutPos = Pos(t[i].offset);
            } else if (w == "price" && kind == "side") {
                if (!Number(t, ++i, d.QTY, "price")) return;
            } else if ((w == "if" && kind == "episode") || (w == "unlock" && kind == "side")) {
                static const std::map<std::string, int> conditions = {{"story", 1}, {"ending", 2}, {"cut", 3}, {"choice", 4}};
                static const std::map<std::string, int> unlocks = {{"story", 1}, {"normal-ending", 2}, {"cut", 3}, {"choice", 4},
                                                                   {"hidden-ending", 5}, {"happy-ending", 6}, {"bad-ending", 7}};
                // The two words have vocabularies of their own: 2 is "ending" after "if" but
                // "normal-ending" after "unlock". The error lists only the names that fit the word
                // used.
                const auto& names = w == "if" ? conditions : unlocks;
                auto it = i + 1 < t.size() ? names.find(t[i + 1].text) : names.end();
                if (it == names.end()) {
                    std::string list;
                    for (const auto& [n, v] : names) list += (list.empty() ? "" : ", ") + n;
                    return Fail(i + 1 < t.size() ? t[i + 1].offset : line.size(), "\"" + w + "\" takes one of " + list + ", then a number");
                }
                d.NEED_TYPE = it->second;
                // Moves from the word over its condition to the number. In "if choice 7" NEED_TYPE
                // becomes 4 and NEED_INDEX 7, and the loop's own step then goes on behind the 7.
                i += 2;
                if (!Number(t, i, d.NEED_INDEX, w + " " + it->first)) return;
            } else if (w == "after" && kind == "ending") {
                if (!Number(t, ++i, e.RESULT_INDEX, "after")) return;
            } else if (w == "needs" && kind == "ending") {
                if (i + 1 >= t.size()) return Fail(line.size(), "\"needs\" takes the choices the ending needs");
                // Takes the rest of the line, so "needs" has to be the last word: "needs 3 7"
                // stores two ids, while a word such as "scene" after them is reported as not being
                // a number.
                while (i + 1 < t.size()) {
                    int n = 0;
                    if (!Number(t, ++i, n, "needs")) return;
                    e.NEED_INDEX.push_back(INDEX_DATA{n});
                }
            } else {
                return Fail(t[i].offset, "unknown word \"" + w + "\" in the " + kind + " line");
            }
        }
        if (aboutPos.line) {
            if (base.STRING_INDEX) return Fail(t[0].offset, "give the description either as \"text CODE\" or as \"about\", not both");
            // The code follows from the id, so it never moves when scripts are edited.
            base.STRING_INDEX = kAboutCodeBase + id;
            // The description does not go into the row, only its code does; ScriptCompiler adds
            // the words to the text table. Id 12 gives code 680012.
            out.texts.push_back({STRING_DATA{base.STRING_INDEX, about}, aboutPos});
        }
        if (kind == "ending") out.endings.push_back({e, pos});
        else out.directions.push_back({d, pos});
    }

    // Only fills `pending`; the row is made when Spoken takes it over. Several @ lines add up, and
    // when one is repeated the later value wins.
    void Directive(const std::vector<Token>& t) {
        std::string name = t[0].text.substr(1);
        // The first @ line of a group keeps the position, so problems with the row's attributes
        // point to the top of the group.
        if (!hasPending) pendingPos = Pos(t[0].offset);
        hasPending = true;
        auto one = [&](std::string& field) {
            if (t.size() != 2) return Fail(t[0].offset, "@" + name + " takes one name");
            field = t[1].text;
        };
        if (name == "music") {
            // "stop" is a word of the script language and is stored as "1"; other words go in as
            // they are.
            if (t.size() == 2 && t[1].text == "stop") pending.BGM = "1";
            else one(pending.BGM);
        } else if (name == "sound") {
            one(pending.SOUND);
        } else if (name == "voice") {
            one(pending.TEXT.VOICE);
        } else if (name == "bg") {
            one(pending.BG.BG_IMG);
        } else if (name == "vibrate") {
            if (t.size() != 1) return Fail(t[1].offset, "@vibrate takes nothing");
            pending.VIB = 1;
        } else if (name == "effect") {
            if (t.size() != 2) return Fail(t[0].offset, "@effect takes one effect");
            for (int i = 0; i < 8; ++i)
                if (t[1].text == kEffects[i]) {
                    pending.BG.BG_EFFECT = i;
                    return;
                }
            Fail(t[1].offset, "unknown effect \"" + t[1].text +
                                  "\" (none, fade-out, fade-in, flicker, shake, dark, recall, highlight)");
        } else if (name == "speed") {
            if (t.size() != 2) return Fail(t[0].offset, "@speed takes one number");
            try {
                size_t used = 0;
                pending.TEXT.TEXT_SPEED = std::stof(t[1].text, &used);
                // std::stof stops at the first character it cannot use and would read "1.5x" as
                // 1.5. The throw sends such leftovers to the same message as text that is no
                // number or out of range.
                if (used != t[1].text.size()) throw 0;
            } catch (...) {
                Fail(t[1].offset, "@speed takes a number, not \"" + t[1].text + "\"");
            }
        } else if (name == "box") {
            int box = 0;
            if (!Number(t, 1, box, "@box")) return;
            // Any number is taken here. Whether it is a known box style is for ScriptLint to say.
            pending.TEXT.TEXT_BOX = box;
            pendingBox = true;
        } else if (name == "cut") {
            if (t.size() < 2) return Fail(t[0].offset, "@cut takes a cut scene number and/or \"check\"");
            // The cut scene number counts only as the first word, while the others may come in any
            // order: "@cut 12 check x 30" sets CUT_NAME to 12, CUT_CHECK to 1 and CUT_X to 30.
            for (size_t i = 1; i < t.size(); ++i) {
                int n = 0;
                if (t[i].text == "check") pending.CUT_SCENE.CUT_CHECK = 1;
                else if (t[i].text == "x") {
                    if (!Number(t, ++i, pending.CUT_SCENE.CUT_X, "x")) return;
                } else if (t[i].text == "y") {
                    if (!Number(t, ++i, pending.CUT_SCENE.CUT_Y, "y")) return;
                } else if (ToInt(t[i].text, n) && i == 1) pending.CUT_SCENE.CUT_NAME = n;
                else return Fail(t[i].offset, "unknown word \"" + t[i].text + "\" after @cut (write: @cut NUMBER [check] [x X] [y Y])");
            }
        } else {
            Fail(t[0].offset, "unknown direction \"@" + name + "\" (music, sound, vibrate, bg, effect, voice, speed, box, cut)");
        }
    }

    // Called whenever something ends the open branch: the next option, a line that is not indented
    // under it, a new choice or the end of the file. The branch must hold a line by then. The
    // number in `branch` stays, for the next option to count on from.
    void CloseBranch() {
        if (optionIndent < 0) return;
        if (branchFirst >= out.lines.size() || out.lines.back().row.SCRIPT_TYPE != branch)
            return Fail(0, "the option above has no lines: indent the lines its branch plays under it");
        optionIndent = -1;
    }

    void CloseChoice() {
        CloseBranch();
        if (choiceCode != 0 && choiceOptions == 0 && !failed) {
            // Reported without Fail, because the place to show is the choice line and not the line
            // that closed it; `failed` therefore has to be set by hand.
            diag.Error(file, choicePos.line, choicePos.column, "choice " + std::to_string(choiceCode) + " has no options");
            failed = true;
        }
        choiceCode = 0;
    }

    void Choice(const std::vector<Token>& t, int indent) {
        // Only a choice indented under an open branch is refused. One without indent closes the
        // branch and the choice before it.
        if (indent > 0 && optionIndent >= 0) return Fail(t[0].offset, "a choice inside a branch is not supported: end the branch first");
        CloseChoice();
        if (failed) return;
        if (hasPending) return Fail(t[0].offset, "the @ lines above apply to no line: a choice needs a line before it, not directions");
        int code = 0;
        if (!Number(t, 1, code, "choice")) return;
        // The choice has no row of its own: it hangs on the common line above, so that line must
        // exist and must belong to no branch.
        if (out.lines.empty() || out.lines.back().row.SCRIPT_TYPE != 0 || out.lines.back().label)
            return Fail(t[0].offset, "a choice opens after a common line (the question): write that line just above");
        if (out.lines.back().row.ESCAPE) return Fail(t[0].offset, "the line above ends the episode; a choice after it never opens");
        for (size_t i = 2; i < t.size(); ++i) {
            if (t[i].text == "timed") choiceTimed = true;
            else return Fail(t[i].offset, "unknown word \"" + t[i].text + "\" after choice (only \"timed\")");
        }
        // choiceTimed still holds the value of the choice before, so a bare "choice CODE" has to
        // clear it.
        if (t.size() <= 2) choiceTimed = false;
        // Marks the question line as the one that opens the choice; the options carry the same
        // code in their SELECT_CODE.
        out.lines.back().row.SELECT_CODE = code;
        choiceCode = code;
        choiceOptions = 0;
        choicePos = Pos(t[0].offset);
    }

    // An option adds two things: a SELECT_DATA row, and a label line among the script's lines that
    // holds its caption. It then opens its branch, which lasts until a line is no longer indented
    // deeper than the option.
    void Option(const std::vector<Token>& t, int indent) {
        if (choiceCode == 0) return Fail(t[0].offset, "an option belongs under a choice line (choice CODE)");
        CloseBranch();
        if (failed) return;
        if (hasPending) return Fail(t[0].offset, "the @ lines above apply to no line: put them inside the branch");
        SELECT_DATA s;
        s.SELECT_CODE = choiceCode;
        if (!Number(t, 1, s.SELECT_INDEX, "option")) return;
        // The caption must be quoted, so a forgotten one cannot make the first word after the id,
        // such as "price", into the button's text.
        if (t.size() < 3 || !t[2].quoted) return Fail(t.size() < 3 ? line.size() : t[2].offset, "an option needs its caption in quotes after its id");
        int bad = 0;
        for (size_t i = 3; i < t.size(); ++i) {
            const std::string& w = t[i].text;
            if (w == "picture") {
                if (i + 1 >= t.size()) return Fail(line.size(), "picture takes a picture name");
                s.IMAGE = t[++i].text;
            } else if (w == "price") {
                if (!Number(t, ++i, s.QTY, "price")) return;
            } else if (w == "ad") {
                s.ADVERTISEMENT = 1;
            } else if (w == "next") {
                if (!Number(t, ++i, s.DIR_INDEX, "next")) return;
            } else if (w == "bad") {
                if (!Number(t, ++i, bad, "bad")) return;
            } else {
                return Fail(t[i].offset, "unknown word \"" + w + "\" in an option (picture, price, ad, next, bad)");
            }
        }
        s.TIME_LIMIT = choiceTimed ? 1 : 0;
        ++choiceOptions;
        ScriptLine label;
        label.label = true;
        label.text = t[2].text;
        label.pos = Pos(t[2].offset);
        label.attrsPos = Pos(t[0].offset);
        // The label takes the branch's number, and the lines under it get the same one in Spoken.
        label.row.SCRIPT_TYPE = ++branch;
        label.row.TEXT.TEXT_BOX = 1;
        out.lines.push_back(label);
        s.INDEX_BUTTON = static_cast<int>(out.lines.size());
        out.options.push_back({s, Pos(t[0].offset)});
        optionIndent = indent;
        // Kept until the first line of the branch arrives, which carries it as BAD_INDEX.
        branchBad = bad;
        branchFirst = out.lines.size();
    }

    // Adds no line of its own but marks the one before it. The indent decides what it ends: the
    // open branch, or the common lines after the choice has been closed.
    void End(size_t offset, int indent) {
        if (hasPending) return Fail(offset, "the @ lines above apply to no line: \"end\" ends the line before them");
        bool inBranch = optionIndent >= 0 && indent > optionIndent;
        if (!inBranch) CloseChoice();
        if (failed) return;
        // A label is never played, so it cannot end the episode; in a branch the line above must
        // belong to that same branch.
        if (out.lines.empty() || out.lines.back().label || (inBranch && out.lines.back().row.SCRIPT_TYPE != branch))
            return Fail(offset, "\"end\" ends the line above it, and there is none");
        // An "end" without indent right below a branch could be meant for either, so it is refused
        // and not guessed.
        if (!inBranch && out.lines.back().row.SCRIPT_TYPE != 0)
            return Fail(offset, "\"end\" here would end the branch above: indent it under the option to end the branch");
        out.lines.back().row.ESCAPE = 1;
    }

    // Makes one played line, speech or narration. It first settles whether the line still belongs
    // to the open branch, then takes the waiting attributes, and splits off the speaker last.
    void Spoken(size_t at, int indent) {
        bool inBranch = optionIndent >= 0 && indent > optionIndent;
        if (!inBranch) CloseChoice();
        if (failed) return;
        ScriptLine l;
        // Takes over the gathered attributes, after which they are cleared: they apply to this one
        // line and must not leak into the next.
        l.row = pending;
        l.boxGiven = pendingBox;
        l.attrsPos = hasPending ? pendingPos : Pos(at);
        hasPending = false;
        pendingBox = false;
        pending = EPISODE_DATA{};
        std::string body = line.substr(at);
        bool forcedNarration = body.rfind("| ", 0) == 0;  // "| words": narration, whatever the words
        if (forcedNarration) {
            body = body.substr(2);
            // Moves along with the shortened body, so columns in messages still count from the
            // start of the real line.
            at += 2;
        }
        // "name: words" or "name (face, stand): words" is speech; anything else narration.
        // A first word followed by ':' must be a speaker, or a typo would turn into narration.
        size_t nameEnd = 0;
        while (nameEnd < body.size() && body[nameEnd] != ' ' && body[nameEnd] != ':' && body[nameEnd] != '(') ++nameEnd;
        size_t k = nameEnd;
        std::string opts;
        size_t optsAt = 0;
        bool speech = false;
        // Speech needs ':' straight after the name with a space or nothing behind it, or straight
        // after a closing bracket. So "10:30 and no one came" stays narration, as does "He
        // (sighing) left".
        if (nameEnd > 0 && !forcedNarration) {
            while (k < body.size() && body[k] == ' ') ++k;
            if (k < body.size() && body[k] == '(') {
                size_t close = body.find(')', k);
                if (close != std::string::npos && close + 1 < body.size() && body[close + 1] == ':') {
                    opts = body.substr(k + 1, close - k - 1);
                    optsAt = k + 1;
                    k = close + 1;
                    speech = true;
                }
            } else if (k == nameEnd && k < body.size() && body[k] == ':' && (k + 1 == body.size() || body[k + 1] == ' ')) {
                speech = true;
            }
        }
        if (speech) {
            std::string name = body.substr(0, nameEnd);
            int code = 0;
            size_t hash = name.find('#');
            // For names shared by several characters: the number picks the one, and the name must
            // still match it, so a mistyped code is found. Without a number after '#', the whole
            // word is looked up in the cast.
            if (hash != std::string::npos && ToInt(name.substr(hash + 1), code)) {
                auto it = codeNames.find(code);
                if (it == codeNames.end() || it->second != name.substr(0, hash))
                    return Fail(at, "\"" + name + "\": character " + std::to_string(code) + " is not named \"" + name.substr(0, hash) + "\"");
            } else {
                auto it = cast.find(name);
                if (it == cast.end()) {
                    std::string list;
                    for (const auto& [n, c] : cast) list += (list.empty() ? "" : ", ") + n;
                    return Fail(at, "unknown speaker \"" + name + "\" (the cast: " + list +
                                        "); a narration line that starts with a word and ':' is written \"| words\"");
                }
                code = it->second;
            }
            l.row.CHARACTER.CHAR_CODE = code;
            // Box 3 is the default for speech and 1 for narration; a box given with "@box" is left
            // as it is.
            if (!l.boxGiven) l.row.TEXT.TEXT_BOX = 3;
            std::stringstream ss(opts);
            std::string part;
            // Follows the start of each part within the body, so an error points at the very part
            // and not at the speaker.
            size_t partAt = optsAt;
            while (std::getline(ss, part, ',')) {
                // Spaces around a part are dropped. An empty part between commas becomes "" and is
                // refused, while "()" has no parts and is accepted.
                size_t b = part.find_first_not_of(' '), e = part.find_last_not_of(' ');
                std::string p = b == std::string::npos ? "" : part.substr(b, e - b + 1);
                int face = 0;
                if (p == "stand") l.row.CHARACTER.CHAR_STAND = 1;
                else if (ToInt(p, face)) l.row.CHARACTER.CHAR_FACE = face;
                else return Fail(at + partAt + (b == std::string::npos ? 0 : b), "in (...) after a speaker write a face number and/or \"stand\", not \"" + p + "\"");
                // The extra one is the comma that std::getline took away.
                partAt += part.size() + 1;
            }
            // `k` stands on the ':', and the spaces behind it do not belong to the words.
            size_t words = k + 1;
            while (words < body.size() && body[words] == ' ') ++words;
            l.text = body.substr(words);
            l.pos = Pos(at + words);
        } else {
            if (!l.boxGiven) l.row.TEXT.TEXT_BOX = 1;
            l.text = body;
            l.pos = Pos(at);
        }
        // Only the first line of a branch gets the bad ending's id, the line where ScriptLint
        // looks for it. Common lines keep the SCRIPT_TYPE they were made with.
        if (inBranch) {
            l.row.SCRIPT_TYPE = branch;
            if (out.lines.size() == branchFirst) l.row.BAD_INDEX = branchBad;
        }
        out.lines.push_back(l);
    }

    // The main loop, and the checks that can only be made once the file has ended. Reading stops
    // at the first problem.
    void Run(const std::string& text) {
        std::istringstream in(text);
        while (!failed && std::getline(in, line)) {
            ++lineNo;
            // std::getline leaves the '\r' of a CRLF file in place, where it would end up in the
            // last word.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Drops a UTF-8 byte order mark before anything is looked at, or it would stick to the
            // first word and hide a header keyword.
            if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = line.substr(3);
            if (size_t bad = BadUtf8At(line); bad != std::string::npos) {
                Fail(bad, "this is not UTF-8 text: save the script as UTF-8");
                break;
            }
            size_t at = 0;
            int indent = 0;
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
                // A tab counts as four columns of indent, whatever the writer's editor shows, so
                // mixed tabs and spaces are compared by that measure.
                indent += line[at] == '\t' ? 4 : 1;
                ++at;
            }
            if (at == line.size() || line[at] == '#') continue;
            std::vector<Token> t;
            size_t errorAt = 0;
            std::string first = line.substr(at, line.find(' ', at) == std::string::npos ? std::string::npos : line.find(' ', at) - at);
            bool keyword = first == "prologue" || first == "episode" || first == "side" || first == "ending" ||
                           first == "bad" || first == "choice" || first == "option" || first == "end" || first[0] == '@';
            // Only lines that start with a keyword are split into tokens. In spoken lines quotes
            // are plain text, and an odd number of them must not be an error.
            if (keyword && !Tokenize(line, at, t, errorAt)) {
                Fail(errorAt, "this quote is never closed");
                break;
            }
            if (first == "prologue" || first == "episode" || first == "side" || first == "ending" || first == "bad") {
                if (indent > 0) { Fail(at, "\"" + first + "\" belongs at the top of the file, not indented"); break; }
                Header(t);
                continue;
            }
            // Anything but a header, a comment or a blank line starts the body, @ lines included,
            // and headers are refused from here on.
            bodyStarted = true;
            // "end" is a command only when it stands alone; a line such as "end of the road" falls
            // through to Spoken and is read as words.
            if (first[0] == '@') Directive(t);
            else if (first == "choice") Choice(t, indent);
            else if (first == "option") Option(t, indent);
            else if (first == "end" && t.size() == 1) End(at, indent);
            else Spoken(at, indent);
        }
        if (failed) return;
        // Problems found by closing the last branch belong to no line that was read, so they are
        // told one line past the end, at column 1.
        lineNo = lineNo + 1;
        line.clear();
        if (hasPending) {
            // Told at the first of the waiting @ lines and not at the end of the file, because
            // that is what the writer has to move or remove.
            diag.Error(file, pendingPos.line, pendingPos.column, "the @ lines here apply to no line: the file ends after them");
            failed = true;
            return;
        }
        // The file's end closes what is still open, so a choice without options or an option
        // without lines is found here too.
        CloseChoice();
        if (failed) return;
        if (out.lines.empty()) {
            diag.Error(file, 0, "the script has no lines");
            failed = true;
            return;
        }
        if (out.directions.empty() && out.endings.empty()) {
            diag.Error(file, 1, 1, "the script does not say what it is: start it with a prologue, episode, side or ending line");
            failed = true;
            return;
        }
        // The last line always ends the episode.
        out.lines.back().row.ESCAPE = 1;
        // Numbered only now that all lines are in place. Labels are counted as well, which keeps
        // INDEX in step with the INDEX_BUTTON values stored earlier.
        for (size_t i = 0; i < out.lines.size(); ++i) out.lines[i].row.INDEX = static_cast<int>(i + 1);
    }
};

}  // namespace

// Sets up the state for one script and runs it. `file` is the name used in positions and messages,
// `cast` and `codeNames` are two views of the same characters. On failure there is no partial
// result, only the problem in `diag`.
std::optional<ScriptFile> ScriptParser::Parse(const std::string& file, const std::string& text,
                                              const std::map<std::string, int>& cast,
                                              const std::map<int, std::string>& codeNames, Diagnostics& diag) {
    Parser p{file, cast, codeNames, diag, {}};
    p.out.file = file;
    // "Story/EP_05.story" gives the stem "EP_05". It must be set before Run, because header rows
    // copy it. Without a '/', find_last_of gives npos, which plus one is 0, so the whole name is
    // used.
    std::string name = file.substr(file.find_last_of('/') + 1);
    p.out.stem = name.substr(0, name.rfind('.'));
    p.Run(text);
    if (p.failed) return std::nullopt;
    // A member is not moved by a plain return, so std::move is what saves copying all the rows.
    return std::move(p.out);
}

}  // namespace pack
