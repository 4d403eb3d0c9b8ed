#include "support/FramePixels.h"
#include "data/CharacterConstants.h"
#include "engine/FileUtil.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "platform/LocalAdScreen.h"
#include "story/StoryScreenFixture.h"
#include "story/UIBadEndCard.h"
#include "story/UISelect.h"
#include "story/UISelectText.h"

#include <filesystem>

using namespace story_test;

namespace {

// A sample line with how it is shown: box style and speaker.
struct SampleLine {
    std::string text;
    int box = 0;
    int speaker = 0;
    std::string where;
};

// Every spoken line of the sample episodes, with its box style and speaker; with `choices`, the
// button texts of each choice group instead, one group a line joined by tabs.
std::vector<SampleLine> SampleLines(bool choices = false) {
    std::vector<SampleLine> out;
    std::filesystem::path root = std::filesystem::path(NM_COMPILED_GAMEDATA) / "Scripts";
    std::map<int, std::vector<int>> buttons;  // choice code: its buttons' text indexes
    auto select = Json::parse(FileUtil::ReadText((root / "SELECT.json").string()).value_or(""), nullptr, false);
    if (select.is_array())
        for (const auto& r : select) buttons[r.value("SELECT_CODE", 0)].push_back(r.value("INDEX_BUTTON", 0));
    std::filesystem::path scripts = std::filesystem::path(NM_COMPILED_GAMEDATA) / "Scripts";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scripts, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        auto texts = Json::parse(FileUtil::ReadText((scripts / "Korean" / name).string()).value_or(""), nullptr, false);
        auto lines = Json::parse(FileUtil::ReadText(e.path().string()).value_or(""), nullptr, false);
        if (!texts.is_array() || !lines.is_array()) continue;
        std::map<int, std::string> byIndex;
        for (const auto& t : texts)
            if (t.contains("INDEX") && t.contains("SCRIPT")) byIndex[t["INDEX"].get<int>()] = t["SCRIPT"].get<std::string>();
        for (const auto& l : lines) {
            if (!l.contains("INDEX")) continue;
            if (choices) {
                auto group = buttons.find(l.value("SELECT_CODE", 0));
                if (group == buttons.end()) continue;
                SampleLine s{"", 0, 0, name};
                for (int b : group->second) s.text += (s.text.empty() ? "" : "\t") + byIndex[b];
                out.push_back(s);
                continue;
            }
            auto it = byIndex.find(l["INDEX"].get<int>());
            if (it == byIndex.end()) continue;
            SampleLine s{it->second, 3, 0, name + ":" + std::to_string(it->first)};
            if (l.contains("TEXT")) s.box = l["TEXT"].value("TEXT_BOX", 3);
            if (l.contains("CHARACTER")) s.speaker = l["CHARACTER"].value("CHAR_CODE", 0);
            out.push_back(s);
        }
    }
    return out;
}

bool Overlap(const Rect& a, const Rect& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

std::string Show(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.w)) + " x " +
           std::to_string(int(r.h)) + ")";
}

class StoryLayoutRenderTest : public StoryScreenFixture {
public:
    StoryLayoutRenderTest() { useSampleArt = true; }
};

}  // namespace

