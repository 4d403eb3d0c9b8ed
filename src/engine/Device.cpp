#include "engine/Device.h"

#include "engine/Log.h"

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
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        Log::Info("DesktopDevice::OpenURL", "no opener for " + url);
        return;
    }
    // The opener returns at once; reap it without blocking the frame.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
}
