/*
 * Fetches, copies or re-reads one package as a state machine: Step calls StepOnce until it has to
 * wait, has spent its disk budget, or reaches Done or Failed. Check picks the route: ReadCache for
 * a stored file, Copy for a local source, or Fetch, with ReadPart ahead of it when a partial file
 * exists. Copy and Fetch both fill the .part file and meet in Finish, which passes it to
 * PackageCache::Store with its digest. m_sBytes gathers the package along the way, except during
 * Fetch, when the writer holds the bytes.
 */
#include "engine/PackageRequest.h"

#include "engine/FileUtil.h"
#include "engine/HashingWriter.h"
#include "engine/HttpRequest.h"
#include "engine/Md5.h"
#include "engine/PackageCache.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {
// Gives -1 when the size cannot be read, so callers testing for > 0 treat a missing file like an
// empty one.
int64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto s = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(s);
}
// The prefix match is case-sensitive; a source that fails it is opened as a local path.
bool IsRemote(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// One read buffer for every request: requests step on the main thread, one at a time, and a
// fresh buffer per step would be zero-filled every time.
char* ChunkBuffer() {
    // new char[] leaves the memory uninitialised, whereas make_unique would zero all 4 MiB.
    static std::unique_ptr<char[]> buffer(new char[PackageRequest::kChunkBytes]);
    return buffer.get();
}
// Nulls the caller's pointer, so the destructor running after Fail does not close a file twice.
void Close(FILE*& f) {
    if (f) std::fclose(f), f = nullptr;
}
}  // namespace

// A refused request still comes back as an object, already in Failed, so the caller reads Error()
// rather than testing for null, and Step on it does nothing. The hash is lower-cased because it is
// later compared with the digest as plain text. A size of zero or less leaves the cap at
// kMaxPackageBytes.
std::unique_ptr<PackageRequest> PackageRequest::Start(std::string source, std::string name, std::string hash, bool load,
                                                      int64_t expectedBytes) {
    std::unique_ptr<PackageRequest> r(new PackageRequest());
    r->m_sSource = std::move(source);
    r->m_sName = std::move(name);
    r->m_sHash = Lower(std::move(hash));
    r->m_bLoad = load;
    if (expectedBytes > 0) r->m_nExpected = r->m_nCap = expectedBytes;
    if (!PackageCache::IsReady()) r->Fail(Failure::CacheUnwritable, "the package cache is not ready");
    else if (!PackageCache::IsValidName(r->m_sName) || !PackageCache::IsValidHash(r->m_sHash))
        r->Fail(Failure::Transfer, "refused package name or hash: " + r->m_sName);
    return r;
}

// The order matters: the transfer's callback pushes into m_Writer, and the writer works on m_Out,
// so the user is destroyed before the thing it uses.
PackageRequest::~PackageRequest() {
    m_Http.reset();
    m_Writer.reset();
    Close(m_In);
    Close(m_Out);
}

// Leaves the .part file on disk, which lets a later request resume it; Fetch removes it beforehand
// when it is worthless. Assigning a new string gives the memory back, which clear() need not do.
void PackageRequest::Fail(Failure kind, std::string error) {
    m_sError = std::move(error);
    m_eFailure = kind;
    m_eState = State::Failed;
    m_Http.reset();
    m_Writer.reset();
    Close(m_In);
    Close(m_Out);
    m_sBytes = std::string();
}

// Stays at 0 while the total is unknown, and is held to 1 in case more bytes arrive than the total
// announced.
float PackageRequest::Progress() const {
    if (m_eState == State::Done) return 1;
    if (m_nTotal <= 0) return 0;
    float p = static_cast<float>(m_nDone) / static_cast<float>(m_nTotal);
    return p > 1 ? 1 : p;
}

// The budget starts at 8 MiB. One full chunk leaves 4 MiB, and a second full chunk meets that and
// ends the step. A state change that did no disk work costs nothing and runs straight on. Work is
// subtracted only when it is below the budget, so the unsigned value cannot wrap.
void PackageRequest::Step() {
    size_t budget = 2 * kChunkBytes;
    for (;;) {
        State before = m_eState;
        size_t work = StepOnce();
        if (m_eState == State::Done || m_eState == State::Failed) return;
        if (work == 0 && m_eState == before) return;  // waiting on the network
        if (work >= budget) return;
        budget -= work;
    }
}

