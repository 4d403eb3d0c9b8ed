#pragma once
#include "engine/ui/UIWidget.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text with colour markup: "[rrggbb]" (or "[rrggbbaa]") starts a colour, "[-]" returns to the
// previous one; both a line feed and the two characters "\n" break the line. Words wrap at
// spaces (a word longer than the line breaks between characters).
//
// Overflow: ResizeFreely sizes the widget to the text (wrapping at `overflowWidth` when it is
// above 0); ResizeHeight wraps at `width` and sets the height; ClampContent wraps at `width`
// and drops the lines that do not fit `height`; ShrinkContent lowers the font size until the
// text fits. Width and height are up to date as soon as the text is set.
class UILabel : public UIWidget {
    NM_TYPE(UILabel)
public:
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
    enum class Alignment { Automatic, Left, Center, Right };

    struct Run {
        std::string text;
        std::optional<Color> color;  // none: the label's own colour
    };
    struct Segment {
        std::string text;
        std::optional<Color> color;
        float x = 0;  // from the line's left edge
        float width = 0;
    };
    struct Line {
        std::vector<Segment> segments;
        float width = 0;
    };

    int fontSize = 28;
    Overflow overflow = Overflow::ResizeFreely;
    float overflowWidth = 0;
    Alignment alignment = Alignment::Automatic;
    float spacingY = 0;

    void ReadTemplate(const Json& j) override;
    const std::string& GetText() const { return m_sText; }
    void SetText(std::string text);
    void SetOverflowWidth(float w);

    // The laid-out text; recomputed when text, size, width or overflow changed.
    const std::vector<Line>& Lines();
    float MeasuredWidth();
    float MeasuredHeight();
    int PrintedFontSize();
    float LineHeight();
    // The text without markup.
    std::string PrintedText() const { return StripMarkup(m_sText); }
    // Bumped whenever the layout changes, so the renderer can keep its picture.
    uint64_t LayoutVersion() const { return m_nVersion; }

    static std::vector<Run> ParseMarkup(std::string_view text);
    static std::string StripMarkup(std::string_view text);
    // Lays runs out at `size` px, wrapping at `wrapWidth` (0: only forced breaks).
    static std::vector<Line> Layout(const std::vector<Run>& runs, int size, float wrapWidth);

private:
    void Process();
    std::string m_sText;
    std::vector<Line> m_Lines;
    float m_fMeasuredW = 0, m_fMeasuredH = 0;
    int m_nPrinted = 0;
    uint64_t m_nVersion = 0;
    struct Key {
        std::string text;
        int size = -1;
        float width = -1, height = -1, overflowWidth = -1, spacing = 0;
        Overflow overflow = Overflow::ResizeFreely;
        bool operator==(const Key&) const = default;
    } m_Key;
};
