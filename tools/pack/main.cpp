// nightmark-pack: the content tool. Subcommands:
//   check SRC [--client-codes FILE] [--art DIR]...
//                                     lint a content source tree; exit 1 on any problem. With
//                                     art trees, also look up every picture, sound and voice
//   compile SRC OUT                   write SRC with its story scripts compiled to tables
//   graph SRC [-o FILE]               write the story graph as Graphviz DOT
//   routes SRC [--dot] [-o FILE]      list every route from the prologue to an ending or a bad
//                                     ending (and through each side story); --dot marks them
//                                     on the story graph
//   botplay SRC --client PATH [--art DIR]... [--server PATH] [--jobs N] [--work DIR] [--route N]...
//                                     play routes covering the story on the headless client;
//                                     exit 1 when one fails or anything is never shown
//   assets SRC [-o FILE]              list every picture, sound and voice the content needs
//   build SRC... OUT --version V      write the packages, manifest and BundleData.json of
//                                     content version V under OUT/AOS/V/; refused when a
//                                     story tree fails check
// Every SRC may be a tree of story scripts (a Story folder); it is compiled first.
#include "AssetChecker.h"
#include "AssetRefs.h"
#include "BotPlay.h"
#include "ContentChecker.h"
#include "ContentPacker.h"
#include "ContentTree.h"
#include "PreparedTree.h"
#include "Routes.h"
#include "ScriptLint.h"
#include "StoryGraph.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::cerr << "usage: nightmark-pack check SRC [--client-codes FILE] [--art DIR]...\n"
                 "       nightmark-pack compile SRC OUT\n"
                 "       nightmark-pack graph SRC [-o FILE]\n"
                 "       nightmark-pack routes SRC [--dot] [-o FILE]\n"
                 "       nightmark-pack botplay SRC --client PATH [--art DIR]... [--server PATH] [--jobs N] [--work DIR] [--route N]...\n"
                 "       nightmark-pack assets SRC [-o FILE]\n"
                 "       nightmark-pack build SRC... OUT --version V [--prefix P]\n";
    return 2;
}

// The checker's problems and the scripts' lint, all told at the lines the writer wrote.
pack::Diagnostics CheckTree(const std::string& src, const std::vector<int>& codes, const std::vector<std::string>& art) {
    pack::Diagnostics diag;
    auto tree = pack::PreparedTree::Prepare(src, diag);
    if (!tree) return diag;
    diag = tree->Remap(pack::ContentChecker::Check(tree->Root(), codes, art));
    if (tree->Compiled()) pack::ScriptLint::Lint(tree->Scripts(), tree->Root(), diag);
    return diag;
}

int RunCheck(const std::vector<std::string>& args) {
    std::string src, codesFile = NM_CLIENT_TEXT_CODES;
    std::vector<std::string> art;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--client-codes" && i + 1 < args.size()) codesFile = args[++i];
        else if (args[i] == "--art" && i + 1 < args.size()) art.push_back(args[++i]);
        else if (src.empty() && args[i].rfind("-", 0) != 0) src = args[i];
        else return Usage();
    }
    if (src.empty()) return Usage();
    std::string error;
    auto codes = pack::ReadCodeList(codesFile, error);
    if (!codes) {
        std::cerr << error << "\n";
        return 2;
    }
    pack::Diagnostics diag = CheckTree(src, *codes, art);
    if (diag.Passes()) {
        std::cerr << diag.Format(src);
        std::cout << "nightmark-pack check: " << src << ": no problems\n";
        return 0;
    }
    std::cerr << diag.Format(src);
    std::cerr << "nightmark-pack check: " << diag.ErrorCount() << " problem(s)\n";
    return 1;
}