// Every line of the sample fits its box whole (no line is dropped), in every box style, and the
// box stays clear of the bottom banner; the box's text has even margins.
TEST_F(StoryLayoutRenderTest, EverySampleLineFitsItsBoxAboveTheBanner) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    auto lines = SampleLines();
    ASSERT_GT(lines.size(), 100u);
    LocalAdScreen* banner = LocalAdScreen::Open("Prefabs/Platform/AdBanner");
    ASSERT_NE(banner, nullptr);
    Rect bannerRect = banner->GetNode()->Find("Root/BG")->GetComponent<UISprite>()->WorldRect();
    UISprite* box = static_cast<UISprite*>(talk->GetNode()->Find("Root/BG")->GetComponent<UISprite>());
    size_t longest = 0;
    for (const SampleLine& line : lines) {
        Say(line.text, 0, line.speaker, line.box);
        talk->FinishDirection();
        UILabel* label = talk->TalkLabel();
        // The same text laid out without a height limit: as many lines as the box shows.
        UILabel* free = Node::Create("Free", talk->GetNode())->AddComponent<UILabel>();
        free->fontSize = label->fontSize;
        free->spacingY = label->spacingY;
        free->overflow = UILabel::Overflow::ResizeHeight;
        free->width = label->width;
        free->SetText(label->GetText());
        size_t needed = free->Lines().size();
        Engine::Get().DestroyImmediate(free->GetNode());
        EXPECT_EQ(label->Lines().size(), needed) << line.where << " loses lines in box " << line.box;
        Rect text = label->WorldRect(), frame = box->WorldRect();
        EXPECT_GE(text.y, frame.y) << line.where;
        EXPECT_FALSE(Overlap(frame, bannerRect)) << Show(frame) << " over the banner " << Show(bannerRect);
        if (line.speaker != 1 && line.speaker != 2)  // the heroine's portrait takes the right side
            EXPECT_NEAR(text.x - frame.x, frame.x + frame.w - (text.x + text.w), 2) << "uneven margins";
        longest = std::max(longest, needed);
    }
    EXPECT_GE(longest, 3u);  // the sample has lines that fill the box
}

