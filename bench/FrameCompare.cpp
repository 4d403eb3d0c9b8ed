// Compares two folders of screenshots (the same names in both) pixel by pixel, to check that
// renderer work leaves every screen looking the same.
//   frame_compare BEFORE_DIR AFTER_DIR [--tolerance N] [--diff-dir D]
// For each PNG in BEFORE_DIR: the pixels that differ, and the largest channel difference.
// Exit 1 when a picture is missing, has another size, or differs by more than N (default 0)
// in any channel. --diff-dir writes a picture per differing file: changed pixels in red.
#include "cli/Cli.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
SDL_Surface* Load(const fs::path& p) {
    SDL_Surface* raw = IMG_Load(p.string().c_str());
    if (!raw) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return rgba;
}
}  // namespace

int main(int argc, char** argv) {
    std::string beforeDir, afterDir, diffDirName;
    int tolerance = 0;
    CLI::App app("Screenshots before and after a change, compared pixel by pixel.", "frame_compare");
    cli::Setup(app);
    app.add_option("BEFORE_DIR", beforeDir, "The screenshots before")->required();
    app.add_option("AFTER_DIR", afterDir, "The same screenshots after")->required();
    app.add_option("--tolerance", tolerance, "Largest channel difference still counted equal")
        ->type_name("N")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--diff-dir", diffDirName, "Where to write a picture of each difference")->type_name("D");
    if (std::optional<int> exit = cli::Parse(app, argc, argv)) return *exit;
    fs::path before = beforeDir, after = afterDir, diffDir = diffDirName;
    std::vector<fs::path> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(before, ec))
        if (e.path().extension() == ".png") names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        std::fprintf(stderr, "frame_compare: no PNG in %s\n", before.string().c_str());
        return 2;
    }
    if (!diffDir.empty()) fs::create_directories(diffDir);
    int failed = 0;
    for (const auto& name : names) {
        SDL_Surface* a = Load(before / name);
        SDL_Surface* b = Load(after / name);
        if (!a || !b || a->w != b->w || a->h != b->h) {
            std::printf("%-36s %s\n", name.string().c_str(), !b ? "MISSING" : "SIZE DIFFERS");
            ++failed;
        } else {
            long differing = 0;
            int worst = 0;
            for (int y = 0; y < a->h; ++y) {
                auto* pa = static_cast<uint8_t*>(a->pixels) + y * a->pitch;
                auto* pb = static_cast<uint8_t*>(b->pixels) + y * b->pitch;
                for (int x = 0; x < a->w; ++x) {
                    int d = 0;
                    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(pa[x * 4 + c] - pb[x * 4 + c]));
                    if (d) {
                        ++differing;
                        worst = std::max(worst, d);
                        if (!diffDir.empty()) pb[x * 4] = 255, pb[x * 4 + 1] = 0, pb[x * 4 + 2] = 0, pb[x * 4 + 3] = 255;
                    }
                }
            }
            bool bad = worst > tolerance;
            failed += bad;
            std::printf("%-36s %8ld pixels differ, max %3d%s\n", name.string().c_str(), differing, worst, bad ? "  FAIL" : "");
            if (differing && !diffDir.empty()) IMG_SavePNG(b, (diffDir / name).string().c_str());
        }
        if (a) SDL_FreeSurface(a);
        if (b) SDL_FreeSurface(b);
    }
    std::printf("%zu pictures, %d over tolerance %d\n", names.size(), failed, tolerance);
    return failed ? 1 : 0;
}