int RunCompile(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0].rfind("-", 0) == 0 || args[1].rfind("-", 0) == 0) return Usage();
    pack::Diagnostics diag;
    if (!pack::ScriptCompiler::IsScriptTree(args[0])) {
        std::cerr << args[0] << ": has no " << pack::ScriptCompiler::kStoryFolder << " folder of scripts\n";
        return 1;
    }
    if (!pack::ScriptCompiler::Compile(args[0], args[1], diag)) {
        std::cerr << diag.Format(args[0]);
        return 1;
    }
    std::cout << "nightmark-pack compile: " << args[0] << " written to " << args[1] << "\n";
    return 0;
}

// SRC [-o FILE]: false when the arguments are not that.
bool SourceAndOutput(const std::vector<std::string>& args, std::string& src, std::string& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) out = args[++i];
        else if (src.empty() && args[i].rfind("-", 0) != 0) src = args[i];
        else return false;
    }
    return !src.empty();
}

// To standard output without a file name; 2 when the file cannot be written.
int WriteOutput(const std::string& out, const std::string& text) {
    if (out.empty()) {
        std::cout << text;
        return 0;
    }
    std::ofstream file(out, std::ios::binary);
    file << text;
    if (!file) {
        std::cerr << out << ": cannot be written\n";
        return 2;
    }
    return 0;
}

int RunGraph(const std::vector<std::string>& args) {
    std::string src, out;
    if (!SourceAndOutput(args, src, out)) return Usage();
    pack::Diagnostics diag;
    auto prepared = pack::PreparedTree::Prepare(src, diag);
    if (!prepared) {
        std::cerr << diag.Format(src);
        return 1;
    }
    pack::ContentTree tree = pack::ContentTree::Load(prepared->Root(), diag);
    // A graph of a broken tree still helps find what is broken; the problems go to stderr.
    if (!diag.Empty()) std::cerr << prepared->Remap(diag).Format(src);
    std::string dot = pack::StoryGraph::Dot(tree);
    return WriteOutput(out, dot);
}

int RunRoutes(std::vector<std::string> args) {
    bool dot = false;
    std::erase_if(args, [&](const std::string& a) { return a == "--dot" && (dot = true); });
    std::string src, out;
    if (!SourceAndOutput(args, src, out)) return Usage();
    pack::Diagnostics diag;
    auto prepared = pack::PreparedTree::Prepare(src, diag);
    if (!prepared) {
        std::cerr << diag.Format(src);
        return 1;
    }
    pack::ContentTree tree = pack::ContentTree::Load(prepared->Root(), diag);
    if (!diag.Empty()) std::cerr << prepared->Remap(diag).Format(src);
    pack::RouteList routes = pack::Routes::List(tree);
    return WriteOutput(out, dot ? pack::Routes::Dot(tree, routes) : pack::Routes::Format(tree, routes));
}

int RunBotPlay(const std::vector<std::string>& args) {
    pack::BotPlay::Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        auto value = [&](std::string& v) { return i + 1 < args.size() ? (v = args[++i], true) : false; };
        std::string jobs;
        if (args[i] == "--client") { if (!value(o.client)) return Usage(); }
        else if (args[i] == "--server") { if (!value(o.server)) return Usage(); }
        else if (args[i] == "--work") { if (!value(o.work)) return Usage(); }
        else if (args[i] == "--art") {
            std::string art;
            if (!value(art)) return Usage();
            o.art.push_back(art);
        }
        else if (args[i] == "--route") {
            std::string n;
            if (!value(n) || std::atoi(n.c_str()) < 1) return Usage();
            o.only.push_back(std::atoi(n.c_str()));
        }
        else if (args[i] == "--jobs") {
            if (!value(jobs)) return Usage();
            o.jobs = std::atoi(jobs.c_str());
            if (o.jobs < 1 || o.jobs > 64) return Usage();
        } else if (o.source.empty() && args[i].rfind("-", 0) != 0) o.source = args[i];
        else return Usage();
    }
    if (o.source.empty() || o.client.empty()) return Usage();
    if (o.server.empty()) o.server = (std::filesystem::path(o.client).parent_path() / "nightmark-server").string();
    if (o.work.empty()) o.work = (std::filesystem::temp_directory_path() / "nightmark-botplay").string();
    return pack::BotPlay::Run(o, std::cout);
}

