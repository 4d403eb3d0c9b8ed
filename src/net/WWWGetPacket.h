/*
 * Headers must be added before Execute, which copies them into the request. The callback gets an
 * empty error with the text, or an error with empty text, unless DisposePacket has cleared it.
 */
#pragma once
#include "net/DownloadBasedPacket.h"

#include <map>

// HTTP GET with extra request headers; the answer as text.
class WWWGetPacket : public DownloadBasedPacket {
public:
    using OnResultCallback = std::function<void(const std::string& _error, const std::string& _text)>;

    explicit WWWGetPacket(OnResultCallback _callback) : m_ResultCallback(std::move(_callback)) {}
    void AddHeader(std::string _key, std::string _value);
    Routine Execute(std::function<void()> _callback) override;
    void DisposePacket() override;

private:
    std::map<std::string, std::string> m_DicOfHeader;
    OnResultCallback m_ResultCallback;
};
