/*
 * Adds to the base packet's path and progress callback a result callback, taken at construction,
 * that receives an error text together with a byte buffer.
 */
#pragma once
#include "net/DownloadBasedPacket.h"

#include <cstdint>
#include <vector>

// HTTP GET; the answer as bytes.
class DownloadFilePacket : public DownloadBasedPacket {
public:
    using OnResultCallback = std::function<void(const std::string& _error, const std::vector<uint8_t>& _buf)>;

    explicit DownloadFilePacket(OnResultCallback _callback) : m_ResultCallback(std::move(_callback)) {}
    Routine Execute(std::function<void()> _callback) override;
    void DisposePacket() override;

private:
    OnResultCallback m_ResultCallback;
};
