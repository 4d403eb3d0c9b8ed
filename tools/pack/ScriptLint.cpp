/*
 * Measures and checks parsed scripts the way a player would meet them, and reports at script
 * positions. Lint takes each line through the same markup parser and layout that UILabel offers,
 * with the longest nickname filled in, and compares the rows needed with the rows its box or
 * button holds. It then looks at the raw text for broken tags and placeholders, and at each
 * option's branch to see whether a fatal one ends the episode. It relies on ScriptParser's
 * numbering, where an option's INDEX_BUTTON is the 1-based place of its label line.
 */
#include "ScriptLint.h"

#include "JsonRows.h"
#include "engine/meta/RecordJson.h"
#include "engine/render/Font.h"
#include "engine/ui/UILabel.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace pack {
namespace {

// The story screen's text areas (UIScript::ShowLine and the UISelectText prefab): the talk
// label is 30 px with 8 px between rows, and drops the rows that do not fit; a caption is
// 30 px in 440 x 80 and shrinks when it does not fit.
constexpr int kTalkFontSize = 30;
constexpr float kTalkSpacing = 8;
constexpr int kCaptionFontSize = 30;
constexpr float kCaptionWidth = 440, kCaptionHeight = 80;
// Longest nickname when the value table does not say (VALUE 100).
constexpr int kDefaultNicknameMax = 10;

// Size in pixels, and the words the message uses for the box.
struct Box {
    float width, height;
    const char* name;
};

// The order of the tests matters: a monologue gets the wide box even when the speaker is character
// 1 or 2. An unknown box style is measured as a conversation box, and Lint reports the style
// itself.
Box BoxOf(const EPISODE_DATA& row) {
    int code = row.CHARACTER.CHAR_CODE;
    if (row.TEXT.TEXT_BOX == 1) return {620, 160, "the monologue box"};
    if (code == 1 || code == 2) return {400, 160, "the conversation box with the heroine's portrait"};
    return {620, 190, "the conversation box"};
}

// Takes the first row with INDEX 100 and a VALUE above 0. Without one the default applies, so the
// result is at least 1.
int NicknameMax(const std::string& root) {
    std::ifstream in(root + "/Scripts/VALUE.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    JsonError error;
    if (auto rows = ParseJsonRows(text.str(), error))
        for (const auto& j : rows->array) {
            VALUE_DATA v;
            if (j.is_object() && nm_json::ReadJson(j, v) && v.INDEX == 100 && v.VALUE > 0) return v.VALUE;
        }
    return kDefaultNicknameMax;
}

// The text as shown to a player with the longest nickname.
std::string Shown(const std::string& text, const std::string& nickname) {
    std::string s = text;
    // The search goes on behind the inserted name, so the name itself is never searched again and
    // the loop must end. The 3 is the length of "{0}".
    for (size_t at = s.find("{0}"); at != std::string::npos; at = s.find("{0}", at + nickname.size())) s.replace(at, 3, nickname);
    return s;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An empty string counts as blank too, since nothing is found in it. Only spaces and tabs are
// skipped; a full-width space counts as a word.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

// One pass over the bytes with a depth counter: a colour tag raises it and "[-]" lowers it, so
// tags may be nested. Brackets around ordinary words are passed over as text.
std::vector<std::string> ScriptLint::MarkupProblems(const std::string& s) {
    std::vector<std::string> out;
    // Colour tags still waiting for their "[-]". It never goes below zero: a stray "[-]" is
    // reported and not counted.
    int open = 0;
    bool malformed = false;
    std::string firstOpen;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '[') {
            size_t close = s.find(']', i);
            std::string tag = close == std::string::npos ? s.substr(i) : s.substr(i, close - i + 1);
            if (tag == "[-]") {
                if (open == 0) out.push_back("\"[-]\" closes a colour that was never opened");
                else --open;
                // Two here and one from the loop's own step pass the three characters of "[-]".
                i += 2;
                continue;
            }
            // Only what looks like a colour tag is one; "[속보]" is text.
            std::string inner = close == std::string::npos ? s.substr(i + 1) : s.substr(i + 1, close - i - 1);
            // A tag is suspected when it has at most 10 characters, all of them hex digits, '-' or
            // '#'. So "[FF00]" and "[#FF0000]" go on to be reported as malformed, "[FF0000]"
            // passes as a colour, and "[Hello]" is text.
            bool hexish = !inner.empty() && inner.size() <= 10;
            for (char c : inner) hexish = hexish && (IsHex(c) || c == '-' || c == '#');
            if (!hexish) continue;
            if (close != std::string::npos && (inner.size() == 6 || inner.size() == 8) &&
                inner.find_first_of("-#") == std::string::npos) {
                // Remembered only when the depth leaves zero, so the message at the end names the
                // outermost open tag.
                if (open++ == 0) firstOpen = tag;
                i = close;
                continue;
            }
            out.push_back("malformed colour tag \"" + tag + "\": write [RRGGBB] with six hex digits, and close it with [-]");
            // Taken as an opening tag, so its "[-]" is not reported a second time.
            if (close != std::string::npos) {
                ++open;
                firstOpen = firstOpen.empty() ? tag : firstOpen;
                i = close;
                // One malformed tag keeps the "never closed" message at the end quiet, because the
                // depth is only a guess from then on.
                malformed = true;
            }
        } else if (s[i] == '{') {
            if (s.compare(i, 3, "{0}") == 0) {
                i += 2;
                continue;
            }
            size_t close = s.find('}', i);
            // Quotes the placeholder up to its brace when that is at most 8 bytes away, and
            // otherwise just its first 4 bytes, so a lone '{' does not pull half the line into the
            // message.
            std::string tag = close == std::string::npos || close - i > 8 ? s.substr(i, 4) : s.substr(i, close - i + 1);
            out.push_back("placeholder \"" + tag + "\": only {0} (the heroine's name) is filled in");
            if (close != std::string::npos && close - i <= 8) i = close;
        }
    }
    if (open > 0 && !malformed) out.push_back("colour " + firstOpen + " is never closed with [-]");
    return out;
}

void ScriptLint::Lint(const std::vector<ScriptFile>& scripts, const std::string& root, Diagnostics& diag) {
    std::string nickname;
    // The worst case: a name of the greatest length made of wide letters. If it fits, shorter
    // names of such letters fit too.
    for (int i = NicknameMax(root); i > 0; --i) nickname += "가";  // a full-width syllable
    // Without the game's font the widths are estimates: what does not fit is then only a
    // warning, so a machine without the font does not fail a story that fits on phones.
    const bool realFont = Font::Available();
    if (!realFont)
        diag.Warning("", 0, 0, "the game's font (NanumGothic) is not installed: line and caption widths are estimated; install fonts-nanum");
    // Used only for findings that depend on measured widths. Markup, empty lines, box styles and
    // branches do not need the font and are reported at full weight below.
    auto fit = [&](const ScriptPos& pos, const std::string& message) {
        if (realFont) diag.Error(pos.file, pos.line, pos.column, message);
        else diag.Warning(pos.file, pos.line, pos.column, message);
    };
    const float talkRow = Font::LineHeight(kTalkFontSize) + kTalkSpacing;
    const float captionRow = Font::LineHeight(kCaptionFontSize);
    for (const auto& f : scripts) {
        for (const auto& l : f.lines) {
            // The name is filled in before the markup is parsed and laid out, so the rows are
            // broken where the game would break them with that name.
            auto runs = UILabel::ParseMarkup(Shown(l.text, nickname));
            if (l.label) {
                size_t rows = UILabel::Layout(runs, kCaptionFontSize, kCaptionWidth).size();
                // Half a pixel of slack, so rounding in the line height does not fail text that
                // just fits.
                if (static_cast<float>(rows) * captionRow > kCaptionHeight + 0.5f)
                    fit(l.pos, "the caption does not fit its button: it takes " + std::to_string(rows) +
                                   " rows and the button holds " + std::to_string(static_cast<int>((kCaptionHeight + 0.5f) / captionRow)) +
                                   " (the game would shrink the letters); shorten it");
            } else {
                Box box = BoxOf(l.row);
                size_t rows = UILabel::Layout(runs, kTalkFontSize, box.width).size();
                // Whole rows only, and at least one. If the font's line height were 35, a row
                // would take 43 with its spacing, and the 190 pixel box would show floor(190.5 /
                // 43) = 4 rows.
                size_t shown = static_cast<size_t>(std::max(1.0f, std::floor((box.height + 0.5f) / talkRow)));
                if (rows > shown)
                    fit(l.pos, "the line does not fit " + std::string(box.name) + ": it takes " + std::to_string(rows) +
                                   " rows and the box shows " + std::to_string(shown) + ", so the rest is cut off" +
                                   (l.text.find("{0}") != std::string::npos ? " (measured with a " + std::to_string(NicknameMax(root)) + "-letter nickname)" : "") +
                                   "; split it into two lines");
            }
            // Works on the text as written, not on the filled-in one, so the messages quote what
            // the writer typed.
            for (const auto& m : MarkupProblems(l.text)) diag.Error(l.pos.file, l.pos.line, l.pos.column, m);
            if (IsBlank(l.text))
                diag.Error(l.pos.file, l.pos.line, l.pos.column,
                           l.label ? "the option has no caption" : "the line has no words: the reader would tap through an empty box");
            if (!l.label && l.row.TEXT.TEXT_BOX != 1 && l.row.TEXT.TEXT_BOX != 3)
                diag.Error(l.attrsPos.file, l.attrsPos.line, l.attrsPos.column,
                           "unknown box style " + std::to_string(l.row.TEXT.TEXT_BOX) + ": 1 is the monologue box, 3 the conversation box");
        }
        // Each option's branch: lines from its label to the next label or common line.
        for (const auto& o : f.options) {
            // INDEX_BUTTON counts from 1, the vector from 0: a button at INDEX 5 has its label at
            // lines[4], and its branch starts at lines[5].
            size_t label = static_cast<size_t>(o.data.INDEX_BUTTON) - 1;
            int branch = f.lines[label].row.SCRIPT_TYPE;
            // The parser puts the bad ending's id on the first line of the branch only, so that
            // one line tells whether the option is fatal.
            bool fatal = label + 1 < f.lines.size() && f.lines[label + 1].row.BAD_INDEX != 0;
            if (!fatal) continue;
            bool escapes = false;
            // Stops at a label as well as at another SCRIPT_TYPE, and any line of the branch that
            // ends the episode is enough.
            for (size_t i = label + 1; i < f.lines.size() && f.lines[i].row.SCRIPT_TYPE == branch && !f.lines[i].label; ++i)
                escapes = escapes || f.lines[i].row.ESCAPE != 0;
            if (!escapes)
                diag.Error(o.pos.file, o.pos.line, o.pos.column,
                           "this bad branch never ends the episode: write \"end\" after its last line, or play goes on as if the choice were safe");
            // Only free options are warned about: one with a price or an advertisement is left
            // out.
            if (o.data.TIME_LIMIT != 0 && o.data.QTY == 0 && o.data.ADVERTISEMENT == 0)
                diag.Warning(o.pos.file, o.pos.line, o.pos.column,
                             "a fatal option in a timed choice: when the time runs out the game may pick it at random");
        }
    }
}

}  // namespace pack
