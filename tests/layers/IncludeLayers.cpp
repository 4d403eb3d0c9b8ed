#include "IncludeLayers.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr int kSHARED = 2;
constexpr int kAPP = 12;
constexpr int kSERVER = 100;
constexpr int kTOOLS = 200;

struct Layer {
    const char* prefix;
    int rank;
    const char* name;
};

// From the bottom. cli (the command line every program shares) includes nothing of ours, so it
// sits below everything the programs' starts (app, server, tools) are built on.
const std::vector<Layer> kLAYERS = {
    {"src/cli/", 0, "cli"},         {"src/engine/meta/", 1, "meta"}, {"src/shared/", kSHARED, "shared"},
    {"src/engine/", 3, "engine"},   {"src/platform/", 4, "platform"}, {"src/core/", 5, "core"},
    {"src/data/", 6, "data"},       {"src/net/", 7, "net"},           {"src/content/", 8, "content"},
    {"src/story/", 9, "story"},     {"src/services/", 10, "services"}, {"src/screens/", 11, "screens"},
    {"src/app/", kAPP, "app"},      {"server/", kSERVER, "server"},   {"tools/", kTOOLS, "tools"},
};

// The layer of a file by its path under the root; null outside every layer (a new folder
// under src/ that nobody placed).
const Layer* LayerOf(const std::string& rel) {
    for (const Layer& layer : kLAYERS)
        if (rel.compare(0, std::string_view(layer.prefix).size(), layer.prefix) == 0) return &layer;
    return nullptr;
}

bool MayInclude(int from, int to) {
    if (from == kSERVER) return to == kSERVER || to <= kSHARED;
    if (from == kTOOLS) return to != kSERVER;
    if (to == kSERVER) return from == kAPP;  // the client embeds the server
    return to <= from;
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
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::string rel = fs::relative(e.path(), root).generic_string();
            if (LayerOf(rel)) files.insert(rel);
            else report.unplaced.push_back(rel);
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
            const Layer* from = LayerOf(rel);
            const Layer* to = LayerOf(target);
            if (!MayInclude(from->rank, to->rank))
                report.upward.push_back(rel + ":" + std::to_string(number) + ": " + from->name + " may not include " + to->name + " (" +
                                        target + ")");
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