// A short read marks the end, so a file of exactly 8 MiB takes a third read that yields 0 bytes. A
// read error also looks like the end here, which is why Copy and ReadCache ask ferror afterwards.
bool PackageRequest::ReadChunk(size_t* n) {
    char* buf = ChunkBuffer();
    *n = std::fread(buf, 1, kChunkBytes, m_In);
    if (m_Md5) m_Md5->Update(buf, *n);
    m_sBytes.append(buf, *n);
    m_nDone = static_cast<int64_t>(m_sBytes.size());
    return *n == kChunkBytes;
}

size_t PackageRequest::StepOnce() {
    switch (m_eState) {
        case State::Check: {
            m_Md5 = std::make_unique<Md5>();
            std::string cached = PackageCache::PathFor(m_sName, m_sHash);
            // The cache is looked up before Problem() is asked, so a stored package can still be
            // used when the folder cannot be written.
            if (PackageCache::IsCached(m_sName, m_sHash)) {
                // Without loading, IsCached alone settles the request; the stored bytes are hashed
                // when they are read for loading.
                if (!m_bLoad) {
                    m_eState = State::Done;
                    return 0;
                }
                std::string why;
                m_In = FileUtil::OpenRegular(cached, "rb", &why);
                if (!m_In) {
                    PackageCache::ClearCachedVersions(m_sName);
                    Fail(Failure::DamagedCache, "cached package " + m_sName + " cannot be read (" + why + "); it is removed");
                    return 0;
                }
                m_nTotal = FileSize(cached);
                if (m_nTotal > 0) m_sBytes.reserve(static_cast<size_t>(m_nTotal));
                m_eState = State::ReadCache;
                return 0;
            }
            if (std::string problem = PackageCache::Problem(); !problem.empty()) {
                Fail(Failure::CacheUnwritable, problem);
                return 0;
            }
            std::string dir = FileUtil::Join(PackageCache::Root(), m_sName);
            if (!FileUtil::MakeDirs(dir)) {
                Fail(Failure::CacheUnwritable, "cannot make the cache folder " + dir);
                return 0;
            }
            // The name carries the hash, so a part is resumed only for the same version of the
            // package.
            m_sPart = cached + ".part";
            if (m_nExpected > 0) m_sBytes.reserve(static_cast<size_t>(m_nExpected));
            if (!IsRemote(m_sSource)) {
                std::string why;
                m_In = FileUtil::OpenRegular(m_sSource, "rb", &why);
                if (!m_In) {
                    Fail(Failure::Transfer, "cannot copy package " + m_sName + ": " + why);
                    return 0;
                }
                // "wb" empties an older part: a copy starts from its first byte and does not
                // resume.
                m_Out = FileUtil::OpenRegular(m_sPart, "wb", &why);
                if (!m_Out) {
                    Fail(Failure::CacheUnwritable, "cannot write package " + m_sName + ": " + why);
                    return 0;
                }
                m_nTotal = FileSize(m_sSource);
                m_eState = State::Copy;
                return 0;
            }
            // The bytes of an interrupted download count towards the hash before the rest comes.
            if (FileSize(m_sPart) > 0) {
                m_In = FileUtil::OpenRegular(m_sPart, "rb");
                if (m_In) {
                    m_Md5.reset();  // the download's writer hashes these bytes
                    m_eState = State::ReadPart;
                    return 0;
                }
                FileUtil::Remove(m_sPart);
            }
            StartFetch();
            return 0;
        }
        case State::ReadPart: {
            size_t n = 0;
            if (ReadChunk(&n)) return n;
            Close(m_In);
            // With a cap of 1000, a part of 999 bytes is resumed, while one of 1000 is dropped
            // because no further byte would fit. StartFetch then sees an empty m_sBytes and opens
            // the part with "wb".
            if (static_cast<int64_t>(m_sBytes.size()) >= m_nCap) {
                // Nothing worth resuming: start over.
                m_sBytes.clear();
                FileUtil::Remove(m_sPart);
            }
            StartFetch();
            return n;
        }
        case State::Fetch: {
            if (m_Http->IsDone()) {
                // This branch can run on many frames while the writer drains, so m_bEnded keeps
                // End to a single call. Returning 0 in an unchanged state makes Step give the
                // frame back.
                if (!m_bEnded) m_Writer->End(), m_bEnded = true;
                if (!m_Writer->IsDrained()) return 0;
                m_Http.reset();
                bool bad = m_Writer->WriteFailed();
                // Digest and bytes are taken before the writer is destroyed, and the writer goes
                // before the file it writes to is closed.
                std::string digest = m_Writer->HexDigest();
                m_sBytes = m_Writer->TakeBytes();
                m_Writer.reset();
                // The call stands to the left of || so that fflush and fclose run even when bad is
                // already true. The file has to be closed before Finish, because Store moves it.
                bad = std::fflush(m_Out) != 0 || bad;
                bad = std::fclose(m_Out) != 0 || bad;
                m_Out = nullptr;
                if (bad) {
                    Fail(Failure::CacheUnwritable, "cannot write package " + m_sName + " into the cache");
                    return 0;
                }
                Finish(digest);
                return 0;
            }
            if (const std::string& e = m_Http->Error(); !e.empty()) {
                // When Receive refused the data, its own reason and failure kind replace the
                // transport's error.
                std::string why = m_sReceiveError.empty() ? e : m_sReceiveError;
                Failure kind = m_sReceiveError.empty() ? Failure::Transfer : m_eReceiveFailure;
                // A refused or oversized answer leaves nothing worth resuming.
                if (m_Http->Status() >= 400 || !m_sReceiveError.empty()) {
                    // The writer and the handle are let go before the file is removed. Errors that
                    // skip this block, such as a dropped connection, keep the part for a later
                    // resume.
                    m_Writer.reset();
                    Close(m_Out);
                    FileUtil::Remove(m_sPart);
                }
                Fail(kind, "package " + m_sName + ": " + why);
                return 0;
            }
            // The browser's transport hands the body over only at its end: until then the bytes it
            // has are the progress. The desktop's hands each piece over, so both counts agree.
            m_nDone = std::max(m_nStreamed, m_nFetchBase + m_Http->Received());
            // Adds the bytes held before this answer to the answer's own length. Resuming at 300
            // with 100 received and 700 expected gives m_nDone 400 and a total of 700 + (400 -
            // 100) = 1000.
            if (m_nExpected <= 0 && m_Http->Expected() > 0) m_nTotal = m_Http->Expected() + (m_nDone - m_Http->Received());
            return 0;
        }
        case State::Copy: {
            size_t n = 0;
            // ReadChunk appends to m_sBytes, so the new chunk begins at the old size.
            size_t before = m_sBytes.size();
            bool more = ReadChunk(&n);
            if (n > 0 && std::fwrite(m_sBytes.data() + before, 1, n, m_Out) != n) {
                Fail(Failure::CacheUnwritable, "cannot write package " + m_sName + " into the cache");
                return n;
            }
            if (more) return n;
            // ferror has to be asked while the file is still open. A failed read is reported ahead
            // of a failed write, and neither reaches Finish.
            bool bad = std::ferror(m_In) != 0;
            Close(m_In);
            bool unwritten = std::fflush(m_Out) != 0;
            unwritten = std::fclose(m_Out) != 0 || unwritten;
            m_Out = nullptr;
            if (bad) Fail(Failure::Transfer, "cannot copy package " + m_sName + " from " + m_sSource);
            else if (unwritten) Fail(Failure::CacheUnwritable, "cannot write package " + m_sName + " into the cache");
            else Finish(m_Md5->HexDigest());
            return n;
        }
        case State::ReadCache: {
            size_t n = 0;
            if (ReadChunk(&n)) return n;
            bool bad = std::ferror(m_In) != 0;
            Close(m_In);
            if (bad || m_Md5->HexDigest() != m_sHash) {
                // A damaged cache file is dropped so the next try downloads it afresh.
                PackageCache::ClearCachedVersions(m_sName);
                Fail(Failure::DamagedCache, "cached package " + m_sName + " is damaged (it does not match its hash); it is removed");
                return n;
            }
            std::string error;
            m_Bundle = AssetBundle::FromBytes(m_sName, std::move(m_sBytes), &error);
            if (!m_Bundle) {
                // Bytes that match the hash can still be refused as a bundle; keeping them would
                // make later loads fail the same way.
                PackageCache::ClearCachedVersions(m_sName);
                Fail(Failure::DamagedCache, "cached package " + m_sName + " is damaged: " + error);
                return n;
            }
            m_eState = State::Done;
            return n;
        }
        case State::Done:
        case State::Failed: return 0;
    }
    return 0;
}

