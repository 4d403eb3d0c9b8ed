#include "engine/PackageRequest.h"

#include "engine/FileUtil.h"
#include "engine/HttpRequest.h"
#include "engine/Md5.h"
#include "engine/PackageCache.h"

#include <filesystem>
#include <vector>

namespace {
int64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto s = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(s);
}
bool IsRemote(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }
}  // namespace

std::unique_ptr<PackageRequest> PackageRequest::Start(std::string source, std::string name, std::string hash, bool load) {
    std::unique_ptr<PackageRequest> r(new PackageRequest());
    r->m_sSource = std::move(source);
    r->m_sName = std::move(name);
    r->m_sHash = std::move(hash);
    r->m_bLoad = load;
    if (!PackageCache::IsReady()) r->Fail("the package cache is not ready");
    else if (!PackageCache::IsValidName(r->m_sName) || !PackageCache::IsValidHash(r->m_sHash))
        r->Fail("refused package name or hash: " + r->m_sName);
    return r;
}

PackageRequest::~PackageRequest() {
    if (m_In) std::fclose(m_In);
    if (m_Out) std::fclose(m_Out);
}

void PackageRequest::Fail(std::string error) {
    m_sError = std::move(error);
    m_eState = State::Failed;
    m_Http.reset();
    if (m_In) std::fclose(m_In), m_In = nullptr;
    if (m_Out) std::fclose(m_Out), m_Out = nullptr;
}

float PackageRequest::Progress() const {
    if (m_eState == State::Done) return 1;
    if (m_nTotal <= 0) return 0;
    float p = static_cast<float>(m_nDone) / static_cast<float>(m_nTotal);
    return p > 1 ? 1 : p;
}

void PackageRequest::BeginVerify() {
    m_eState = State::Verify;
    m_Md5 = std::make_unique<Md5>();
    m_In = std::fopen(m_sPart.c_str(), "rb");
    if (!m_In) Fail("cannot read the downloaded package " + m_sName);
}

void PackageRequest::BeginLoad() {
    if (!m_bLoad) {
        m_eState = State::Done;
        return;
    }
    m_eState = State::Load;
    m_Md5 = std::make_unique<Md5>();
    std::string path = PackageCache::PathFor(m_sName, m_sHash);
    m_nTotal = FileSize(path);
    m_nDone = 0;
    m_sLoaded.clear();
    if (m_nTotal > 0) m_sLoaded.reserve(static_cast<size_t>(m_nTotal));
    m_In = std::fopen(path.c_str(), "rb");
    if (!m_In) Fail("cannot read the cached package " + m_sName);
}

void PackageRequest::Step() {
    switch (m_eState) {
        case State::Check: {
            if (PackageCache::IsCached(m_sName, m_sHash)) {
                BeginLoad();
                return;
            }
            std::string dir = FileUtil::Join(PackageCache::Root(), m_sName);
            FileUtil::MakeDirs(dir);
            m_sPart = PackageCache::PathFor(m_sName, m_sHash) + ".part";
            if (IsRemote(m_sSource)) {
                HttpRequest::Options o;
                o.url = m_sSource;
                o.outputFile = m_sPart;
                int64_t have = FileSize(m_sPart);
                o.resumeFrom = have > 0 ? have : 0;
                m_Http = HttpRequest::Start(o);
                m_eState = State::Fetch;
            } else {
                m_In = std::fopen(m_sSource.c_str(), "rb");
                m_Out = std::fopen(m_sPart.c_str(), "wb");
                if (!m_In || !m_Out) return Fail("cannot copy package " + m_sName + " from " + m_sSource);
                m_nTotal = FileSize(m_sSource);
                m_eState = State::Copy;
            }
            return;
        }
        case State::Fetch: {
            if (m_Http->IsDone()) {
                m_Http.reset();
                BeginVerify();
                return;
            }
            if (!m_Http->Error().empty()) {
                std::string e = m_Http->Error();
                // A refused answer leaves nothing worth resuming.
                if (m_Http->Status() >= 400) FileUtil::Remove(m_sPart);
                return Fail("package " + m_sName + ": " + e);
            }
            m_nDone = m_Http->Received();
            m_nTotal = m_Http->Expected();
            return;
        }
        case State::Copy: {
            std::vector<char> buf(kChunkBytes);
            size_t n = std::fread(buf.data(), 1, buf.size(), m_In);
            if (n > 0 && std::fwrite(buf.data(), 1, n, m_Out) != n) return Fail("cannot write package " + m_sName);
            m_nDone += static_cast<int64_t>(n);
            if (n < buf.size()) {
                bool bad = std::ferror(m_In) || std::fflush(m_Out) != 0;
                std::fclose(m_In), m_In = nullptr;
                std::fclose(m_Out), m_Out = nullptr;
                if (bad) return Fail("cannot copy package " + m_sName);
                BeginVerify();
            }
            return;
        }
        case State::Verify: {
            std::vector<char> buf(kChunkBytes);
            size_t n = std::fread(buf.data(), 1, buf.size(), m_In);
            m_Md5->Update(buf.data(), n);
            if (n == buf.size()) return;
            std::fclose(m_In), m_In = nullptr;
            std::string error;
            if (!PackageCache::Store(m_sName, m_sHash, m_sPart, m_Md5->HexDigest(), &error)) return Fail(error);
            BeginLoad();
            return;
        }
        case State::Load: {
            std::vector<char> buf(kChunkBytes);
            size_t n = std::fread(buf.data(), 1, buf.size(), m_In);
            m_Md5->Update(buf.data(), n);
            m_sLoaded.append(buf.data(), n);
            m_nDone += static_cast<int64_t>(n);
            if (n == buf.size()) return;
            std::fclose(m_In), m_In = nullptr;
            std::string hash = m_sHash;
            for (auto& c : hash) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (m_Md5->HexDigest() != hash) {
                // A damaged cache file is dropped so the next run downloads it afresh.
                PackageCache::ClearCachedVersions(m_sName);
                return Fail("cached package " + m_sName + " is damaged");
            }
            std::string error;
            m_Bundle = AssetBundle::FromBytes(m_sName, std::move(m_sLoaded), &error);
            if (!m_Bundle) {
                PackageCache::ClearCachedVersions(m_sName);
                return Fail(error);
            }
            m_eState = State::Done;
            return;
        }
        case State::Done:
        case State::Failed: return;
    }
}
