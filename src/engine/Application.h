#pragma once
#include <memory>
#include <string>

class Device;

// The application's folders and device services.
class Application {
public:
    // dataDir: persistent folder (created); resourceDir: built-in resources;
    // streamingDir: the streaming-assets folder (may be empty).
    static void Configure(const std::string& dataDir, const std::string& resourceDir, const std::string& streamingDir);
    static const std::string& PersistentDataPath();
    static const std::string& ResourcePath();
    static const std::string& StreamingAssetsPath();
    // $XDG_DATA_HOME/nightmark, else ~/.local/share/nightmark.
    static std::string DefaultDataDir();
    // $NIGHTMARK_RESOURCES, else an installed program's share/nightmark/resources, else the
    // source tree's resources.
    static std::string DefaultResourceDir();
    // PREFIX/share/nightmark when this program runs installed as PREFIX/bin/NAME; else empty.
    static std::string InstalledShareDir();
    // Built-in resources made at build time (tools/artgen): atlases and sounds. Searched after
    // ResourcePath(); $NIGHTMARK_GENERATED_RESOURCES, else an installed program's
    // share/nightmark/generated, overrides the build folder.
    static const std::string& GeneratedResourcePath();
    static void SetGeneratedResourcePath(const std::string& path);

    static const char* Version() { return "1.4.0"; }
    static Device& GetDevice();
    // Replaces the device (a recording device by default); the application owns it.
    static void SetDevice(std::unique_ptr<Device> device);
    static void OpenURL(const std::string& url);
    static void Quit();
};
