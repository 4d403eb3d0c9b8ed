#pragma once
#include "engine/AssetBundle.h"

#include <cstdint>
#include <memory>
#include <string>

class HttpRequest;
class Md5;

// Brings a package into the cache under (name, hash) unless it is there already, and, when
// asked, loads it from the cache. The source is an http(s) address or a local file. Each Step
// does a bounded amount of work (a transfer poll, or a few megabytes of copying, hashing or
// reading), so a frame never waits on a whole package. An interrupted download resumes from
// the bytes already on disk.
class PackageRequest {
public:
    static std::unique_ptr<PackageRequest> Start(std::string source, std::string name, std::string hash, bool load);
    ~PackageRequest();

    void Step();
    bool IsDone() const { return m_eState == State::Done; }
    const std::string& Error() const { return m_sError; }
    float Progress() const;
    // The loaded package (only when asked to load); null otherwise.
    std::unique_ptr<AssetBundle> TakeBundle() { return std::move(m_Bundle); }
    static constexpr size_t kChunkBytes = 4u << 20;

private:
    enum class State { Check, Fetch, Copy, Verify, Load, Done, Failed };
    PackageRequest() = default;
    void Fail(std::string error);
    void BeginVerify();
    void BeginLoad();

    State m_eState = State::Check;
    std::string m_sSource, m_sName, m_sHash, m_sPart, m_sError;
    bool m_bLoad = false;
    std::unique_ptr<HttpRequest> m_Http;
    std::unique_ptr<Md5> m_Md5;
    FILE* m_In = nullptr;
    FILE* m_Out = nullptr;
    std::string m_sLoaded;
    int64_t m_nDone = 0, m_nTotal = 0;
    std::unique_ptr<AssetBundle> m_Bundle;
};
