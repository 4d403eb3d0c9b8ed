#pragma once
#include "net/DownloadBasedPacket.h"

#include <utility>
#include <vector>

// HTTP POST of a form; the answer as text.
class DownloadTextPacket : public DownloadBasedPacket {
public:
    using OnResultCallback = std::function<void(const std::string& _error, const std::string& _text)>;

    explicit DownloadTextPacket(OnResultCallback _callback) : m_ResultCallback(std::move(_callback)) {}
    void AddParameter(std::string _key, std::string _value) { m_Form.emplace_back(std::move(_key), std::move(_value)); }
    void SetDoNotHideProgress(bool isDoNotHide) { m_IsDoNotHideProgress = isDoNotHide; }
    bool IsDoNotHideProgress() const { return m_IsDoNotHideProgress; }
    // The fields in order, URL-encoded name=value pairs joined by "&".
    std::string EncodeForm() const;
    const std::vector<std::pair<std::string, std::string>>& GetForm() const { return m_Form; }
    // A request header (the game server's requests carry the account's ID token).
    void AddHeader(std::string _key, std::string _value) { m_ListOfHeader.emplace_back(std::move(_key), std::move(_value)); }
    // Runs when the queue sends the packet, after every earlier answer has been handled: fields
    // that depend on the local record are added there.
    void SetBeforeSend(std::function<void(DownloadTextPacket&)> _callback) { m_BeforeSend = std::move(_callback); }

    Routine Execute(std::function<void()> _callback) override;
    void DisposePacket() override;

private:
    std::vector<std::pair<std::string, std::string>> m_Form;
    std::vector<std::pair<std::string, std::string>> m_ListOfHeader;
    bool m_IsDoNotHideProgress = false;
    std::function<void(DownloadTextPacket&)> m_BeforeSend;
    OnResultCallback m_ResultCallback;
};
