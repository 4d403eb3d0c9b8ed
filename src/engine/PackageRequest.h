#pragma once
#include "engine/AssetBundle.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class HashingWriter;
class HttpRequest;
class Md5;

// Brings a package into the cache under (name, hash) unless it is there already, and, when
// asked, loads it. The source is an http(s) address or a local file. The bytes are hashed as
// they arrive (a download's on a thread beside the frame) and the package loads from the
// bytes received, so a download is read once.
// Each Step goes on through every state that need not wait, doing a bounded amount of disk
// work (a few megabytes), so a frame never waits on a whole package. An interrupted download
// resumes from the bytes already on disk.
class PackageRequest {
public:
    // What a failure was about, so the player is told the right thing.
    enum class Failure { None, Transfer, DamagedCache, CacheUnwritable };

    // `expectedBytes` (from the content data; 0 when unknown) caps the download: a longer
    // answer is refused. It also sets the overall time limit of the transfer.
    static std::unique_ptr<PackageRequest> Start(std::string source, std::string name, std::string hash, bool load,
                                                 int64_t expectedBytes = 0);
    ~PackageRequest();

    void Step();
    bool IsDone() const { return m_eState == State::Done; }
    const std::string& Error() const { return m_sError; }
    Failure FailureKind() const { return m_eFailure; }
    float Progress() const;
    // The loaded package (only when asked to load); null otherwise.
    std::unique_ptr<AssetBundle> TakeBundle() { return std::move(m_Bundle); }

    static constexpr size_t kChunkBytes = 4u << 20;
    // The cap of a package whose size the content data does not give.
    static constexpr int64_t kMaxPackageBytes = int64_t{1} << 30;
    // Overall limit of one transfer: this long, plus the time the package takes at the
    // slowest rate still called a download.
    static constexpr double kMinTransferSeconds = 120;
    static constexpr double kSlowestBytesPerSecond = 64 * 1024;

private:
    enum class State { Check, ReadPart, Fetch, Copy, ReadCache, Done, Failed };
    PackageRequest() = default;
    size_t StepOnce();
    void Fail(Failure kind, std::string error);
    void StartFetch();
    bool Receive(std::string_view bytes, bool restart);
    // Reads the next chunk of m_In into the received bytes and the hash; false at the end.
    bool ReadChunk(size_t* n);
    void Finish(const std::string& digest);

    State m_eState = State::Check;
    Failure m_eFailure = Failure::None;
    std::string m_sSource, m_sName, m_sHash, m_sPart, m_sError, m_sReceiveError;
    Failure m_eReceiveFailure = Failure::Transfer;
    bool m_bLoad = false;
    int64_t m_nCap = kMaxPackageBytes;
    int64_t m_nExpected = 0;
    std::unique_ptr<HttpRequest> m_Http;
    std::unique_ptr<Md5> m_Md5;
    std::unique_ptr<HashingWriter> m_Writer;  // a download's bytes: hashed and written off the frame
    int64_t m_nStreamed = 0;
    int64_t m_nFetchBase = 0;  // the bytes this transfer started from (a resume)
    bool m_bEnded = false;
    FILE* m_In = nullptr;
    FILE* m_Out = nullptr;
    std::string m_sBytes;  // every byte of the package so far
    int64_t m_nDone = 0, m_nTotal = 0;
    std::unique_ptr<AssetBundle> m_Bundle;
};
