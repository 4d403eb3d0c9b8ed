// artgen OUTDIR: writes the built-in UI atlas (Atlas/UICommon.png + .json), the built-in
// sounds (Sound/Effect/*.wav, Sound/BGM/*.wav) and pictures (Textures/…) into OUTDIR. Output
// depends only on this code.
// artgen content LIST OUTDIR [--faces CharacterConstants.asset]: makes every asset of the list
// written by `nightmark-pack assets` as a content source tree in OUTDIR.
#include "Canvas.h"
#include "CaseFileIcons.h"
#include "ConfigIcons.h"
#include "ContentArt.h"
#include "LobbyIcons.h"
#include "MailIcons.h"
#include "Palette.h"
#include "ShopArt.h"
#include "Sounds.h"
#include "StoryScreenArt.h"
#include "cli/Cli.h"
#include "core/Constants.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
using namespace Palette;

// One picture of the atlas: its name in the table, its size, and how to paint it.
struct SpriteDef {
    std::string name;
    int w, h;
    int border;  // nine-slice border on every side (0: not sliced)
    // Gets the top-left corner of the sprite's cell on the shared sheet. It must paint inside w x
    // h, because the neighbouring cell is only 2 pixels away.
    std::function<void(Canvas&, int x, int y)> draw;
};

