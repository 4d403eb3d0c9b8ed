#include "IncludeLayers.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr int kSERVER = 100;
constexpr int kTOOLS = 200;
constexpr int kAPP = 11;

// The layer of a file by its path under the root; nullopt outside the checked folders.
std::optional<int> LayerOf(const std::string& rel) {
    static const std::vector<std::pair<std::string, int>> kLAYERS = {
        {"src/engine/meta/", 0}, {"src/shared/", 1},    {"src/engine/", 2},   {"src/platform/", 3},
        {"src/core/", 4},        {"src/data/", 5},      {"src/net/", 6},      {"src/content/", 7},
        {"src/story/", 8},       {"src/services/", 9},  {"src/screens/", 10}, {"src/app/", kAPP},
        {"server/", kSERVER},    {"tools/", kTOOLS},
    };
    for (const auto& [prefix, layer] : kLAYERS)
        if (rel.compare(0, prefix.size(), prefix) == 0) return layer;
    return std::nullopt;
}

bool MayInclude(int from, int to) {
    if (from == kSERVER) return to == kSERVER || to <= 1;
    if (from == kTOOLS) return to != kSERVER;
    if (to == kSERVER) return from == kAPP;  // the client embeds the server
    return to <= from;
}

std::string NameOf(int layer, const std::string& rel) {
    if (layer == kSERVER) return "server";
    if (layer == kTOOLS) return "tools";
    size_t a = rel.find('/') + 1;
    size_t b = rel.find('/', a);
    std::string name = rel.substr(a, b - a);
    return layer == 0 ? "meta" : name;
}

}  // namespace

IncludeReport CheckIncludeLayers(const fs::path& root) {
    IncludeReport report;
    std::map<std::string, std::vector<std::pair<std::string, int>>> edges;  // file -> (included file, line)
    std::set<std::string> files;
    for (const char* top : {"src", "server", "tools"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.insert(fs::relative(e.path(), root).generic_string());
        }
    }
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const std::string& rel : files) {
        std::ifstream in(root / rel);
        std::string line;
        int number = 0;
        const fs::path dir = fs::path(rel).parent_path();
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string name = m[1].str();
            std::string target;
            // Beside the file first, then the include folders the build gives.
            // The server's folder is on the path of whatever links the server, so an include
            // of one of its headers by name is found from anywhere.
            std::vector<fs::path> bases = {dir, "src", "server"};
            if (rel.rfind("tools/pack/", 0) == 0) bases.push_back("tools/pack");
            bases.push_back(".");
            for (const fs::path& base : bases) {
                std::string candidate = (base / name).lexically_normal().generic_string();
                if (files.count(candidate)) {
                    target = candidate;
                    break;
                }
            }
            if (target.empty()) continue;  // generated, or outside the checked folders
            edges[rel].push_back({target, number});
            int from = *LayerOf(rel), to = *LayerOf(target);
            if (!MayInclude(from, to))
                report.upward.push_back(rel + ":" + std::to_string(number) + ": " + NameOf(from, rel) + " may not include " +
                                   NameOf(to, target) + " (" + target + ")");
        }
    }
    // File cycles: a depth-first walk; an include of a file still on the walk closes one.
    enum class Mark { New, OnPath, Done };
    std::map<std::string, Mark> mark;
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& f) {
        mark[f] = Mark::OnPath;
        path.push_back(f);
        for (const auto& [to, line] : edges[f]) {
            Mark m = mark.count(to) ? mark[to] : Mark::New;
            if (m == Mark::New) {
                visit(to);
            } else if (m == Mark::OnPath) {
                std::string cycle;
                for (auto it = std::find(path.begin(), path.end(), to); it != path.end(); ++it) cycle += *it + " -> ";
                report.fileCycles.push_back(cycle + to);
            }
        }
        path.pop_back();
        mark[f] = Mark::Done;
    };
    for (const std::string& f : files)
        if (!mark.count(f)) visit(f);

    // Component cycles: the strongly connected groups of the component graph (Tarjan), so a
    // group reads the same whichever of its edges the walk meets first.
    auto component = [](const std::string& f) { return f.substr(0, f.rfind('.')); };
    std::map<std::string, std::set<std::string>> uses;
    for (const std::string& f : files) uses[component(f)];
    for (const auto& [from, list] : edges)
        for (const auto& [to, line] : list)
            if (component(from) != component(to)) uses[component(from)].insert(component(to));
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    int next = 0;
    std::function<void(const std::string&)> connect = [&](const std::string& c) {
        index[c] = low[c] = next++;
        stack.push_back(c);
        onStack.insert(c);
        for (const std::string& to : uses[c]) {
            if (!index.count(to)) {
                connect(to);
                low[c] = std::min(low[c], low[to]);
            } else if (onStack.count(to)) {
                low[c] = std::min(low[c], index[to]);
            }
        }
        if (low[c] != index[c]) return;
        std::vector<std::string> group;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            group.push_back(member);
        } while (member != c);
        if (group.size() < 2) return;
        std::sort(group.begin(), group.end());
        std::string text;
        for (const std::string& g : group) text += (text.empty() ? "" : ", ") + g;
        report.componentCycles.push_back(text);
    };
    for (const auto& [c, to] : uses)
        if (!index.count(c)) connect(c);
    std::sort(report.componentCycles.begin(), report.componentCycles.end());
    return report;
}