// Opens the part for appending when ReadPart left bytes, and asks the server for the rest from
// that offset. The writer must exist before the transfer starts, since Receive pushes into it.
void PackageRequest::StartFetch() {
    std::string why;
    int64_t have = static_cast<int64_t>(m_sBytes.size());
    m_Out = FileUtil::OpenRegular(m_sPart, have > 0 ? "ab" : "wb", &why);
    if (!m_Out) return Fail(Failure::CacheUnwritable, "cannot write package " + m_sName + ": " + why);
    HttpRequest::Options o;
    o.url = m_sSource;
    o.resumeFrom = have;
    // A cap of 64 MiB gives 120 + 1024 = 1144 seconds. The whole cap counts, even when part of the
    // package is already on disk.
    o.totalTimeoutSeconds = kMinTransferSeconds + static_cast<double>(m_nCap) / kSlowestBytesPerSecond;
    o.onData = [this](std::string_view bytes, bool restart) { return Receive(bytes, restart); };
    m_nTotal = m_nExpected;
    m_nStreamed = m_nFetchBase = have;
    m_Writer = std::make_unique<HashingWriter>(m_Out, std::move(m_sBytes), static_cast<size_t>(std::max<int64_t>(m_nExpected, 0)));
    m_sBytes = std::string();
    m_Http = HttpRequest::Start(std::move(o));
    m_eState = State::Fetch;
}

