/*
 * Reads a tab-separated asset list and generates a picture, sprite atlas or sound for each entry
 * in an output tree. Run first merges lines that name the same package and path, collecting their
 * sprite names, then chooses a generator by file extension and, within that, by package or file
 * name. The picture functions return a finished Canvas; Run saves it, or WriteAtlas packs several
 * into one sheet with a JSON table. The first failure stops the run and leaves the files already
 * written in place.
 */
#include "ContentArt.h"
#include "ShopArt.h"

#include "Canvas.h"
#include "OggVorbis.h"
#include "Palette.h"
#include "Portraits.h"
#include "Props.h"
#include "Scenes.h"
#include "Sounds.h"
#include "Speech.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace Palette;

namespace {

Rgba C(uint32_t rgb, float a = 1) { return Rgba::Hex(rgb, a); }

// One file to generate. When several list lines share a package and path, text and speaker come
// from the first of them.
struct Asset {
    std::string package, path, text;
    int speaker = 0;
    std::vector<std::string> sprites;  // for an atlas, in the order first asked for
};

// Empty fields in the middle are kept, so columns stay in place, but a trailing separator adds
// none: "a\t\tb" gives three parts, "a\t" one. An empty line gives no parts.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Where an asset goes in the tree: its package kind's folder, then its path below the kind's
// asset folder, which always ends in the kind's name ("Textures/BG/ROOF.png" -> "BG/ROOF.png").
// Empty when the path is not below that folder or climbs out of it.
std::string TreePathOf(const Asset& a) {
    std::string marker = a.package + "/", rel;
    // A path that already starts with the kind's folder is taken whole; otherwise the first place
    // where that folder appears further in is used.
    if (a.path.compare(0, marker.size(), marker) == 0) rel = a.path;
    else if (size_t at = a.path.find("/" + marker); at != std::string::npos) rel = marker + a.path.substr(at + 1 + marker.size());
    // Refuses a path with nothing below the folder, and any "..", even inside a file name, since
    // the result is joined to the output folder. A backslash is refused because it separates
    // folders on some platforms.
    if (rel.size() <= marker.size() || rel.find("..") != std::string::npos || rel.find('\\') != std::string::npos) return "";
    return rel;
}

std::string Stem(const std::string& path) { return fs::path(path).stem().string(); }

// Plain words for the speech synthesiser: colour markup off, the nickname placeholder gone.
std::string SpokenText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            size_t end = text.find(']', i);
            // At most six characters may stand between the brackets, as in "[FF8800]". Longer or
            // unclosed brackets are kept as text to be spoken.
            if (end != std::string::npos && end - i <= 7) {
                i = end;
                continue;
            }
        }
        if (text.compare(i, 3, "{0}") == 0) {
            // Skips two characters here; the loop's own step skips the third.
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

const char* kGreetings[] = {"안녕하세요", "반가워요", "어서 오세요", "좋은 밤이에요", "오늘 밤도 함께해요", "기다리고 있었어요",
                            "잘 오셨어요", "오늘도 수고 많으셨어요", "밤이 깊었네요", "사연이 도착했어요", "라디오를 켜 주세요",
                            "달이 참 밝네요", "다시 만나서 기뻐요", "비가 오네요", "조용한 밤이에요", "귀 기울여 주세요", "이야기를 시작할까요"};
std::string GreetingOf(int n) {
    const int count = sizeof kGreetings / sizeof *kGreetings;
    std::string g = kGreetings[(n - 1) % count];
    // Numbers count from 1, and every second pass through the 17 greetings adds the station line:
    // 1 gives the first greeting plain, 18 the same one with the line, 35 plain again.
    return (n - 1) / count % 2 ? g + ". 달빛 우체국입니다." : g + ".";
}

// Who speaks how: an espeak-ng variant and a pitch per character code. The lobby greetings are
// the DJ's (5); narration is the heroine's inner voice.
struct Voice {
    const char* variant;
    int pitch;
};
Voice VoiceOf(int code) {
    switch (code) {
        case 0:
        case 1:
        case 2: return {"f2", 60};
        case 3: return {"m3", 55};
        case 4: return {"m1", 38};
        case 5: return {"f3", 68};
        case 6: return {"m2", 32};
        case 7: return {"f4", 75};
        case 9: return {"m7", 28};
        case 13: return {"m3", 48};
        default: return {"", 50};
    }
}

// ---- pictures -------------------------------------------------------------------------

// Who each character cut scene shows, and with which face; others fall back on the number.
std::pair<int, int> CharacterOfCut(int n) {
    static const std::map<int, std::pair<int, int>> who = {{901, {5, 2}}, {902, {9, 12}}, {903, {6, 6}}, {904, {5, 11}},
                                                           {905, {13, 12}}, {906, {7, 3}}, {908, {13, 2}}};
    static const int codes[] = {3, 4, 5, 6, 7, 9, 13};
    auto it = who.find(n);
    // For 907, which is not in the table, 907 % 7 = 4 picks code 7 and 1 + 907 % 20 picks face 8.
    return it != who.end() ? it->second : std::pair<int, int>{codes[n % 7], 1 + n % 20};
}

// The object each story cut scene shows.
std::string PropOfCut(int n) {
    static const std::map<int, std::string> what = {{101, "mark"},   {102, "reel"}, {103, "receipt"}, {104, "flashlight"},
                                                    {105, "tower"},  {106, "box"},  {107, "tape"},    {108, "logbook"}};
    auto it = what.find(n);
    return it != what.end() ? it->second : Props::KindFor("CUT" + std::to_string(n));
}

void Frame(Canvas& c, uint32_t edge) {
    c.RoundRectOutline(0, 0, c.Width(), c.Height(), 18, 6, C(edge));
    c.RoundRectOutline(10, 10, c.Width() - 20, c.Height() - 20, 12, 2, C(kMoon, 0.3f));
}

// The number picks one of three layouts: 109 has its own, 900 to 999 show a character, and the
// rest show an object on a table.
Canvas CutScene(int n) {
    Canvas c(640, 800);
    if (n == 109) {  // the sunrise over the sea
        c.Gradient(0, 0, 640, 460, C(kDusk), C(kAmber));
        c.Disk(320, 470, 90, C(0xFFE3A8));
        c.Gradient(0, 470, 640, 330, C(0x3A3E66), C(kNavy));
        // The light on the water narrows and fades downwards while staying centred on x = 320: the
        // first strip is 160 wide at alpha 0.6, the last 82 wide at 0.08.
        for (int k = 0; k < 14; ++k) c.Rect(320 - 80 + k * 3, 490 + k * 20, 160 - k * 6, 4, C(0xFFE3A8, 0.6f - k * 0.04f));
        Props::Draw(c, "tower", 520, 380, 200);
    } else if (n / 100 == 9) {
        auto [code, face] = CharacterOfCut(n);
        c.Gradient(0, 0, 640, 800, C(kInk), C(kNight));
        c.Glow(320, 300, 400, C(kMoon, 0.12f));
        Portraits::Body(c, code, 320, 330, 1.9f);
        Portraits::Face(c, code, face, 320, 330, 1.9f);
    } else {
        // The seed depends on the cut number alone; the unsigned multiplication may wrap, which is
        // well defined.
        Rng r(static_cast<uint32_t>(n) * 2654435761u);
        c.Gradient(0, 0, 640, 800, C(kNavy), C(kNight));
        c.Glow(320, 400, 360, C(n == 101 ? kBlood : kAmber, 0.16f));
        // A table top the object lies on.
        c.Polygon({{0, 560}, {640, 520}, {640, 800}, {0, 800}}, C(0x2A2320));
        Props::Draw(c, PropOfCut(n), 320, 420, 360);
        for (int k = 0; k < 60; ++k) c.Disk(r.Range(0, 640), r.Range(0, 800), 1.2f, C(kMoon, 0.2f));
    }
    // Comes before Frame, so the corners darken but the frame keeps its colours.
    c.Vignette(0.5f);
    Frame(c, n / 100 == 9 ? kAmber : kInk);
    return c;
}

// An ending's or a side story's picture: its place, its people, its mood.
Canvas Illustration(const std::string& name) {
    static const std::map<std::string, std::pair<const char*, int>> scenes = {
        {"90001", {"DAWN_CITY", 5}}, {"90002", {"ONAIR", 5}},  {"90003", {"STUDIO", 3}},    {"90004", {"POLICE", 4}},
        {"90005", {"TOWER", 13}},    {"910011", {"TAXI", 9}},  {"910012", {"STUDIO", 13}},  {"910013", {"CORRIDOR", 6}},
    };
    // A name without an entry falls back on DAWN_CITY and character 5, so it still gets a picture.
    auto it = scenes.find(name);
    std::string place = it != scenes.end() ? it->second.first : "DAWN_CITY";
    int code = it != scenes.end() ? it->second.second : 5;
    Canvas c(720, 1280);
    Scenes::Background(c, place, false);
    // The heroine and one other, side by side, seen from behind the talk box line.
    Canvas people(720, 1280);
    Portraits::Body(people, 1, 230, 640, 0.9f);
    Portraits::Face(people, 1, 2, 230, 640, 0.9f);
    Portraits::Body(people, code, 500, 600, 0.95f);
    Portraits::Face(people, code, 15, 500, 600, 0.95f);
    c.Draw(people, 0, 0);
    // Darkens the last 280 rows behind the title, so it has to come after the people and before
    // the text.
    c.Gradient(0, 1000, 720, 280, C(kNight, 0), C(kNight, 0.9f));
    bool side = name.rfind("9100", 0) == 0;
    // Drops the first four characters, so a name needs at least that many: "910012" is titled as
    // side story 12 and "90001" as ending 1.
    std::string title = side ? "외전 " + name.substr(4) : "엔딩 " + name.substr(4);
    c.Text(360, 1130, title, 48, C(kMoon), true);
    c.RoundRectOutline(20, 20, 680, 1240, 24, 4, C(kAmber, 0.8f));
    return c;
}

Canvas Locked(int w, int h) {
    Canvas c(w, h);
    c.RoundRect(0, 0, w, h, 16, C(kInk), C(kNavy));
    c.RoundRectOutline(0, 0, w, h, 16, 3, C(kMoon, 0.25f));
    float cx = w / 2.0f, cy = h / 2.0f;
    c.Ring(cx, cy - 30, 34, 10, C(kMoon, 0.6f));
    c.RoundRect(static_cast<int>(cx - 50), static_cast<int>(cy - 20), 100, 80, 12, C(kMoon, 0.7f), C(kMoon, 0.55f));
    c.Disk(cx, cy + 14, 9, C(kNavy));
    c.Text(static_cast<int>(cx), static_cast<int>(cy + 80), "?", 40, C(kMoon, 0.6f), true);
    return c;
}

Canvas Record(const std::string& name) {
    // ENDING_nn and ENDING_nn_LOCK: a thumbnail of the ending's illustration, or a locked card.
    if (EndsWith(name, "_LOCK")) return Locked(240, 426);
    std::string n = name.substr(name.rfind('_') + 1);
    // atoi removes the leading zero: "ENDING_03" becomes "90003", a key in Illustration's table.
    // Shrinking 720 x 1280 by 3 gives 240 x 426, the size of the locked card, so the two can stand
    // in for each other.
    Canvas c = Illustration("9000" + std::to_string(std::atoi(n.c_str()))).Shrunk(3);
    c.RoundRectOutline(0, 0, c.Width(), c.Height(), 12, 4, C(kAmber));
    return c;
}

Canvas Share(const std::string& name) {
    Canvas c = Illustration(name);
    // Drawn over the finished illustration, so it covers the bottom edge of that picture's
    // outline.
    c.RoundRect(0, 1180, 720, 100, 0, C(kNavy, 0.92f), C(kNavy, 0.92f));
    c.Text(360, 1208, "달빛 우체국 · 월평FM", 34, C(kAmber), true);
    return c;
}

Canvas Card(const std::string& name, int w, int h) {
    Canvas c(w, h);
    c.RoundRect(0, 0, w, h, 24, C(kDusk), C(kInk));
    // Glow and object scale with the shorter side, so they fit cards of any proportion.
    c.Glow(w / 2.0f, h / 2.0f, std::min(w, h) * 0.6f, C(kAmber, 0.15f));
    Props::Draw(c, Props::KindFor(name), w / 2.0f, h / 2.0f, std::min(w, h) * 0.62f);
    c.RoundRectOutline(0, 0, w, h, 24, 3, C(kMoon, 0.4f));
    return c;
}

// A promotion for another app: a full page ("AD_...") or a strip ("BANNER_...").
Canvas Promotion(const std::string& name) {
    // "BANNER_MOONPUZZLE" gives "MOONPUZZLE". Without an underscore, npos + 1 wraps to 0 and the
    // whole name is used. An app missing from the titles below is shown by this raw name.
    std::string app = name.substr(name.find('_') + 1);
    // The promoted apps by the names their stores show.
    static const std::map<std::string, std::string> kTitles = {{"MOONPUZZLE", "달빛 퍼즐"}, {"HARBORCAFE", "항구 카페"}};
    auto title = kTitles.find(app);
    bool banner = name.rfind("BANNER_", 0) == 0;
    // A strip is one row of the quit popup's list (rows 220 apart, 640 wide).
    Canvas c(banner ? 620 : 600, banner ? 200 : 900);
    // Seeded from the full name, so an app's page and its strip use different seeds for their
    // stars.
    Rng r(name);
    c.RoundRect(0, 0, c.Width(), c.Height(), banner ? 0 : 28, C(kDusk), C(kNavy));
    std::string kind = Props::KindFor(app.find("PUZZLE") != std::string::npos ? "moon" : app.find("CAFE") != std::string::npos ? "box" : app);
    if (banner) {
        for (int k = 0; k < 20; ++k) c.Disk(r.Range(0, 620), r.Range(0, 200), r.Range(0.6f, 1.4f), C(kMoon, 0.5f));
        Props::Draw(c, kind, 95, 100, 130);
        c.Text(185, 48, title != kTitles.end() ? title->second : app, 34, C(kMoon));
        c.Text(185, 98, "지금 무료로 만나 보세요", 24, C(kMoon, 0.7f));
        c.RoundRect(450, 124, 150, 56, 28, C(0xF0B75A), C(kAmber));
        c.Text(525, 136, "설치", 28, C(kNavy), true);
    } else {
        for (int k = 0; k < 50; ++k) c.Disk(r.Range(0, 600), r.Range(0, 500), r.Range(0.6f, 1.8f), C(kMoon, 0.6f));
        Props::Draw(c, kind, 300, 330, 320);
        c.Text(300, 560, title != kTitles.end() ? title->second : app, 48, C(kMoon), true);
        c.Text(300, 630, "오늘 밤의 새로운 이야기", 28, C(kMoon, 0.75f), true);
        c.RoundRect(150, 740, 300, 96, 48, C(0xF0B75A), C(kAmber));
        c.Text(300, 768, "지금 설치하기", 32, C(kNavy), true);
    }
    return c;
}

Canvas ShopIcon(const std::string& name) {
    Canvas c(160, 160);
    c.RoundRect(0, 0, 160, 160, 28, C(kDusk), C(kInk));
    if (name.rfind("AD_", 0) == 0) {
        Canvas page = Promotion(name);
        // The 600 x 900 page becomes 100 x 150, and (30, 5) centres it in the 160 x 160 icon.
        Canvas small = page.Shrunk(6);
        c.Draw(small, 30, 5);
    } else {
        // This picture replaces the canvas begun above, so neither that background nor the amber
        // outline below applies to it.
        return ShopArt::Entry(name);
    }
    c.RoundRectOutline(0, 0, 160, 160, 28, 3, C(kAmber, 0.8f));
    return c;
}

Canvas SideStorySlot(const std::string& name) {
    bool enable = EndsWith(name, "_ENABLE"), disable = EndsWith(name, "_DISABLE");
    // The search starts at 3 to pass the underscore in "SS_": "SS_11_ENABLE" gives "SS_11". A name
    // without a suffix is kept whole.
    std::string base = name.substr(0, name.find('_', 3));
    Canvas c(600, 180);
    static const std::map<std::string, std::string> places = {{"SS_11", "TAXI"}, {"SS_12", "STUDIO"}, {"SS_13", "CORRIDOR"}};
    auto it = places.find(base);
    Canvas scene(720, 1280);
    Scenes::Background(scene, it != places.end() ? it->second : base, false);
    Canvas thumb = scene.Shrunk(2);  // 360 x 640, of which the slot shows a band
    c.RoundRect(0, 0, 600, 180, 20, C(kInk), C(kNavy));
    // At this offset the slot shows rows 220 to 399 of the thumbnail, between x = 120 and 480.
    c.Draw(thumb, 120, -220);
    c.Gradient(0, 0, 600, 180, C(kNavy, 0.9f), C(kNavy, 0.2f));
    c.Text(36, 40, "외전 " + base.substr(3), 40, C(kMoon));
    if (it != places.end()) c.Text(36, 100, Scenes::CaptionOf(it->second), 26, C(kMoon, 0.8f));
    if (disable) {
        // The veil comes after the text and before the lock, so the words dim while the lock stays
        // clear.
        c.Rect(0, 0, 600, 180, C(kNight, 0.55f));
        c.Ring(530, 80, 20, 7, C(kMoon, 0.7f));
        c.RoundRect(502, 86, 56, 46, 8, C(kMoon, 0.7f), C(kMoon, 0.6f));
    }
    // A name with neither suffix gets the thin outline and no lock.
    c.RoundRectOutline(0, 0, 600, 180, 20, enable ? 5 : 2, enable ? C(kAmber) : C(kMoon, 0.3f));
    return c;
}

// ---- atlases --------------------------------------------------------------------------

bool WriteAtlas(const fs::path& prefab, const std::string& sheetAsset, const std::vector<std::pair<std::string, Canvas>>& sprites) {
    const int sheetW = 1024, pad = 2;
    struct At {
        int x, y;
    };
    std::vector<At> at;
    // Fills the sheet in rows, left to right in the given order, each row as high as its tallest
    // sprite. Sprites 160 wide start at x = 2, 164 and so on up to 812; a seventh at 974 would
    // pass 1024, so it starts a new row at y = 164. A sprite can be at most 1020 wide to fit
    // between the margins.
    int x = pad, y = pad, shelf = 0;
    for (const auto& [name, canvas] : sprites) {
        if (x + canvas.Width() + pad > sheetW) x = pad, y += shelf + pad, shelf = 0;
        at.push_back({x, y});
        x += canvas.Width() + pad;
        shelf = std::max(shelf, canvas.Height());
    }
    // The height is known once the last sprite is placed, so the positions are worked out first
    // and the drawing follows.
    Canvas sheet(sheetW, y + shelf + pad);
    // The ordered type writes keys in the order they are added, with "sheet" ahead of "sprites".
    nlohmann::ordered_json table;
    table["sheet"] = sheetAsset;
    table["sprites"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < sprites.size(); ++i) {
        const auto& [name, canvas] = sprites[i];
        sheet.Draw(canvas, at[i].x, at[i].y);
        table["sprites"].push_back({{"name", name}, {"x", at[i].x}, {"y", at[i].y}, {"w", canvas.Width()}, {"h", canvas.Height()}});
    }
    fs::path png = prefab;
    png.replace_extension(".png");
    // The sheet is saved before the table, so no new table is written for a sheet that failed.
    if (!sheet.SavePNG(png.string())) return false;
    std::ofstream out(prefab, std::ios::binary);
    out << table.dump(1) << "\n";
    // A file that could not be opened also leaves the stream in a failed state, so both cases
    // return false.
    return static_cast<bool>(out);
}

std::vector<std::pair<std::string, Canvas>> CharacterSprites(int code, const std::map<int, std::pair<float, float>>& facePos,
                                                             const std::vector<std::string>& asked) {
    const bool heroine = code == 1 || code == 2;
    // The heroine is a bust inside the talk box, so her picture fits the box's height.
    const int w = heroine ? 250 : 460, h = heroine ? 250 : 920;
    const float s = heroine ? 0.62f : 0.9f;
    // The game lays each face picture at the face position from the body's pivot, which is
    // its bottom centre (y up), so the body's own head is drawn exactly there: the face picture
    // then covers it and only one head shows. The face picture's head sits kFaceDrop below
    // its centre.
    constexpr float kFaceDrop = 6;
    float px = 0, py = heroine ? 176.0f : 676.0f;
    // A position from the file replaces the default for that character.
    if (auto it = facePos.find(code); it != facePos.end()) px = it->second.first, py = it->second.second;
    // Turns the offset from the bottom centre, y up, into canvas coordinates, y down. With the
    // default position, a 460 x 920 body gets its head at (230, 920 - 676 + 6 = 250), and the
    // heroine at (125, 80).
    const float hx = w / 2.0f + px, hy = h - py + kFaceDrop;
    std::vector<std::pair<std::string, Canvas>> out;
    Canvas body(w, h);
    Portraits::Body(body, code, hx, hy, s);
    out.emplace_back("char", std::move(body));
    std::vector<std::string> names;
    // Faces 1 to 20 are made whether asked for or not. Other names asked for follow once each, and
    // "char" is left out because the body already has that name.
    for (int f = 1; f <= 20; ++f) names.push_back(std::to_string(f));
    for (const auto& a : asked)
        if (a != "char" && std::find(names.begin(), names.end(), a) == names.end()) names.push_back(a);
    for (const auto& n : names) {
        Canvas face(Portraits::kFaceSize, Portraits::kFaceSize);
        // Drawn at the same scale as the body, with the head kFaceDrop below the centre, so that
        // the picture lands on the body's head. A name that does not start with a number gives
        // face 0.
        Portraits::Face(face, code, std::atoi(n.c_str()), Portraits::kFaceSize / 2.0f, Portraits::kFaceSize / 2.0f + kFaceDrop, s);
        out.emplace_back(n, std::move(face));
    }
    return out;
}

// Returns an empty map when there is no path or the document cannot be read or parsed;
// CharacterSprites then uses its defaults.
std::map<int, std::pair<float, float>> ReadFacePositions(const std::string& path) {
    std::map<int, std::pair<float, float>> pos;
    if (path.empty()) return pos;
    std::ifstream in(path, std::ios::binary);
    // The false argument makes bad JSON return a discarded value instead of throwing.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("m_ListOfFacePos") || !doc["m_ListOfFacePos"].is_array()) return pos;
    for (const auto& e : doc["m_ListOfFacePos"]) {
        if (!e.is_object() || !e.contains("CODE") || !e.contains("POS")) continue;
        const auto& p = e["POS"];
        // A missing x or y counts as 0, and a later entry with the same CODE replaces the earlier
        // one.
        pos[e["CODE"].get<int>()] = {p.value("x", 0.0f), p.value("y", 0.0f)};
    }
    return pos;
}

}  // namespace