// One line per asset: package, path (with "#sprite" for a sprite of an atlas), the row that
// first asks for it, and for a voice the text it speaks and its speaker's code. Tabs and line
// breaks in a text become spaces so every asset stays one line.
int RunAssets(const std::vector<std::string>& args) {
    std::string src, out;
    if (!SourceAndOutput(args, src, out)) return Usage();
    pack::Diagnostics diag;
    auto prepared = pack::PreparedTree::Prepare(src, diag);
    if (!prepared) {
        std::cerr << diag.Format(src);
        return 1;
    }
    pack::ContentTree tree = pack::ContentTree::Load(prepared->Root(), diag);
    if (!diag.Empty()) std::cerr << prepared->Remap(diag).Format(src);
    std::ostringstream list;
    for (const auto& a : pack::CollectAssetRefs(tree)) {
        list << a.package << '\t' << a.path;
        if (!a.sprite.empty()) list << '#' << a.sprite;
        std::string where = a.file.empty() ? std::string("client") : a.file + ":" + std::to_string(a.line);
        if (const pack::ScriptPos* pos = prepared->Find(a.file, a.line)) where = pos->file + ":" + std::to_string(pos->line);
        list << '\t' << where;
        if (!a.text.empty()) {
            std::string text = a.text;
            for (char& ch : text)
                if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
            list << '\t' << text << '\t' << a.speaker;
        }
        list << '\n';
    }
    return WriteOutput(out, list.str());
}

// A tree with a Scripts package holds the story (the others hold art); it is checked before
// it is packed.
bool IsStoryTree(const std::string& root) {
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(root) / "Scripts", ec);
}

int RunBuild(const std::vector<std::string>& args) {
    pack::ContentPacker::Options o;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--version" && i + 1 < args.size()) {
            try {
                o.version = std::stoi(args[++i]);
            } catch (...) {
                std::cerr << "--version takes a whole number\n";
                return 2;
            }
        } else if (args[i] == "--prefix" && i + 1 < args.size()) {
            o.assetPrefix = args[++i];
        } else if (args[i].rfind("-", 0) == 0) {
            return Usage();
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() < 2 || o.version <= 0) return Usage();
    o.out = paths.back();
    paths.pop_back();
    // A story tree is checked before it is packed: content that fails the check never ships.
    std::string codesError;
    auto codes = pack::ReadCodeList(NM_CLIENT_TEXT_CODES, codesError);
    if (!codes) {
        std::cerr << codesError << "\n";
        return 2;
    }
    std::vector<pack::PreparedTree> prepared;
    for (const auto& src : paths) {
        pack::Diagnostics diag;
        auto tree = pack::PreparedTree::Prepare(src, diag);
        if (tree && IsStoryTree(tree->Root())) {
            diag = tree->Remap(pack::ContentChecker::Check(tree->Root(), *codes));
            if (tree->Compiled()) pack::ScriptLint::Lint(tree->Scripts(), tree->Root(), diag);
        }
        if (!diag.Passes() || !tree) {
            std::cerr << diag.Format(src);
            std::cerr << "nightmark-pack build: " << src << " fails the check; nothing written\n";
            return 1;
        }
        o.sources.push_back(tree->Root());
        prepared.push_back(std::move(*tree));
    }
    std::string error;
    bool ok = pack::ContentPacker::Build(o, &error, [](const std::string& line) { std::cout << "  " << line << "\n"; });
    if (!ok) {
        std::cerr << "nightmark-pack build: " << error << "\n";
        return 1;
    }
    std::cout << "nightmark-pack build: content version " << o.version << " written to " << o.out << "/AOS/" << o.version << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "check") return RunCheck(args);
    if (command == "compile") return RunCompile(args);
    if (command == "graph") return RunGraph(args);
    if (command == "routes") return RunRoutes(args);
    if (command == "botplay") return RunBotPlay(args);
    if (command == "assets") return RunAssets(args);
    if (command == "build") return RunBuild(args);
    return Usage();
}