// Takes one piece of the answer; false refuses it, and the reason is kept for Fetch to report. The
// count includes resumed bytes: with a cap of 1000 and 900 streamed, a piece of 100 passes and one
// of 101 is refused whole, before it reaches the writer.
bool PackageRequest::Receive(std::string_view bytes, bool restart) {
    if (restart) {
        // The server sent the whole package instead of the rest: the part on disk goes.
        m_Writer->Restart();
        m_nStreamed = m_nFetchBase = 0;
    }
    if (m_nStreamed + static_cast<int64_t>(bytes.size()) > m_nCap) {
        m_sReceiveError = "the answer is larger than the " + std::to_string(m_nCap) + " bytes announced";
        m_eReceiveFailure = Failure::Transfer;
        return false;
    }
    m_Writer->Push(bytes);
    m_nStreamed += static_cast<int64_t>(bytes.size());
    return true;
}

// Runs once the .part file is closed. A matching digest means the bytes were right, so a failed
// Store is put down to the cache, otherwise to the transfer. The bundle is built from the bytes in
// memory, not from the stored file.
void PackageRequest::Finish(const std::string& digest) {
    std::string error;
    if (!PackageCache::Store(m_sName, m_sHash, m_sPart, digest, &error)) {
        // Store deletes a file that does not match; anything else is the cache's fault.
        return Fail(digest == m_sHash ? Failure::CacheUnwritable : Failure::Transfer, error);
    }
    if (!m_bLoad) {
        m_sBytes = std::string();
        m_eState = State::Done;
        return;
    }
    m_Bundle = AssetBundle::FromBytes(m_sName, std::move(m_sBytes), &error);
    if (!m_Bundle) {
        // The file is already in the cache by now, so it has to be taken out again.
        PackageCache::ClearCachedVersions(m_sName);
        return Fail(Failure::Transfer, error);
    }
    m_eState = State::Done;
}