// Lists the atlas in the order in which it is packed. Adding or resizing an entry can move those
// after it; the table is written from the same positions, so picture and table stay in step.
std::vector<SpriteDef> Sprites() {
    auto button = [](uint32_t top, uint32_t bottom, bool outline) {
        // Captures the colours by copy, because the painter runs long after this call of `button`
        // has returned.
        return [=](Canvas& c, int x, int y) {
            c.RoundRect(x, y, 96, 88, 22, Rgba::Hex(top), Rgba::Hex(bottom));
            if (outline) c.RoundRectOutline(x, y, 96, 88, 22, 3, Rgba::Hex(kAmber));
            else c.RoundRectOutline(x, y, 96, 88, 22, 2, Rgba::Hex(0xFFFFFF, 0.18f));
        };
    };
    std::vector<SpriteDef> defs = {
        {"white", 8, 8, 0, [](Canvas& c, int x, int y) { c.Rect(x, y, 8, 8, Rgba::Hex(0xFFFFFF)); }},
        {"panel", 96, 96, 32,
         [](Canvas& c, int x, int y) {
             // The corner radius of 28 stays within the 32 px border, so the curve lies wholly in
             // the corner slices and is not stretched. The same holds for the other sliced boxes:
             // keep the radius no larger than the border.
             c.RoundRect(x, y, 96, 96, 28, Rgba::Hex(0x343862), Rgba::Hex(kInk));
             c.RoundRectOutline(x, y, 96, 96, 28, 2, Rgba::Hex(kMoon, 0.22f));
         }},
        {"btn_amber", 96, 88, 30, button(0xF0B75A, kAmber, false)},
        {"btn_ink", 96, 88, 30, button(0x3A3E66, kInk, true)},
        {"btn_red", 96, 88, 30, button(0xC44D5B, kBlood, false)},
        {"toast", 64, 64, 30, [](Canvas& c, int x, int y) {
             // Two borders of 30 leave a strip of 4 px in the middle to stretch.
             c.RoundRect(x, y, 64, 64, 30, Rgba::Hex(kNavy, 0.94f), Rgba::Hex(kNavy, 0.94f));
             c.RoundRectOutline(x, y, 64, 64, 30, 2, Rgba::Hex(kAmber, 0.7f));
         }},
        {"input", 96, 88, 24, [](Canvas& c, int x, int y) {
             c.RoundRect(x, y, 96, 88, 16, Rgba::Hex(kNavy), Rgba::Hex(kNavy));
             c.RoundRectOutline(x, y, 96, 88, 16, 2, Rgba::Hex(kAmber));
         }},
        {"bar_bg", 32, 24, 12, [](Canvas& c, int x, int y) { c.RoundRect(x, y, 32, 24, 12, Rgba::Hex(kNavy), Rgba::Hex(kNavy)); }},
        // A dark rounded plate behind text over pictures (the place caption).
        {"plate", 48, 48, 16, [](Canvas& c, int x, int y) { c.RoundRect(x, y, 48, 48, 14, Rgba::Hex(kNavy), Rgba::Hex(kNavy)); }},
        {"bar_fg", 32, 24, 12, [](Canvas& c, int x, int y) { c.RoundRect(x, y, 32, 24, 12, Rgba::Hex(0xF0B75A), Rgba::Hex(kAmber)); }},
        {"spinner", 96, 96, 0, [](Canvas& c, int x, int y) { c.SweepRing(x + 48.0f, y + 48.0f, 44, 9, Rgba::Hex(kAmber)); }},
        {"circle", 64, 64, 0, [](Canvas& c, int x, int y) { c.Disk(x + 32.0f, y + 32.0f, 28, Rgba::Hex(0xFFFFFF), 3); }},
        {"ring", 96, 96, 0, [](Canvas& c, int x, int y) { c.Ring(x + 48.0f, y + 48.0f, 44, 4, Rgba::Hex(0xFFFFFF)); }},
        {"moon", 256, 256, 0,
         [](Canvas& c, int x, int y) {
             // The faint disk goes down first so that the crescent lies on top of its glow.
             c.Disk(x + 128.0f, y + 128.0f, 104, Rgba::Hex(kMoon, 0.07f), 20);
             c.Crescent(x + 128.0f, y + 128.0f, 92, 38, -22, 80, Rgba::Hex(kMoon));
         }},
        {"divider", 8, 2, 0, [](Canvas& c, int x, int y) { c.Rect(x, y, 8, 2, Rgba::Hex(kMoon, 0.35f)); }},
        // Story talk boxes: a paper box for conversation, a night glass box for monologue.
        {"talkbox_02", 96, 96, 36,
         [](Canvas& c, int x, int y) {
             c.RoundRect(x, y, 96, 96, 30, Rgba::Hex(0xFBF9F4), Rgba::Hex(0xE9E4D8));
             c.RoundRectOutline(x, y, 96, 96, 30, 3, Rgba::Hex(kAmber, 0.85f));
         }},
        {"talkbox_03", 96, 96, 36,
         [](Canvas& c, int x, int y) {
             // Slightly transparent, so the scene behind still shows through, a little less
             // towards the bottom.
             c.RoundRect(x, y, 96, 96, 30, Rgba::Hex(kNavy, 0.86f), Rgba::Hex(kNavy, 0.92f));
             c.RoundRectOutline(x, y, 96, 96, 30, 2, Rgba::Hex(kMoon, 0.35f));
         }},
        {"nametag", 64, 56, 26, [](Canvas& c, int x, int y) { c.RoundRect(x, y, 64, 56, 26, Rgba::Hex(0xF0B75A), Rgba::Hex(kAmber)); }},
        // Mail: an unopened letter (sealed, amber) and an opened one; the two currencies.
        {"letter_13", 96, 96, 0, [](Canvas& c, int x, int y) { Letter(c, x, y, false); }},
        {"letter_11", 96, 96, 0, [](Canvas& c, int x, int y) { Letter(c, x, y, true); }},
        {"ITEM_1000", 96, 96, 0, [](Canvas& c, int x, int y) { Key(c, x, y); }},
        {"ITEM_2000", 96, 96, 0, [](Canvas& c, int x, int y) { Clover(c, x, y); }},
        {"ITEM_3103", 96, 96, 0, [](Canvas& c, int x, int y) { ShopArt::NoAdsIcon(c, x, y); }},
        // Picture choices: the light frame and bars of a free or bought picture, then of a paid one.
        {"imgchoice_frame01", 96, 96, 32, [](Canvas& c, int x, int y) { StoryScreenArt::ChoiceFrame(c, x, y, false); }},
        {"imgchoice_frame02", 96, 12, 0, [](Canvas& c, int x, int y) { StoryScreenArt::ChoiceBar(c, x, y, false); }},
        {"imgchoice_frame03", 96, 96, 32, [](Canvas& c, int x, int y) { StoryScreenArt::ChoiceFrame(c, x, y, true); }},
        {"imgchoice_frame04", 96, 12, 0, [](Canvas& c, int x, int y) { StoryScreenArt::ChoiceBar(c, x, y, true); }},
        // Settings: a switch in either state.
        {"switch_on", 112, 56, 0, [](Canvas& c, int x, int y) { Switch(c, x, y, true); }},
        {"switch_off", 112, 56, 0, [](Canvas& c, int x, int y) { Switch(c, x, y, false); }},
        // Lobby and top bar.
        {"lobby_skyline", 500, 160, 0, Skyline},
        {"icon_casefile", 96, 96, 0, CaseFileIcon},
        {"icon_investigation", 96, 96, 0, MagnifierIcon},
        {"icon_sidestory", 96, 96, 0, BookIcon},
        {"icon_notice", 96, 96, 0, MegaphoneIcon},
        {"icon_achievement", 96, 96, 0, MedalIcon},
        {"icon_gift", 96, 96, 0, GiftIcon},
        {"icon_shop", 96, 96, 0, BagIcon},
        {"icon_config", 96, 96, 0, GearIcon},
        {"icon_play", 64, 64, 0, PlayIcon},
        {"badge_new", 40, 40, 0, NewBadge},
    };
    // The case file: a badge per character, lit and dimmed, and the film strip's pieces.
    for (const auto& m : EnumInfoOf<kCHARACTER>().members)
        for (bool enabled : {true, false}) {
            // Value 3 gives "incident file_z_03_Enable" and "incident file_z_03_Disable". The
            // buffer has room for the longest int.
            char name[48];
            std::snprintf(name, sizeof name, "incident file_z_%02d_%s", m.value, enabled ? "Enable" : "Disable");
            // The code and the state are copied into the painter, since it is called from
            // WriteAtlas when this loop is over.
            defs.push_back({name, 100, 100, 0, [code = m.value, enabled](Canvas& c, int x, int y) { CharacterBadge(c, x, y, code, enabled); }});
        }
    // Sized so that the badges fill rows of five and the sheet keeps its height.
    defs.push_back({"photo_lock", 100, 100, 0, PhotoLock});
    defs.push_back({"film_frame", 48, 48, 16, FilmFrame});
    defs.push_back({"icon_lock", 56, 56, 0, LockIcon});
    defs.push_back({"icon_bad", 56, 56, 0, BadEndingIcon});
    defs.push_back({"film_holes", 320, 14, 0, FilmHoles});
    return defs;
}

