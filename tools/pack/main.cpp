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
#include "cli/Cli.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The checker's problems and the scripts' lint, all told at the lines the writer wrote.
pack::Diagnostics CheckTree(const std::string& src, const std::vector<int>& codes, const std::vector<std::string>& art) {
    pack::Diagnostics diag;
    auto tree = pack::PreparedTree::Prepare(src, diag);
    if (!tree) return diag;
    diag = tree->Remap(pack::ContentChecker::Check(tree->Root(), codes, art));
    if (tree->Compiled()) pack::ScriptLint::Lint(tree->Scripts(), tree->Root(), diag);
    return diag;
}

int RunCheck(const std::string& src, const std::string& codesFile, const std::vector<std::string>& art) {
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

int RunCompile(const std::string& src, const std::string& out) {
    const std::vector<std::string> args{src, out};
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

// To standard output without a file name; 1 when the file cannot be written.
int WriteOutput(const std::string& out, const std::string& text) {
    if (out.empty()) {
        std::cout << text;
        return 0;
    }
    std::ofstream file(out, std::ios::binary);
    file << text;
    if (!file) {
        std::cerr << out << ": cannot be written\n";
        return cli::kFAILED;
    }
    return 0;
}

// The tables of SRC (scripts compiled first); a broken tree still loads as far as it can, so
// its problems go to stderr at the writer's lines. Nothing when SRC cannot be prepared at all.
struct LoadedTree {
    std::optional<pack::PreparedTree> prepared;
    pack::ContentTree tree;
};
std::optional<LoadedTree> LoadTree(const std::string& src) {
    pack::Diagnostics diag;
    auto prepared = pack::PreparedTree::Prepare(src, diag);
    if (!prepared) {
        std::cerr << diag.Format(src);
        return std::nullopt;
    }
    LoadedTree loaded{std::move(prepared), {}};
    loaded.tree = pack::ContentTree::Load(loaded.prepared->Root(), diag);
    if (!diag.Empty()) std::cerr << loaded.prepared->Remap(diag).Format(src);
    return loaded;
}

int RunGraph(const std::string& src, const std::string& out) {
    auto loaded = LoadTree(src);
    if (!loaded) return 1;
    const pack::ContentTree& tree = loaded->tree;
    std::string dot = pack::StoryGraph::Dot(tree);
    return WriteOutput(out, dot);
}

int RunRoutes(const std::string& src, const std::string& out, bool dot) {
    auto loaded = LoadTree(src);
    if (!loaded) return 1;
    const pack::ContentTree& tree = loaded->tree;
    pack::RouteList routes = pack::Routes::List(tree);
    return WriteOutput(out, dot ? pack::Routes::Dot(tree, routes) : pack::Routes::Format(tree, routes));
}

int RunBotPlay(pack::BotPlay::Options o) {
    if (o.server.empty()) o.server = (std::filesystem::path(o.client).parent_path() / "nightmark-server").string();
    if (o.work.empty()) o.work = (std::filesystem::temp_directory_path() / "nightmark-botplay").string();
    return pack::BotPlay::Run(o, std::cout);
}

// One line per asset: package, path (with "#sprite" for a sprite of an atlas), the row that
// first asks for it, and for a voice the text it speaks and its speaker's code. Tabs and line
// breaks in a text become spaces so every asset stays one line.
int RunAssets(const std::string& src, const std::string& out) {
    auto loaded = LoadTree(src);
    if (!loaded) return 1;
    const pack::ContentTree& tree = loaded->tree;
    std::ostringstream list;
    for (const auto& a : pack::CollectAssetRefs(tree)) {
        list << a.package << '\t' << a.path;
        if (!a.sprite.empty()) list << '#' << a.sprite;
        std::string where = a.file.empty() ? std::string("client") : a.file + ":" + std::to_string(a.line);
        if (const pack::ScriptPos* pos = loaded->prepared->Find(a.file, a.line)) where = pos->file + ":" + std::to_string(pos->line);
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

int RunBuild(pack::ContentPacker::Options o, std::vector<std::string> paths) {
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
    CLI::App app("The Nightmark content tool. Every SRC may be a tree of story scripts (a Story folder); it is compiled first.",
                 "nightmark-pack");
    cli::Setup(app);
    app.require_subcommand(1);

    std::string src, out, codesFile = NM_CLIENT_TEXT_CODES;
    std::vector<std::string> art, paths;
    CLI::App* check = app.add_subcommand("check", "Lint a content source tree; exit 1 on any problem");
    check->add_option("SRC", src, "The content source tree")->required();
    check->add_option("--client-codes", codesFile, "The text codes the client itself uses")->type_name("FILE")->capture_default_str();
    check->add_option("--art", art, "An art tree: also look up every picture, sound and voice there (repeatable)")
        ->type_name("DIR")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    CLI::App* compile = app.add_subcommand("compile", "Write SRC with its story scripts compiled to tables");
    compile->add_option("SRC", src, "The content source tree")->required();
    compile->add_option("OUT", out, "The folder to write")->required();

    CLI::App* graph = app.add_subcommand("graph", "Write the story graph as Graphviz DOT");
    CLI::App* assets = app.add_subcommand("assets", "List every picture, sound and voice the content needs");
    for (CLI::App* sub : {graph, assets}) {
        sub->add_option("SRC", src, "The content source tree")->required();
        sub->add_option("-o", out, "The file to write (default: standard output)")->type_name("FILE");
    }

    bool dot = false;
    CLI::App* routes = app.add_subcommand("routes", "List every route through the story, to its ending or bad ending");
    routes->add_option("SRC", src, "The content source tree")->required();
    routes->add_option("-o", out, "The file to write (default: standard output)")->type_name("FILE");
    routes->add_flag("--dot", dot, "Write the story graph with the routes marked, as Graphviz DOT");

    pack::BotPlay::Options bot;
    CLI::App* botplay = app.add_subcommand("botplay", "Play every route in the headless client; exit 1 when one fails or anything is left unplayed");
    botplay->add_option("SRC", bot.source, "The content source tree")->required();
    botplay->add_option("--client", bot.client, "The client program")->type_name("PATH")->required();
    botplay->add_option("--server", bot.server, "The server program (default: nightmark-server beside the client)")->type_name("PATH");
    botplay->add_option("--art", bot.art, "An art tree packed with the content (repeatable)")
        ->type_name("DIR")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    botplay->add_option("--jobs", bot.jobs, "Clients at a time (default: one per processor, at most 8)")->type_name("N")->check(CLI::Range(1, 64));
    botplay->add_option("--work", bot.work, "Where the players' data goes (default: a folder in the temp directory)")->type_name("DIR");
    botplay->add_option("--route", bot.only, "Play only the players holding route N (repeatable); coverage is not judged")
        ->type_name("N")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(CLI::PositiveNumber);

    pack::ContentPacker::Options build;
    CLI::App* buildCommand = app.add_subcommand(
        "build",
        "Write the packages, manifest and BundleData.json of content version V under OUT/AOS/V/; refused when a story tree fails check");
    buildCommand->add_option("trees", paths, "The source trees, then the output folder")
        ->type_name("SRC... OUT")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    buildCommand->add_option("--version", build.version, "The content version")->type_name("V")->required()->check(CLI::PositiveNumber);
    buildCommand->add_option("--prefix", build.assetPrefix, "Prepended to every asset path")->type_name("P")->capture_default_str();

    if (std::optional<int> exit = cli::Parse(app, argc, argv)) return *exit;
    if (check->parsed()) return RunCheck(src, codesFile, art);
    if (compile->parsed()) return RunCompile(src, out);
    if (graph->parsed()) return RunGraph(src, out);
    if (assets->parsed()) return RunAssets(src, out);
    if (routes->parsed()) return RunRoutes(src, out, dot);
    if (botplay->parsed()) return RunBotPlay(bot);
    if (paths.size() < 2) return cli::UsageError(app, "build needs at least one SRC and the OUT folder");
    return RunBuild(build, paths);
}
