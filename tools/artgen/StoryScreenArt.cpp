#include "StoryScreenArt.h"

#include "Palette.h"
#include "Portraits.h"
#include "Scenes.h"

#include <algorithm>
#include <cmath>

using namespace Palette;

namespace StoryScreenArt {
namespace {
Rgba C(uint32_t rgb, float a = 1) { return Rgba::Hex(rgb, a); }

// The middle band of a place, so the sky and the street both show in a half-screen picture.
Canvas Band(const std::string& place, int top) {
    Canvas scene(720, 1280);
    Scenes::Background(scene, place);
    Canvas out(720, 620);
    out.Draw(scene, 0, -top);
    return out;
}
}  // namespace

void ChoiceFrame(Canvas& c, int x, int y, bool paid) {
    uint32_t tone = paid ? kAmber : kMoon;
    // Soft light falling inwards from the edge, then a crisp line on it.
    for (int k = 0; k < 10; ++k)
        c.RoundRectOutline(x + k, y + k, 96 - 2 * k, 96 - 2 * k, 20.0f - k, 1, C(tone, 0.5f * (1 - k / 10.0f)));
    c.RoundRectOutline(x, y, 96, 96, 20, 4, C(tone));
}

void ChoiceBar(Canvas& c, int x, int y, bool paid) {
    uint32_t tone = paid ? kAmber : kMoon;
    for (int i = 0; i < 96; ++i) {
        float t = std::abs(i - 47.5f) / 48.0f;  // 0 in the middle, 1 at the ends
        float a = std::clamp(1.1f - t * t, 0.0f, 1.0f);
        c.Rect(x + i, y + 3, 1, 6, C(tone, a));
        c.Rect(x + i, y, 1, 3, C(tone, a * 0.35f));
        c.Rect(x + i, y + 9, 1, 3, C(tone, a * 0.35f));
    }
}

bool WriteEndingSelector(const std::filesystem::path& textures) {
    std::filesystem::create_directories(textures / "Ending");
    // The true ending: the transmitter tower under the moon, the heroine alone before it.
    Canvas truth = Band("TOWER", 260);
    Canvas people(720, 620);
    Portraits::Body(people, 1, 250, 330, 0.8f);
    Portraits::Face(people, 1, 12, 250, 330, 0.8f);
    truth.Draw(people, 0, 0);
    truth.Gradient(0, 420, 720, 200, C(kNight, 0), C(kNight, 0.85f));
    truth.Glow(430, 60, 220, C(kBlood, 0.18f));
    // The happy ending: the city at dawn, warm light rising.
    Canvas happy = Band("DAWN_CITY", 380);
    Canvas pair(720, 620);
    Portraits::Body(pair, 1, 260, 300, 0.8f);
    Portraits::Face(pair, 1, 3, 260, 300, 0.8f);
    Portraits::Body(pair, 5, 470, 280, 0.82f);
    Portraits::Face(pair, 5, 2, 470, 280, 0.82f);
    happy.Draw(pair, 0, 0);
    happy.Gradient(0, 420, 720, 200, C(kNight, 0), C(kNight, 0.8f));
    return truth.SavePNG((textures / "Ending" / "SelectTrue.png").string()) && happy.SavePNG((textures / "Ending" / "SelectHappy.png").string());
}
}  // namespace StoryScreenArt