// Works in two passes: the first only assigns positions, because the height of the sheet must be
// known before a canvas can be made; the second paints the sprites and fills the table. Returns
// false when the picture can't be saved.
bool WriteAtlas(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const int sheetW = 512, pad = 2;
    auto defs = Sprites();
    // Shelf packing in definition order.
    struct Placed {
        int x, y;
    };
    // Parallel to `defs`: at[i] is the place of defs[i].
    std::vector<Placed> at;
    int x = pad, y = pad, shelf = 0;
    for (const auto& d : defs) {
        // Starts a new shelf when the sprite and its padding would cross the right edge. Five 100
        // px badges just fit: the fifth starts at 410 and 410 + 100 + 2 is 512, so the sixth
        // wraps. A sprite wider than 508 px would not fit on any shelf.
        if (x + d.w + pad > sheetW) {
            x = pad;
            // The next shelf starts below the tallest sprite of this one. On the first shelf that
            // is the 96 px panel, so "input", the first sprite that no longer fits, lands at x 2,
            // y 2 + 96 + 2 = 100.
            y += shelf + pad;
            shelf = 0;
        }
        at.push_back({x, y});
        x += d.w + pad;
        shelf = std::max(shelf, d.h);
    }
    // Doubles up to the next power of two. The height of the last shelf is added here because `y`
    // only moves on when a shelf is closed; a need of 1100 px gives 2048.
    int sheetH = 1;
    while (sheetH < y + shelf + pad) sheetH *= 2;
    Canvas sheet(sheetW, sheetH);
    // The ordered type keeps the keys as inserted, so the table reads name, position, size instead
    // of being sorted by key.
    nlohmann::ordered_json table;
    table["sprites"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < defs.size(); ++i) {
        const auto& d = defs[i];
        d.draw(sheet, at[i].x, at[i].y);
        nlohmann::ordered_json s = {{"name", d.name}, {"x", at[i].x}, {"y", at[i].y}, {"w", d.w}, {"h", d.h}};
        // Written only for sliced sprites, with the same width on all four sides.
        if (d.border) s["border"] = {d.border, d.border, d.border, d.border};
        // Marks the plain white square as one even colour.
        if (d.name == "white") s["solid"] = true;
        table["sprites"].push_back(s);
    }
    // The picture is saved first, so a failure here leaves the old table untouched and writes no
    // new one.
    if (!sheet.SavePNG((dir / "UICommon.png").string())) return false;
    std::ofstream(dir / "UICommon.json") << table.dump(1) << "\n";
    return true;
}

