/*
 * Walks through the case file's layers on a headless renderer, saves a screenshot at each stop and
 * counts pixels of a telling colour inside a fixed rectangle. The player's record is filled in
 * before the case file opens, because it decides which photos and endings show as reached. The
 * stops depend on each other: each layer is opened from the one before, so their order matters.
 */
#ifdef NM_HAVE_SERVER
#include "support/FramePixels.h"
#include "screens/CaseFileFixture.h"

#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "screens/UICaseFileFilm.h"
#include "screens/UICaseFileFilmSlot.h"
#include "screens/UICaseFileIllust.h"
#include "screens/UICaseFileRecord.h"
#include "screens/UICaseFileRecordBadEndingPopup.h"
#include "screens/UICaseFileRecordBadEndingSlot.h"
#include "screens/UICaseFileRecordEndingSlot.h"

namespace {
using UICaseFileRenderTest = CaseFileFixture;

// Finds a slot by its node's name, such as "02", or gives null.
template <class Slot>
Slot* Named(const std::vector<Slot*>& slots, const std::string& name) {
    for (Slot* s : slots)
        if (s->GetNode()->GetName() == name) return s;
    return nullptr;
}
}  // namespace

TEST_F(UICaseFileRenderTest, HeadlessFramesOfEveryCaseFileLayer) {
    // Without the font the text would be missing and the light-pixel count for the comments would
    // fail, so the test is skipped.
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    User().NICK = "서윤";
    User().SYNTHESIS.CUT_SCENE = {101, 102, 104, 105};
    // Photo 103 comes from the current round and the other four from finished ones; both kinds
    // count as seen.
    User().ROUND.CUT_SCENE = {103};
    // 301 to 306 are endings, 402 and 404 bad endings. The slots clicked below, "01" and "02",
    // stand for 301 and 402, which must stay in this list for their layers to open.
    User().SYNTHESIS.COMPLETE_STORY = {301, 303, 305, 306, 402, 404};
    auto shot = [&](const std::string& name) {
        // A few frames run first, so a layer that was just pushed is in place before it is drawn.
        Frames(3);
        renderer.Render();
        std::string path = ShotPath(name);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this lambda returns
        // the path.
        EXPECT_TRUE(renderer.SaveScreenshot(path));
        return path;
    };

    OpenCaseFile();
    UICaseFileFilm* film = Layer<UICaseFileFilm>();
    film->OnSelectedProfile(film->Slots()[3]);  // the DJ, three comments
    std::string profile = shot("casefile-profile");
    // The selected badge's amber frame on the strip, the comments' text in moon white.
    EXPECT_GT(CountPixels(profile, {0, 220, 720, 190}, AmberPixel), 300);
    EXPECT_GT(CountPixels(profile, {360, 700, 360, 500}, LightPixel), 300);
    film->OnSelectedProfile(film->Slots()[0]);
    shot("casefile-profile-player");

    Layer<UICaseFile>()->OnBtnPhoto();
    film->OnSelectedPhoto(film->Slots()[1]);
    // The colour test below leaves blue out, so grey, which has much of it, and amber, which has
    // little, both pass.
    std::string photo = shot("casefile-photo");
    // The reel of photo 2 in the frame: its grey ring and amber hub.
    EXPECT_GT(CountPixels(photo, {150, 400, 420, 500}, [](uint8_t r, uint8_t g, uint8_t b) { return r > 120 && g > 100; }), 3000);

    Layer<UICaseFile>()->OnBtnRecord();
    UICaseFileRecord* record = Layer<UICaseFileRecord>();
    std::string endings = shot("casefile-record-endings");
    EXPECT_GT(CountPixels(endings, {0, 400, 720, 420}, AmberPixel), 500);  // the reached pictures' frames

    record->OnBtnBadEnding();
    std::string bad = shot("casefile-record-bad-endings");
    // The limit on green keeps amber out: a colour like 233, 162, 59 is red enough but fails g <
    // 90.
    auto red = [](uint8_t r, uint8_t g, uint8_t b) { return r > 150 && g < 90 && b < 100; };
    EXPECT_GT(CountPixels(bad, {0, 300, 720, 500}, red), 300);

    Named(record->BadEndingSlots(), "02")->OnBtn();
    std::string badPopup = shot("casefile-bad-ending-popup");
    EXPECT_GT(CountPixels(badPopup, {100, 380, 520, 120}, red), 100);
    // The popup is closed before the tab changes, so it doesn't cover the later shots.
    gm->Pop<UICaseFileRecordBadEndingPopup>();

    record->OnBtnEnding();
    Named(record->EndingSlots(), "01")->OnBtn();
    std::string illust = shot("casefile-illustration");
    auto green = [](uint8_t r, uint8_t g, uint8_t b) { return g > 150 && r < 140 && b < 160; };
    EXPECT_GT(CountPixels(illust, {0, 1100, 720, 180}, green), 100);  // the clover rewards
    Layer<UICaseFileIllust>()->OnTouchViewMode();
    // Same strip and same colour test as above, so the drop from over 100 to 0 shows that the
    // rewards are hidden. It also relies on the picture having no such green there.
    std::string view = shot("casefile-illustration-view");
    EXPECT_EQ(CountPixels(view, {0, 1100, 720, 180}, green), 0);
}
#endif
