/*
 * Walks the loaded tables and builds the package path of each asset they name, then adds what the
 * client requests without a row. Everything passes through one Collector, which drops repeats and
 * keeps the first asker's file and line. The order of the blocks therefore matters: table rows
 * come before the client's own requests, so an asset wanted by both is reported against a row.
 * Take() empties the collector and is called last.
 */
#include "AssetRefs.h"

#include "core/Constants.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace pack {
namespace {

// Pads to at least two digits: 3 gives "03", 12 gives "12", and 120 stays "120".
std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

class Collector {
public:
    void Add(const std::string& package, const std::string& path, const std::string& sprite = "",
             const std::string& file = "", int line = 0, const std::string& text = "", int speaker = 0) {
        // Package, path and sprite together identify an asset. A repeat is dropped whole, so for a
        // voice used by two lines the text and speaker of the first line stay.
        if (m_Seen.insert({package, path, sprite}).second) m_Refs.push_back({package, path, sprite, file, line, text, speaker});
    }
    // Moves the list out but leaves m_Seen filled, so an asset added afterwards would still count
    // as a repeat.
    std::vector<AssetRef> Take() { return std::move(m_Refs); }

private:
    std::set<std::tuple<std::string, std::string, std::string>> m_Seen;
    std::vector<AssetRef> m_Refs;
};

// The overlay each background effect lays over the picture.
const char* Overlay(int effect) {
    // Effects 1, 2 and 5 share one picture. An effect without an overlay gives nullptr, which the
    // caller tests before building a path.
    switch (effect) {
        case 1:
        case 2:
        case 5: return "BLACK";
        case 3: return "WHITE";
        case 6: return "RECALL";
        case 7: return "Highlighting";
        default: return nullptr;
    }
}

// Asks for the "char" sprite of the character's atlas, and for the numbered face as well unless
// the face is 0. Code 12 with face 3 wants "char" and "3" from "Atlas/Char_12.prefab".
void Character(Collector& c, int code, int face, const std::string& file, int line) {
    std::string atlas = "Atlas/Char_" + std::to_string(code) + ".prefab";
    c.Add("Atlas", atlas, "char", file, line);
    if (face) c.Add("Atlas", atlas, std::to_string(face), file, line);
}

}  // namespace