// Writes one file per member of the two sound enums, named after the member, and stops at the
// first that can't be written.
bool WriteSounds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "Effect");
    std::filesystem::create_directories(dir / "BGM");
    // Counts the effects in enum order, including those with a recipe of their own. Effect uses it
    // to choose the pitch of the others, so a member inserted in the middle changes the sound of
    // the ones after it.
    int index = 0;
    for (const auto& m : EnumInfoOf<kSOUND_EFFECT>().members)
        if (!Sounds::WriteWav((dir / "Effect" / (m.name + ".wav")).string(), Sounds::Effect(m.name, index++))) return false;
    // Each music name gets the same 8 s theme, in which a chord lasts 2 s.
    for (const auto& m : EnumInfoOf<kSOUND_BGM>().members)
        if (!Sounds::WriteWav((dir / "BGM" / (m.name + ".wav")).string(), Sounds::Theme(8.0f))) return false;
    return true;
}
}  // namespace

// Two modes share one command line: with `content` the art of a list is made, without it the
// built-in resources. The exit code is 0 on success and kFAILED when something can't be made or
// written.
int main(int argc, char** argv) {
    CLI::App app("artgen: the built-in UI atlas, sounds and pictures into OUTDIR, or with `content` the art a content list names.",
                 "artgen");
    cli::Setup(app);
    std::string outDir;
    // Not marked as required, because the `content` mode has an OUTDIR of its own; the check
    // follows below, once the mode is known.
    app.add_option("OUTDIR", outDir, "The folder to write the built-in resources into");
    // The options are bound to these fields by reference and filled during parsing, so `o` and
    // `outDir` must live until then.
    ContentArt::Options o;
    CLI::App* content =
        app.add_subcommand("content", "Make every asset of a list written by `nightmark-pack assets` as a content source tree");
    content->add_option("LIST", o.list, "The asset list")->required();
    content->add_option("OUTDIR", o.out, "The content source tree to write")->required();
    content->add_option("--faces", o.facePositions, "CharacterConstants.asset: where each portrait's face sits")->type_name("FILE");
    // A value means that the run ends here with that exit code; an empty result means to carry on.
    if (std::optional<int> exit = cli::Parse(app, argc, argv)) return *exit;

    if (content->parsed()) {
        std::string error;
        // On failure the reason comes back through `error` and is printed with the program's name.
        if (!ContentArt::Run(o, &error)) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            return cli::kFAILED;
        }
        return 0;
    }
    // Reached only without the subcommand, where the folder can't be left out.
    if (outDir.empty()) return cli::UsageError(app, "OUTDIR is required");
    std::filesystem::path out = outDir;
    // The parts run in this order and the first failure skips the rest. Files written before it
    // stay in place.
    if (!WriteAtlas(out / "Atlas") || !WriteSounds(out / "Sound") || !StoryScreenArt::WriteEndingSelector(out / "Textures")) {
        std::fprintf(stderr, "artgen: cannot write into %s\n", outDir.c_str());
        return cli::kFAILED;
    }
    return 0;
}
