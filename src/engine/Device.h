#pragma once
#include <string>
#include <vector>

// What the game asks of the device beyond drawing and sound. The desktop device hands
// addresses to the desktop's opener; the recording device (headless runs, tests) keeps a
// list of what was asked so a test can check it.
class Device {
public:
    virtual ~Device() = default;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void Vibrate() = 0;
    virtual void SetClipboard(const std::string& text) = 0;
    virtual std::string GetClipboard() = 0;
    virtual std::string Model() { return "Desktop"; }
    virtual std::string PlatformName() { return "Android"; }
};

class RecordingDevice : public Device {
public:
    void OpenURL(const std::string& url) override { m_ListOfURL.push_back(url); }
    void Vibrate() override { ++m_nVibrations; }
    void SetClipboard(const std::string& text) override { m_sClipboard = text; }
    std::string GetClipboard() override { return m_sClipboard; }

    std::vector<std::string> m_ListOfURL;
    int m_nVibrations = 0;
    std::string m_sClipboard;
};

class DesktopDevice : public RecordingDevice {
public:
    // Starts the desktop opener directly (no shell), so the address is one argument.
    void OpenURL(const std::string& url) override;
};