// With the banner up, the longest choices of the sample stand between the speaker's face and the
// talk box, for every standing character; nothing of the box, the choices or the portrait
// reaches the banner. Checked on the laid-out widgets and on the drawn frame.
TEST_F(StoryLayoutRenderTest, ChoicesStandBetweenTheFaceAndTheBoxClearOfTheBanner) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    CharacterConstants faces = CharacterConstants::LoadFromBundle();
    if (faces.m_ListOfFacePos.empty()) GTEST_SKIP() << "the sample content is not built";
    auto lines = SampleLines();
    std::sort(lines.begin(), lines.end(), [](const SampleLine& a, const SampleLine& b) { return a.text.size() > b.text.size(); });
    ASSERT_GE(lines.size(), 3u);
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    LocalAdScreen* banner = LocalAdScreen::Open("Prefabs/Platform/AdBanner");
    ASSERT_NE(banner, nullptr);
    Rect bannerRect = banner->GetNode()->Find("Root/BG")->GetComponent<UISprite>()->WorldRect();

    // The choice group of the sample with the longest texts, as the choice layer lays it out.
    auto groups = SampleLines(true);
    ASSERT_FALSE(groups.empty());
    const SampleLine* widest = &groups[0];
    for (const SampleLine& g : groups)
        if (g.text.size() > widest->text.size()) widest = &g;
    std::vector<std::string> texts;
    for (size_t at = 0;;) {
        size_t tab = widest->text.find('\t', at);
        texts.push_back(widest->text.substr(at, tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    GameManager::Instance()->Push<UISelect>(Constants::kPREFAB_UI_SELECT);
    UISelect* select = GameManager::Instance()->GetObject<UISelect>();
    ASSERT_NE(select, nullptr);
    std::vector<SELECT_DATA> rows(texts.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i].SELECT_INDEX = int(i) + 1, rows[i].QTY = i == 0 ? 3 : 0;
    select->UpdateUI(1, rows);
    Run(1.5f);
    std::vector<UIBaseSelectSlot*> choices = select->Slots();
    ASSERT_EQ(choices.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) choices[i]->GetNode()->Find("LabelText")->GetComponent<UILabel>()->SetText(texts[i]);
    Say(lines[0].text, 0, 3, 3);
    talk->FinishDirection();
    Rect frame = static_cast<UISprite*>(talk->GetNode()->Find("Root/BG")->GetComponent<UISprite>())->WorldRect();
    Rect nameTag = talk->GetNode()->Find("Root/NameTag")->GetComponent<UISprite>()->WorldRect();
    for (const POS_DATA& p : faces.m_ListOfFacePos) {
        if (p.CODE == 1 || p.CODE == 2) continue;
        SCOPED_TRACE("character " + std::to_string(p.CODE));
        VN_CHARACTER_DATA c;
        c.CHAR_STAND = 1;
        c.CHAR_CODE = p.CODE;
        c.CHAR_FACE = 2;
        character->UpdateUI(c);
        Frames(1);
        Rect face = character->FaceSprite()->WorldRect();
        // The skin of the face picture: its lower part is the chin.
        Rect chin{face.x + 40, face.y + 20, face.w - 80, face.h - 40};
        for (UIBaseSelectSlot* choice : choices) {
            Rect r = choice->GetNode()->Find("BG")->GetComponent<UISprite>()->WorldRect();
            EXPECT_FALSE(Overlap(r, chin)) << "a choice " << Show(r) << " covers the face " << Show(chin);
            EXPECT_FALSE(Overlap(r, frame)) << "a choice " << Show(r) << " covers the talk box " << Show(frame);
            EXPECT_FALSE(Overlap(r, nameTag)) << "a choice " << Show(r) << " covers the name tag " << Show(nameTag);
            EXPECT_FALSE(Overlap(r, bannerRect));
        }
        EXPECT_FALSE(Overlap(face, bannerRect));
    }
    renderer.Render();
    std::string shot = ShotPath("story-layout");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    // The paper of the box ends above the banner's amber edge, with a gap between them.
    auto paper = [](uint8_t r, uint8_t g, uint8_t b) { return r > 235 && g > 230 && b > 215; };
    int bannerTop = 640 - int(bannerRect.y + bannerRect.h), boxBottom = 640 - int(frame.y);
    EXPECT_LT(boxBottom, bannerTop);
    EXPECT_GT(CountPixels(shot, {100, boxBottom - 30, 520, 20}, paper), 5000);
    EXPECT_EQ(CountPixels(shot, {0, boxBottom + 1, 720, bannerTop - boxBottom - 2}, paper), 0);
    EXPECT_GT(CountPixels(shot, {0, bannerTop - 1, 720, 4}, AmberPixel), 1000);
    // The choices' light text is drawn, not hidden behind the box.
    EXPECT_GT(CountPixels(shot, {60, 640 - int(choices[0]->GetNode()->WorldPosition().y) - 20, 600, 40}, LightPixel), 100);
}

// The bad ending's end card over the story: "BAD END" in blood red with the ending's title, and
// the touch prompt once its entrance has played.
TEST_F(StoryLayoutRenderTest, TheBadEndCardShowsBadEndAndItsTitle) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    Say("그 문을 열지 말았어야 했다.", 0, 0, 1);
    talk->FinishDirection();
    int closed = 0;
    GameManager::Instance()->Push<UIBadEndCard>([&](UIBadEndCard* card) { card->UpdateUI("반쪽짜리 진실", [&] { ++closed; }); },
                                                UIBadEndCard::kPREFAB);
    UIBadEndCard* card = GameManager::Instance()->GetObject<UIBadEndCard>();
    ASSERT_NE(card, nullptr);
    Run(1.0f);
    renderer.Render();
    std::string shot = ShotPath("story-bad-end-card");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    auto blood = [](uint8_t r, uint8_t g, uint8_t b) { return r > 150 && g < 80 && b < 100; };
    EXPECT_GT(CountPixels(shot, {160, 560, 400, 90}, blood), 2000) << "BAD END";
    EXPECT_GT(CountPixels(shot, {160, 660, 400, 60}, LightPixel), 300) << "the title";
    EXPECT_EQ(card->Title(), "반쪽짜리 진실");
    card->OnBtn();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIBadEndCard>());
}
