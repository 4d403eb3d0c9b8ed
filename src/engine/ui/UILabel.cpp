/*
 * Turns marked-up text into positioned, coloured line segments and sizes the widget to fit.
 * ParseMarkup splits the text into colour runs, Layout breaks those into lines, and Process joins
 * the two, applies the overflow mode and stores the result. Process is cheap to call repeatedly:
 * it compares a key of its inputs with the last one and returns when nothing changed. The setters
 * and the measuring getters rely on this to keep the cached lines current.
 */
#include "engine/ui/UILabel.h"

#include "engine/ComponentRegistry.h"
#include "engine/Template.h"
#include "engine/Utf8.h"
#include "engine/meta/Json.h"
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>

NM_REGISTER_COMPONENT(UILabel);

namespace {
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of a colour code at `i` ("[rrggbb]" 8, "[rrggbbaa]" 10), 0 when there is none.
size_t ColorCodeAt(std::string_view s, size_t i) {
    // The closing bracket must sit right after the digits, so the two lengths cannot be confused:
    // "[ff0000]" matches at six and returns 8.
    for (size_t digits : {size_t(6), size_t(8)}) {
        if (i + digits + 2 > s.size() || s[i] != '[' || s[i + digits + 1] != ']') continue;
        bool ok = true;
        for (size_t k = 1; k <= digits; ++k) ok = ok && IsHex(s[i + k]);
        if (ok) return digits + 2;
    }
    return 0;
}

// One code point with its colour and advance, so a wrap can carry the tail of a line over without
// measuring it again.
struct Unit {
    char32_t cp;
    std::optional<Color> color;
    float advance;
};
}  // namespace

// `start` marks the first byte not yet appended; each code flushes the text before it, then
// changes the colour stack. "a[ff0000]b[-]c" gives three runs: "a" without colour, "b" red, "c"
// without colour.
std::vector<UILabel::Run> UILabel::ParseMarkup(std::string_view s) {
    std::vector<Run> runs;
    std::vector<Color> stack;
    auto current = [&]() -> std::optional<Color> { return stack.empty() ? std::nullopt : std::optional<Color>(stack.back()); };
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        auto c = current();
        // Neighbouring pieces of equal colour join into one run, so "a[-]b" yields a single "ab".
        bool same = !runs.empty() && runs.back().color.has_value() == c.has_value() &&
                    (!c || (runs.back().color->r == c->r && runs.back().color->g == c->g && runs.back().color->b == c->b && runs.back().color->a == c->a));
        if (same) runs.back().text += piece;
        else runs.push_back({std::string(piece), c});
    };
    size_t i = 0, start = 0;
    while (i < s.size()) {
        if (s[i] == '[') {
            // A bracket that starts no valid code falls through and stays in the text, as in
            // "[x]".
            if (size_t n = ColorCodeAt(s, i)) {
                append(s.substr(start, i - start));
                stack.push_back(Color::FromHex(s.substr(i + 1, n - 2)));
                i += n;
                start = i;
                continue;
            }
            if (s.substr(i, 3) == "[-]") {
                append(s.substr(start, i - start));
                // A surplus "[-]" is removed from the text but has no other effect.
                if (!stack.empty()) stack.pop_back();
                i += 3;
                start = i;
                continue;
            }
        }
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            append(s.substr(start, i - start));
            append("\n");
            i += 2;
            start = i;
            continue;
        }
        ++i;
    }
    append(s.substr(start));
    return runs;
}

// The two characters "\n" come out as a real line feed, since ParseMarkup has already converted
// them.
std::string UILabel::StripMarkup(std::string_view text) {
    std::string out;
    for (const auto& r : ParseMarkup(text)) out += r.text;
    return out;
}

// Works in two passes: the first fills lines greedily with units, the second trims them and groups
// units into segments by colour. The result has at least one line, even for no runs; Process
// depends on that to recognise empty text.
std::vector<UILabel::Line> UILabel::Layout(const std::vector<Run>& runs, int size, float wrapWidth) {
    std::vector<std::vector<Unit>> lines(1);
    float x = 0;
    bool wrapped = false;  // the current line began at a wrap: its leading spaces are dropped
    for (const auto& run : runs) {
        for (size_t i = 0; i < run.text.size();) {
            char32_t cp = Utf8::Next(run.text, i);
            if (cp == '\r') continue;
            if (cp == '\n') {
                lines.emplace_back();
                x = 0;
                wrapped = false;
                continue;
            }
            auto& line = lines.back();
            // Spaces after a forced break are kept, so deliberate indentation survives.
            if (cp == ' ' && wrapped && line.empty()) continue;
            float adv = Font::Advance(cp, size);
            // The 0.01 absorbs float rounding when a line fits exactly. A space may overhang
            // because trailing spaces are trimmed later, and a line takes at least one unit, so a
            // glyph wider than the wrap width leaves no empty line before it.
            if (wrapWidth > 0 && !line.empty() && x + adv > wrapWidth + 0.01f && cp != ' ') {
                // Break after the last space of the line if there is one, else before this unit.
                size_t space = line.size();
                for (size_t k = line.size(); k-- > 0;)
                    if (line[k].cp == ' ') {
                        space = k;
                        break;
                    }
                std::vector<Unit> carry;
                // With advances of 10 and a wrap width of 50, adding "e" to "ab cd" reaches 60:
                // the space is at 2, "ab" stays, "cd" is carried and "e" joins it as "cde". A
                // space at index 0 is not used, as it would leave an empty line behind.
                if (space < line.size() && space > 0) {
                    carry.assign(line.begin() + static_cast<long>(space) + 1, line.end());
                    line.erase(line.begin() + static_cast<long>(space), line.end());
                }
                lines.emplace_back(std::move(carry));
                wrapped = true;
                x = 0;
                for (const auto& u : lines.back()) x += u.advance;
            }
            lines.back().push_back({cp, run.color, adv});
            x += adv;
        }
    }
    std::vector<Line> out;
    for (auto& units : lines) {
        while (!units.empty() && units.back().cp == ' ') units.pop_back();  // trailing spaces do not count
        Line line;
        float lx = 0;
        for (const auto& u : units) {
            bool sameColor = !line.segments.empty() && line.segments.back().color.has_value() == u.color.has_value() &&
                             (!u.color || (line.segments.back().color->r == u.color->r && line.segments.back().color->g == u.color->g &&
                                           line.segments.back().color->b == u.color->b && line.segments.back().color->a == u.color->a));
            if (!sameColor) line.segments.push_back({{}, u.color, lx, 0});
            Utf8::Append(line.segments.back().text, u.cp);
            line.segments.back().width += u.advance;
            lx += u.advance;
        }
        line.width = lx;
        out.push_back(std::move(line));
    }
    return out;
}