std::vector<AssetRef> CollectAssetRefs(const ContentTree& tree) {
    Collector c;
    std::set<const Episode*> done;
    for (const auto& [key, ep] : tree.episodes) {
        // An episode that did not load has no rows to trust, so it adds nothing.
        if (!ep.loaded || !done.insert(&ep).second) continue;
        for (const auto& [index, row] : ep.lines) {
            const auto& l = row.data;
            const std::string& f = ep.file;
            if (!l.BG.BG_IMG.empty()) c.Add("BG", "Textures/BG/" + l.BG.BG_IMG + ".png", "", f, row.line);
            if (const char* o = Overlay(l.BG.BG_EFFECT)) c.Add("BG", std::string("Textures/BG/") + o + ".png", "", f, row.line);
            // An empty name and the value "1" both ask for no music file.
            if (!l.BGM.empty() && l.BGM != "1") c.Add("BGM", "Sound/BGM/" + l.BGM + ".ogg", "", f, row.line);
            if (!l.SOUND.empty()) c.Add("Effect", "Sound/Effect/" + l.SOUND + ".wav", "", f, row.line);
            if (!l.TEXT.VOICE.empty()) 
                c.Add("Voice", "Sound/Voice/" + l.TEXT.VOICE + ".ogg", "", f, row.line, ep.Text(index), l.CHARACTER.CHAR_CODE);
            // Zero or less means the line has no cut scene; the same holds for the character code
            // below.
            if (l.CUT_SCENE.CUT_NAME > 0)
                c.Add("CutScene", "Textures/CutScene/" + std::to_string(l.CUT_SCENE.CUT_NAME) + ".png", "", f, row.line);
            if (l.CHARACTER.CHAR_CODE > 0) Character(c, l.CHARACTER.CHAR_CODE, l.CHARACTER.CHAR_FACE, f, row.line);
        }
    }
    for (const auto& r : tree.selects.rows)
        if (!r.data.IMAGE.empty())
            c.Add("ImageChoice", "Textures/ImageChoice/" + r.data.IMAGE + ".png", "", tree.selects.file, r.line);
    for (const auto& r : tree.endings.rows) {
        // Two spellings of one number are needed: for 3 the pictures are "90003.png" and
        // "ENDING_03.png", for 12 they are "900012.png" and "ENDING_12.png".
        std::string n = std::to_string(r.data.SCEN_NUMBER), nn = TwoDigits(r.data.SCEN_NUMBER);
        c.Add("Illust", "Textures/Illust/9000" + n + ".png", "", tree.endings.file, r.line);
        c.Add("Record", "Textures/Record/ENDING_" + nn + ".png", "", tree.endings.file, r.line);
        c.Add("Record", "Textures/Record/ENDING_" + nn + "_LOCK.png", "", tree.endings.file, r.line);
        c.Add("Share", "Textures/Share/9000" + n + ".png", "", tree.endings.file, r.line);
    }
    for (const auto& r : tree.directions.rows) {
        // Rows of other types have no picture or SideStory sprites to ask for here.
        if (r.data.TYPE != 5) continue;
        const std::string& name = r.data.DIRECTION_FILE;
        c.Add("Illust", "Textures/Illust/9100" + std::to_string(r.data.SCEN_NUMBER) + ".png", "", tree.directions.file, r.line);
        // Each story needs three sprites from the same atlas: the plain name and its two button
        // states. They differ in the sprite alone, which is why the sprite is part of the
        // Collector's key.
        for (const std::string& sprite : {name, name + "_ENABLE", name + "_DISABLE"})
            c.Add("Atlas", "Atlas/SideStory.prefab", sprite, tree.directions.file, r.line);
    }
    // The shop's sprites are named by the row's INDEX, while the advertisements below take theirs
    // from the same atlas by image name.
    for (const auto& r : tree.shop.rows)
        c.Add("Atlas", "Atlas/Shop.prefab", std::to_string(r.data.INDEX), tree.shop.file, r.line);
    for (const auto& r : tree.ads.rows) {
        c.Add("Atlas", "Atlas/Shop.prefab", r.data.IMAGE_NAME, tree.ads.file, r.line);
        // The package comes from the row here, whereas the banner is looked up in "Ads" whatever
        // the row's bundle is. The folder in the path is "Ads/" in both cases.
        c.Add(r.data.BUNDLE_NAME, "Ads/" + r.data.IMAGE_NAME + ".png", "", tree.ads.file, r.line);
        c.Add("Ads", "Ads/" + r.data.BANNER_NAME + ".png", "", tree.ads.file, r.line);
    }
    // Face 0 asks for the "char" sprite alone.
    for (const auto& r : tree.reviews.rows) Character(c, r.data.CHAR_CODE, 0, tree.reviews.file, r.line);
    for (const auto& r : tree.photos.rows)
        c.Add("CutScene", "Textures/CutScene/" + std::to_string(r.data.CUT_NAME) + ".png", "", tree.photos.file, r.line);

    // What the client asks for by itself: every character's profile picture, the lobby
    // music and greetings, the interface effects.
    for (const auto& m : EnumInfoOf<kCHARACTER>().members) Character(c, m.value, 0, "", 0);
    c.Add("BGM", "Sound/BGM/LOBBY.ogg");
    // Both ends count: LOGO1.wav to LOGO34.wav, without zero padding.
    for (int i = 1; i <= 34; ++i) c.Add("Effect", "Sound/Effect/LOGO" + std::to_string(i) + ".wav");
    // The file name is the enumerator's own name, so renaming an enumerator also changes the file
    // that is asked for.
    for (const auto& m : EnumInfoOf<kSOUND_EFFECT>().members) c.Add("Effect", "Sound/Effect/" + m.name + ".wav");
    return c.Take();
}

}  // namespace pack
