/*
 * Checks how a label turns marked-up text into coloured runs and lays them out as lines. Parsing
 * is tested alone through static functions, and layout by setting text on a label and reading back
 * its lines, width, height and printed size. Limits are measured with Font at size 28 instead of
 * being written as pixel numbers, so the tests hold for different fonts as long as a label prints
 * at 28 by default. What the width and height mean depends on the overflow mode, which is set
 * before the text.
 */
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/render/Font.h"
#include "engine/ui/UILabel.h"

#include <gtest/gtest.h>

namespace {
struct MarkupCase {
    const char* text;
    const char* printed;
    size_t runs;
};

class UILabelTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
    // Mode and width are in place before SetText, so the text is laid out under them from the
    // start. A width of 0 leaves the label's own default.
    UILabel* Make(const std::string& text, UILabel::Overflow overflow = UILabel::Overflow::ResizeFreely, float width = 0) {
        auto* l = Node::Create("Label")->AddComponent<UILabel>();
        l->overflow = overflow;
        if (width > 0) l->width = width;
        l->SetText(text);
        return l;
    }
};
}  // namespace

TEST(UILabelMarkupTest, ParsesColourCodesAndClosingCodes) {
    // A code is six or eight hex digits in brackets, and anything else in brackets is printed as
    // it stands. A close without an open code prints nothing. A backslash followed by n, two
    // characters in the text, counts as a line break.
    const MarkupCase cases[] = {
        {"plain", "plain", 1},
        {"[ff0000]red[-] plain", "red plain", 2},
        {"[ff0000]a[00ff00]b[-]c[-]d", "abcd", 4},
        {"[FF00FF80]alpha[-]", "alpha", 1},
        {"[-] stray close", " stray close", 1},
        {"[fg0000]not a code", "[fg0000]not a code", 1},
        {"[ff000]short", "[ff000]short", 1},
        {"unclosed [ff0000", "unclosed [ff0000", 1},
        {"line\\nbreak", "line\nbreak", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        auto runs = UILabel::ParseMarkup(c.text);
        EXPECT_EQ(UILabel::StripMarkup(c.text), c.printed) << c.text;
        EXPECT_EQ(runs.size(), c.runs) << c.text;
    }
    auto runs = UILabel::ParseMarkup("[ff0000]a[00ff00]b[-]c[-]d");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_FLOAT_EQ(runs[0].color->r, 1);
    EXPECT_FLOAT_EQ(runs[1].color->g, 1);
    EXPECT_FLOAT_EQ(runs[2].color->r, 1);  // [-] returns to the enclosing red
    // The second close leaves no code open, so the run has no colour of its own rather than a
    // default one.
    EXPECT_FALSE(runs[3].color.has_value());
    // The last two digits are alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(UILabel::ParseMarkup("[FF00FF80]x[-]")[0].color->a, 128 / 255.0f, 1e-4);
}

TEST_F(UILabelTest, MarkupDoesNotCountInTheMeasuredWidth) {
    UILabel* plain = Make("밤의 흔적 abc");
    UILabel* marked = Make("[E9A23B]밤의[-] 흔적 [b23a48]abc[-]");
    EXPECT_GT(plain->MeasuredWidth(), 0);
    EXPECT_FLOAT_EQ(plain->MeasuredWidth(), marked->MeasuredWidth());
    EXPECT_FLOAT_EQ(plain->width, std::ceil(plain->MeasuredWidth()));  // resize freely follows the text
    EXPECT_EQ(marked->Lines().size(), 1u);
    EXPECT_EQ(marked->Lines()[0].segments.size(), 3u);  // amber, plain, red
}

TEST_F(UILabelTest, WrapsAtSpacesWithinTheWidthAndBreaksLongWords) {
    float word = Font::Measure("단서를", 28);
    float space = Font::Measure(" ", 28);
    // Two words and the space between them fit with one unit to spare, while a third would need
    // another space and word. The slack keeps rounding from breaking the first line early.
    UILabel* l = Make("단서를 단서를 단서를", UILabel::Overflow::ResizeHeight, word * 2 + space + 1);
    ASSERT_EQ(l->Lines().size(), 2u);
    // The space at the break belongs to neither line, or the texts would not match.
    EXPECT_EQ(l->Lines()[0].segments[0].text, "단서를 단서를");
    EXPECT_EQ(l->Lines()[1].segments[0].text, "단서를");
    EXPECT_FLOAT_EQ(l->height, std::ceil(2 * l->LineHeight()));
    for (const auto& line : l->Lines()) EXPECT_LE(line.width, l->width);

    UILabel* longWord = Make("가나다라마바사아자차카타파하", UILabel::Overflow::ResizeHeight, Font::Measure("가나다", 28) + 1);
    // A word of 14 characters without a space is broken inside. Three to a line would make five
    // lines, and the bound of four leaves room for glyphs of uneven width.
    EXPECT_GE(longWord->Lines().size(), 4u);
    for (const auto& line : longWord->Lines()) EXPECT_LE(line.width, longWord->width);
}

TEST_F(UILabelTest, ForcedBreaksAndOverflowModes) {
    EXPECT_EQ(Make("one\ntwo\\nthree")->Lines().size(), 3u);

    // Resize freely wraps only at the overflow width, then keeps the text's own width.
    UILabel* free = Make("");
    EXPECT_EQ(free->width, 0);
    free->SetOverflowWidth(Font::Measure("가나다", 28) + 1);
    free->SetText("가나다 가나다");
    EXPECT_EQ(free->Lines().size(), 2u);
    // The label's width is its text width rounded up, so it may pass the overflow width by less
    // than one unit.
    EXPECT_LE(free->width, free->overflowWidth + 1);

    // Clamp drops what does not fit the height; shrink lowers the size until it fits.
    UILabel* clamp = Make("a\nb\nc\nd", UILabel::Overflow::ClampContent, 200);
    // Room for exactly two of the four lines. The height only counts at the next layout, which is
    // why the text is set again, with different content.
    clamp->height = clamp->LineHeight() * 2;
    clamp->SetText("a\nb\nc\nd e");
    EXPECT_EQ(clamp->Lines().size(), 2u);
    UILabel* shrink = Make("", UILabel::Overflow::ShrinkContent, 400);
    // Three lines in 60 units leave 20 for each, too little for the default size, so the printed
    // size has to drop while fontSize keeps the requested value.
    shrink->height = 60;
    shrink->SetText("한 줄\n두 줄\n세 줄");
    EXPECT_LT(shrink->PrintedFontSize(), shrink->fontSize);
    EXPECT_LE(shrink->MeasuredHeight(), 60.5f);
}

TEST_F(UILabelTest, EndMarkMeasurementSeesWidthGrowUntilTheTextWraps) {
    // The talk box walks text into a resize-freely label with an overflow width and reads
    // its width after each character: it grows until the line wraps.
    UILabel* l = Make("");
    l->SetOverflowWidth(Font::Measure("가나다", 28) + 1);
    float prev = 0;
    std::string buffer;
    int grew = 0;
    // The first three characters each widen the label. The fourth starts a second line, the
    // longest line stays three characters wide, and the count stops at 3.
    for (const char* unit : {"가", "나", "다", "라"}) {
        buffer += unit;
        l->SetText(buffer);
        if (l->width > prev) ++grew;
        prev = l->width;
    }
    EXPECT_EQ(grew, 3);
    EXPECT_EQ(l->Lines().size(), 2u);
}
