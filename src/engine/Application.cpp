/*
 * Keeps the process-wide folder paths and the current device in one function-local static that the
 * static methods share. Configure stores three folders and sets the package cache root, while an
 * empty built-in or generated resource path is worked out on first request, from the environment,
 * then an installed prefix, then a build-time path. Links are passed to the device and quitting to
 * the engine.
 */
#include "engine/Application.h"

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/PackageCache.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
struct Paths {
    std::string data, resources, streaming, generated;
    std::unique_ptr<Device> device = std::make_unique<RecordingDevice>();
};
Paths& P() {
    static Paths p;
    return p;
}
}  // namespace

void Application::Configure(const std::string& dataDir, const std::string& resourceDir, const std::string& streamingDir) {
    P().data = dataDir;
    P().resources = resourceDir;
    P().streaming = streamingDir;
    // An empty data folder creates nothing and leaves the package cache with an empty root.
    if (!dataDir.empty()) FileUtil::MakeDirs(dataDir);
    PackageCache::SetRoot(dataDir.empty() ? std::string() : FileUtil::Join(dataDir, "PackageCache"));
}

const std::string& Application::PersistentDataPath() { return P().data; }
const std::string& Application::ResourcePath() {
    // The default is stored, so later calls skip the lookup until Configure passes an empty folder
    // again.
    if (P().resources.empty()) P().resources = DefaultResourceDir();
    return P().resources;
}
const std::string& Application::StreamingAssetsPath() { return P().streaming; }

std::string Application::DefaultDataDir() {
    // A variable that is set but empty counts as unset, hence the second test.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return FileUtil::Join(xdg, "nightmark");
    if (const char* home = std::getenv("HOME"); home && *home) return FileUtil::Join(home, ".local/share/nightmark");
    return ".nightmark";
}

std::string Application::DefaultResourceDir() {
    if (const char* env = std::getenv("NIGHTMARK_RESOURCES"); env && *env) return env;
    if (std::string share = InstalledShareDir(); !share.empty()) return FileUtil::Join(share, "resources");
    return NM_RESOURCE_DIR;
}

// An installed program finds what it reads relative to itself, so the prefix can move.
std::string Application::InstalledShareDir() {
    // Worked out once per run. /opt/nm/bin/game gives /opt/nm/share/nightmark, but only if that
    // folder contains resources; a failed link read or another parent folder gives an empty
    // string.
    static const std::string dir = [] {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec || exe.parent_path().filename() != "bin") return std::string();
        std::filesystem::path share = exe.parent_path().parent_path() / "share" / "nightmark";
        return std::filesystem::is_directory(share / "resources", ec) ? share.string() : std::string();
    }();
    return dir;
}

const std::string& Application::GeneratedResourcePath() {
    if (P().generated.empty()) {
        if (const char* env = std::getenv("NIGHTMARK_GENERATED_RESOURCES"); env && *env) P().generated = env;
        else if (std::string share = InstalledShareDir(); !share.empty()) P().generated = FileUtil::Join(share, "generated");
#ifdef NM_GENERATED_RESOURCE_DIR
        else P().generated = NM_GENERATED_RESOURCE_DIR;
#endif
    }
    return P().generated;
}
void Application::SetGeneratedResourcePath(const std::string& path) { P().generated = path; }

Device& Application::GetDevice() { return *P().device; }
void Application::SetDevice(std::unique_ptr<Device> device) {
    // A null device is ignored, so GetDevice always has an object to dereference.
    if (device) P().device = std::move(device);
}
void Application::OpenURL(const std::string& url) { GetDevice().OpenURL(url); }
void Application::Quit() { Engine::Get().RequestQuit(); }
