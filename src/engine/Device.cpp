/*
 * Records each requested address, then passes those with an accepted prefix to the browser or, on
 * the desktop, to an xdg-open child process.
 */
#include "engine/Device.h"

#include "engine/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

void DesktopDevice::OpenURL(const std::string& url) {
    RecordingDevice::OpenURL(url);
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0 && url.rfind("mailto:", 0) != 0 &&
        url.rfind("market://", 0) != 0) {
        Log::Warning("DesktopDevice::OpenURL", "refused address with unknown scheme: " + url);
        return;
    }
#ifdef __EMSCRIPTEN__
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return;
#endif
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    // Returns an error number rather than -1, hence the comparison with 0.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        Log::Info("DesktopDevice::OpenURL", "no opener for " + url);
        return;
    }
    // The opener returns at once; reap it without blocking the frame.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
}