bool ContentArt::Run(const Options& o, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    std::ifstream in(o.list, std::ios::binary);
    if (!in) return fail(o.list + ": cannot be read");
    std::vector<Asset> assets;
    // Holds indexes, not pointers, because `assets` may move its elements as it grows. The vector
    // keeps the order of the list.
    std::map<std::string, size_t> byKey;
    std::string line;
    while (std::getline(in, line)) {
        // Column 0 is the package, 1 the path with an optional "#sprite", 3 the words to speak and
        // 4 the speaker's code. The last two may be missing; a line with fewer than two columns is
        // skipped.
        auto parts = Split(line, '\t');
        if (parts.size() < 2) continue;
        std::string path = parts[1], sprite;
        // The sprite name has to be taken before the path is cut. "Shop.prefab#AD_X" becomes path
        // "Shop.prefab" and sprite "AD_X".
        if (auto hash = path.find('#'); hash != std::string::npos) sprite = path.substr(hash + 1), path = path.substr(0, hash);
        std::string key = parts[0] + ":" + path;
        // emplace leaves an existing key alone, so `it` leads to the first entry for this package
        // and path, and the sprite below is added to that one.
        auto [it, added] = byKey.emplace(key, assets.size());
        if (added) assets.push_back({parts[0], path, parts.size() > 3 ? parts[3] : "", parts.size() > 4 ? std::atoi(parts[4].c_str()) : 0, {}});
        if (!sprite.empty()) assets[it->second].sprites.push_back(sprite);
    }
    const auto facePos = ReadFacePositions(o.facePositions);
    // Counts the story effects in list order, so adding or moving one changes the index passed for
    // those after it.
    int effectIndex = 0;
    for (const Asset& a : assets) {
        std::string rel = TreePathOf(a);
        if (rel.empty()) return fail(a.package + " " + a.path + ": not under the package's folder");
        fs::path file = fs::path(o.out) / rel;
        std::error_code ec;
        // The error code keeps this from throwing; a folder that could not be made shows up as a
        // failed write below.
        fs::create_directories(file.parent_path(), ec);
        std::string stem = Stem(a.path), ext = file.extension().string();
        bool ok = true;
        if (ext == ".prefab") {
            // Removes the seven characters of ".prefab". The table gets this asset path, not the
            // place in the output tree.
            std::string sheet = a.path.substr(0, a.path.size() - 7) + ".png";
            std::vector<std::pair<std::string, Canvas>> sprites;
            // The character code follows the five characters of "Char_". Other atlases hold just
            // the sprites the list asks for.
            if (stem.rfind("Char_", 0) == 0) sprites = CharacterSprites(std::atoi(stem.c_str() + 5), facePos, a.sprites);
            else
                for (const auto& s : a.sprites)
                    sprites.emplace_back(s, stem == "SideStory" ? SideStorySlot(s) : stem == "Shop" ? ShopIcon(s) : Card(s, 160, 160));
            ok = WriteAtlas(file, sheet, sprites);
        } else if (ext == ".png") {
            // Canvas has no default constructor, so this one pixel stands in until a branch
            // assigns the picture.
            Canvas c(1, 1);
            if (a.package == "BG") {
                c = Canvas(720, 1280);
                if (!Scenes::Overlay(c, stem)) {
                    // The place's caption is a picture of its own beside the background, so the
                    // game can take it away with the interface.
                    Scenes::Background(c, stem, false);
                    // Writes a second file that needs no line in the list: "ROOF.png" gets
                    // "ROOF_CAPTION.png" beside it. When Overlay returns true, neither background
                    // nor caption is made.
                    if (std::string caption = Scenes::CaptionOf(stem); !caption.empty()) {
                        Canvas label = Scenes::CaptionPicture(caption);
                        fs::path at = file.parent_path() / (stem + "_CAPTION.png");
                        if (!label.SavePNG(at.string())) return fail(at.string() + ": cannot be written");
                    }
                }
            } else if (a.package == "CutScene") c = CutScene(std::atoi(stem.c_str()));
            else if (a.package == "Illust") c = Illustration(stem);
            else if (a.package == "Record") c = Record(stem);
            else if (a.package == "Share") c = Share(stem);
            else if (a.package == "ImageChoice") c = Card(stem, 300, 300);
            else if (a.package == "Ads" || a.path.rfind("Ads/", 0) == 0) c = Promotion(stem);
            else c = Card(stem, 256, 256);
            ok = c.SavePNG(file.string());
        } else if (ext == ".wav" || ext == ".ogg") {
            std::vector<float> samples;
            if (a.package == "BGM") samples = Sounds::Loop(stem, 12.0f);
            else if (a.package == "Voice" || stem.rfind("LOGO", 0) == 0) {
                // Voice files speak the text from the list; LOGO files take the number after those
                // four letters as a greeting number.
                std::string words = a.package == "Voice" ? SpokenText(a.text) : GreetingOf(std::atoi(stem.c_str() + 4));
                // Asked for just when there is something to speak, so a list without speech does
                // not need espeak-ng.
                if (!Speech::Init()) return fail("espeak-ng with its Korean voice is needed for " + a.path);
                Voice v = VoiceOf(a.package == "Voice" ? a.speaker : 5);
                // Text made up of nothing but markup ends up empty, and "..." is spoken in its
                // place.
                samples = Speech::Say(words.empty() ? "..." : words, v.variant, v.pitch);
            } else samples = Sounds::StoryEffect(stem, effectIndex++);
            // A generator that gives no samples still yields a valid file, with a tenth of a
            // second of silence.
            if (samples.empty()) samples.assign(Sounds::kRate / 10, 0.0f);
            ok = ext == ".ogg" ? OggVorbis::Write(file.string(), samples) : Sounds::WriteWav(file.string(), samples);
        } else {
            // An unknown extension stops the run instead of leaving the asset out unnoticed.
            return fail(a.path + ": no generator for this kind of file");
        }
        if (!ok) return fail(file.string() + ": cannot be written");
    }
    return true;
}
