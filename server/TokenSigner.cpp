/*
 * Makes and checks HS256 tokens with one secret that FromSecretFile loads or creates. Sign encodes
 * header and payload and runs Mac over that encoded text; VerifyClaims recomputes the same Mac and
 * reads the payload only once it matches. The secret is used as the text in its file, not decoded,
 * so the key is the same after a restart.
 */
#include "TokenSigner.h"

#include "ServerLog.h"
#include "engine/meta/Json.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {
const char* kHEADER = R"({"alg":"HS256","typ":"JWT"})";
constexpr size_t kSECRET_BYTES = 32;

std::string Hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}
}  // namespace

std::string TokenSigner::RandomBytes(size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
        ServerLog::Error("TokenSigner::RandomBytes", "no randomness available");
        std::abort();  // a predictable secret or token would be worse than stopping
    }
    return out;
}

std::string TokenSigner::Sha256Hex(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    return Hex(md, len);
}

std::optional<TokenSigner> TokenSigner::FromSecretFile(const std::string& path, std::string& error) {
    // O_EXCL makes the open succeed only when the file does not exist yet, so an existing secret
    // is never overwritten; a failure here leads on to reading it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        std::string secret = Base64Url(RandomBytes(kSECRET_BYTES));
        bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) && ::fsync(fd) == 0;
        ::close(fd);
        // A half-written file is removed, or the next start would find it and take it for the
        // secret.
        if (!ok) {
            ::unlink(path.c_str());
            error = "cannot write the token secret " + path;
            return std::nullopt;
        }
        return TokenSigner(secret);
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot create the token secret " + path;
        return std::nullopt;
    }
    // Masks the group and other bits: mode 0640 leaves 040 and is tightened, 0600 leaves 0.
    if (st.st_mode & 077) {
        ServerLog::Warning("TokenSigner::FromSecretFile", "secret file was readable by others; now owner-only");
        ::chmod(path.c_str(), 0600);
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string secret = ss.str();
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
    // Counts characters of the trimmed text, not decoded bytes; a secret made above has 43 (32
    // bytes in base64url without padding).
    if (secret.size() < kSECRET_BYTES) {
        error = "the token secret " + path + " is too short";
        return std::nullopt;
    }
    return TokenSigner(secret);
}

std::string TokenSigner::Base64Url(const std::string& bytes) {
    // EVP_EncodeBlock writes four characters for every three bytes begun, then a NUL that its
    // result does not count: one byte needs 4 + 1.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n);
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return out;
}

std::optional<std::string> TokenSigner::FromBase64Url(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
        else if (c == '+' || c == '/' || c == '=') return std::nullopt;
    }
    // Puts back the padding that Base64Url strips: 43 characters need one '='. A remainder of 1
    // would need three, which no base64 text has, so it is refused.
    size_t pad = (4 - s.size() % 4) % 4;
    if (pad == 3) return std::nullopt;
    s.append(pad, '=');
    std::string out(s.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(s.data()),
                            static_cast<int>(s.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: 44 characters decode to 33, less one pad gives
    // the true 32.
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string TokenSigner::Mac(const std::string& data) const {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), m_Secret.data(), static_cast<int>(m_Secret.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), md, &len);
    return std::string(reinterpret_cast<char*>(md), len);
}

std::string TokenSigner::Sign(const std::string& uid, int64_t now, int64_t lifetime, int64_t generation) const {
    Json payload{{"sub", uid}, {"iat", now}, {"exp", now + lifetime}};
    // Generation 0 is left out of the payload, and VerifyClaims reads a missing "gen" as 0.
    if (generation > 0) payload["gen"] = generation;
    std::string body = Base64Url(kHEADER) + "." + Base64Url(payload.dump());
    return body + "." + Base64Url(Mac(body));
}

std::optional<std::string> TokenSigner::Verify(const std::string& token, int64_t now) const {
    auto claims = VerifyClaims(token, now);
    if (!claims) return std::nullopt;
    return claims->uid;
}

std::optional<TokenSigner::Claims> TokenSigner::VerifyClaims(const std::string& token, int64_t now) const {
    if (token.size() > 4096) return std::nullopt;
    size_t a = token.find('.');
    size_t b = a == std::string::npos ? a : token.find('.', a + 1);
    // Exactly two dots are required; with none at all, `b` takes npos from `a` and fails here too.
    if (b == std::string::npos || token.find('.', b + 1) != std::string::npos) return std::nullopt;
    if (token.substr(0, a) != Base64Url(kHEADER)) return std::nullopt;  // only our one algorithm
    auto sig = FromBase64Url(token.substr(b + 1));
    std::string expected = Mac(token.substr(0, b));
    // CRYPTO_memcmp reads the same length from both sides, so the sizes must be compared first;
    // its running time does not depend on where the bytes differ.
    if (!sig || sig->size() != expected.size() || CRYPTO_memcmp(sig->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    auto payloadText = FromBase64Url(token.substr(a + 1, b - a - 1));
    if (!payloadText) return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which the is_object test refuses.
    Json payload = Json::parse(*payloadText, nullptr, false);
    if (!payload.is_object()) return std::nullopt;
    auto sub = payload.find("sub");
    auto exp = payload.find("exp");
    if (sub == payload.end() || !sub->is_string() || sub->get_ref<const std::string&>().empty()) return std::nullopt;
    // The expiry second itself is already too late: issued at 1000 for 60 seconds, a token passes
    // at 1059 and fails at 1060.
    if (exp == payload.end() || !exp->is_number_integer() || exp->get<int64_t>() <= now) return std::nullopt;
    auto gen = payload.find("gen");
    if (gen != payload.end() && (!gen->is_number_integer() || gen->get<int64_t>() < 0)) return std::nullopt;
    return Claims{sub->get<std::string>(), gen == payload.end() ? 0 : gen->get<int64_t>()};
}
