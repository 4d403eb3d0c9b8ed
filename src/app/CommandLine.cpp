/*
 * Declares the client's options and binds each to a field of ClientOptions, so parsing writes
 * straight into the caller's struct and a missing option leaves what was there. Only the content
 * folder, and the story tree when empty, get their defaults here. The result of cli::Parse goes
 * back to the caller unchanged.
 */
#include "app/CommandLine.h"

#include "cli/Cli.h"
#include "engine/Application.h"
#include "engine/FileUtil.h"

std::optional<int> ParseCommandLine(int argc, const char* const* argv, ClientOptions& o) {
    CLI::App app("The Nightmark client: the game in a portrait window, or headless.", "nightmark");
    cli::Setup(app);
    // An installed client serves the content installed beside it; a built one the build's.
    std::string share = Application::InstalledShareDir();
    // Overwrites whatever the caller had set, and has to come before --content-root is declared,
    // which copies this value into the help as its default.
    o.contentRoot = share.empty() ? std::string(NM_CONTENT_DIR) : FileUtil::Join(share, "content");

    app.add_flag("--headless", o.headless, "Draw off screen on a manual clock (600 frames unless --frames or a script says)");
    app.add_option("--frames", o.frames, "Stop after N frames")->type_name("N")->check(CLI::NonNegativeNumber);
    app.add_option("--dt", o.dt, "Seconds per headless frame")->type_name("S")->check(cli::PositiveUpTo(10));
    // The default named here is only help text: without the option, o.dataDir keeps the caller's
    // value.
    app.add_option("--data-dir", o.dataDir, "Saves, caches and the embedded server's data (default: " + Application::DefaultDataDir() + ")")
        ->type_name("DIR");
    app.add_option("--input-script", o.inputScript, "Play the input script FILE; a failed step exits 1")->type_name("FILE");
    app.add_option("--screenshot-dir", o.screenshotDir, "Where the script's screenshots go (default: .)")->type_name("DIR");
    app.add_option("--window-scale", o.windowScale, "Window size against the screen (default: fit the display)")
        ->type_name("X")
        ->check(cli::PositiveUpTo(10));
    app.add_option("--font", o.font, "The font file to draw with (default: fontconfig's NanumGothic)")->type_name("FILE");
    app.add_option("--resources", o.resources, "The built-in resources (default: " + Application::DefaultResourceDir() + ")")
        ->type_name("DIR");
    app.add_flag("--silent", o.silent, "No sound");
    app.add_option("--server", o.server, "The game server; without it an embedded server runs on loopback")->type_name("URL");
    app.add_option("--content-root", o.contentRoot, "The content the embedded server serves")->type_name("DIR")->capture_default_str();
    app.add_option("--settings", o.settings, "Deployment settings (default: DATA_DIR/settings.json)")->type_name("FILE");
    app.add_flag("--log-timings", o.logTimings, "Print the start-up phases' wall and CPU times on stderr");
    // Unlike the content folder, a story the caller already chose is kept. This has to be set
    // before --story captures its default.
    if (o.story.empty()) o.story = NM_STORY_SOURCE;
    // Kept as a pointer because --watch refers to it: needs(play) makes the parser refuse --watch
    // without --play.
    CLI::Option* play = app.add_option("--play", o.play, "A writer's preview: start straight into DIRECTION at LINE, signed in as a local guest")
                            ->type_name("DIRECTION[:LINE]");
    app.add_option("--story", o.story, "The story tree --play reads, scripts or tables")->type_name("SRC")->capture_default_str();
    app.add_flag("--watch", o.watch, "With --play: reload the story when its files change and replay the line")->needs(play);
    return cli::Parse(app, argc, argv);
}
