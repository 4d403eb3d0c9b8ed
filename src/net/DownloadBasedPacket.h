#pragma once
#include "engine/Routine.h"

#include <functional>
#include <string>

// A request packet: knows its address, how to perform one transfer and whom to tell the result.
class DownloadBasedPacket {
public:
    using OnProgresCallback = std::function<void(float _per)>;
    virtual ~DownloadBasedPacket() = default;

    // The routine that performs the transfer; calls _callback once when it ends.
    virtual Routine Execute(std::function<void()> _callback) = 0;
    virtual void DisposePacket() { m_ProgressCallback = nullptr; }
    // Whether the queue may run this packet beside other such packets (package transfers);
    // everything else runs alone, one at a time.
    virtual bool RunsBesideOthers() const { return false; }

    void SetPath(std::string _path) { m_sPath = std::move(_path); }
    const std::string& GetPath() const { return m_sPath; }
    void SetProgressCallback(OnProgresCallback _callback) { m_ProgressCallback = std::move(_callback); }
    void InvokeProgress(float _progress) {
        if (m_ProgressCallback) m_ProgressCallback(_progress);
    }

protected:
    std::string m_sPath;
    OnProgresCallback m_ProgressCallback;
};