void UILabel::ReadTemplate(const Json& j) {
    UIWidget::ReadTemplate(j);
    fontSize = TemplateValue(j, "fontSize", fontSize);
    overflowWidth = TemplateValue(j, "overflowWidth", overflowWidth);
    spacingY = TemplateValue(j, "spacingY", spacingY);
    std::string o = TemplateValue(j, "overflow", std::string());
    if (o == "ShrinkContent") overflow = Overflow::ShrinkContent;
    else if (o == "ClampContent") overflow = Overflow::ClampContent;
    else if (o == "ResizeFreely") overflow = Overflow::ResizeFreely;
    else if (o == "ResizeHeight") overflow = Overflow::ResizeHeight;
    std::string a = TemplateValue(j, "alignment", std::string());
    if (a == "Left") alignment = Alignment::Left;
    else if (a == "Center") alignment = Alignment::Center;
    else if (a == "Right") alignment = Alignment::Right;
    // Read last because SetText lays out at once and needs the fields above.
    if (auto it = j.find("text"); it != j.end() && it->is_string()) SetText(it->get<std::string>());
}

void UILabel::SetText(std::string text) {
    m_sText = std::move(text);
    Process();
}

void UILabel::SetOverflowWidth(float w) {
    overflowWidth = w;
    Process();
}

float UILabel::LineHeight() { return Font::LineHeight(PrintedFontSize()) + spacingY; }

void UILabel::Process() {
    bool resizesWidth = overflow == Overflow::ResizeFreely;
    bool resizesHeight = resizesWidth || overflow == Overflow::ResizeHeight;
    // Dimensions that this function writes itself enter the key as -1. Otherwise setting them
    // below would make the next call see a change, lay out again and bump the version for nothing.
    Key key{m_sText, fontSize, resizesWidth ? -1 : width, resizesHeight ? -1 : height, overflowWidth, spacingY, overflow};
    if (key == m_Key) return;
    m_Key = key;
    ++m_nVersion;
    auto runs = ParseMarkup(m_sText);
    int size = std::max(1, fontSize);
    float wrap = resizesWidth ? overflowWidth : width;
    m_Lines = Layout(runs, size, wrap);
    auto lineHeight = [&](int s) { return Font::LineHeight(s) + spacingY; };
    if (overflow == Overflow::ShrinkContent) {
        // Each smaller size is laid out anew, since narrower glyphs may need fewer lines. The loop
        // stops at 8 even if the text is still too tall.
        while (size > 8 && static_cast<float>(m_Lines.size()) * lineHeight(size) > height + 0.5f) {
            --size;
            m_Lines = Layout(runs, size, wrap);
        }
    }
    if (overflow == Overflow::ClampContent) {
        // With a line height of 30 and a height of 100, three lines stay. At least one line is
        // kept however small the height.
        size_t fit = static_cast<size_t>(std::max(1.0f, std::floor((height + 0.5f) / lineHeight(size))));
        if (m_Lines.size() > fit) m_Lines.resize(fit);
    }
    m_nPrinted = size;
    m_fMeasuredW = 0;
    for (const auto& l : m_Lines) m_fMeasuredW = std::max(m_fMeasuredW, l.width);
    // Text that is empty or only spaces ends as one line without segments. Its measured height is
    // 0, but a label that sets its own height still takes one line's height.
    bool empty = m_Lines.size() == 1 && m_Lines[0].segments.empty();
    m_fMeasuredH = empty ? 0 : static_cast<float>(m_Lines.size()) * lineHeight(size);
    if (resizesWidth) width = std::ceil(m_fMeasuredW);
    if (resizesHeight) height = std::ceil(empty ? lineHeight(size) : m_fMeasuredH);
}

// The layout fields are public and can change without a setter, so the getter checks them through
// Process.
const std::vector<UILabel::Line>& UILabel::Lines() {
    Process();
    return m_Lines;
}
float UILabel::MeasuredWidth() {
    Process();
    return m_fMeasuredW;
}
float UILabel::MeasuredHeight() {
    Process();
    return m_fMeasuredH;
}
int UILabel::PrintedFontSize() {
    // A finished layout stores at least 1, so 0 means none has run yet.
    if (m_nPrinted == 0) Process();
    return m_nPrinted;
}
