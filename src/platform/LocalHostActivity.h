#pragma once
#include "engine/meta/Json.h"
#include "platform/HostActivity.h"

#include <functional>
#include <memory>

// The host application of this machine. Local reminders are kept in a JSON file (an array of
// {"id", "title", "body", "delay", "due"}: delay in seconds, due in milliseconds since 1970);
// registering an id again replaces it. The installed applications are a setting. A Facebook
// share shows the share dialog when the game has installed one (answered "Success" or
// "Cancel"); without one it is answered "Success" on the next frame. A missing picture file is
// answered "Error".
class LocalHostActivity : public HostActivity {
public:
    struct Options {
        std::string remindersFile;               // empty = {persistent}/reminders.json
        std::vector<std::string> installedApps;  // application ids
    };
    explicit LocalHostActivity(Options options);

    bool Call(const std::string& method, const std::vector<HostValue>& args) override;
    bool HasLaunchIntent(const std::string& packageId) override;

    Json Reminders() const;
    const std::vector<std::string>& SharedPictures() const { return m_ListOfShared; }
    bool IsFacebookInitialized() const { return m_bFacebookInit; }
    // The native share dialog: shows the picture at `path`, answers true when the player posts.
    std::function<void(const std::string& path, std::function<void(bool)> answer)> ShareDialog;

private:
    bool Register(int32_t id, const std::string& title, const std::string& body, int64_t delay);
    bool Unregister(int32_t id);
    bool Share(const std::string& path);
    bool WriteReminders(const Json& list);

    Options m_Options;
    std::vector<std::string> m_ListOfShared;
    bool m_bFacebookInit = false;
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
