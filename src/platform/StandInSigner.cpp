/*
 * Computes a keyed signature as hexadecimal text, and random transaction ids in the same form.
 * Sign brings the key to one 64-byte block, hashes the text behind one masked copy of it, then
 * hashes that digest behind a second masked copy. Sha256 takes its input in pieces of any size and
 * runs Compress whenever its block is full.
 */
#include "platform/StandInSigner.h"

#include "engine/Random.h"

#include <array>
#include <cstdint>

namespace {
// Two digits a byte, high half first: 0x3c gives "3c", and 16 bytes give 32 characters.
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char* kHEX = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += kHEX[bytes[i] >> 4];
        out += kHEX[bytes[i] & 15];
    }
    return out;
}

// SHA-256 of our own: the stand-ins also sign in the browser build, which has no OpenSSL.
class Sha256 {
public:
    // Bytes gather in m_Block across calls, so splitting the input differently does not change the
    // digest.
    void Add(const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            m_Block[m_nFill++] = p[i];
            if (m_nFill == 64) Compress();
        }
        m_nBits += static_cast<uint64_t>(n) * 8;
    }
    void Add(const std::string& s) { Add(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }
    // Ends the message, so an object serves one digest: m_H and the counters are not reset. For a
    // 3-byte message the fill goes to 4 with the 0x80 byte, zeros take it to 56, and the 8 length
    // bytes complete the block at 64.
    std::array<unsigned char, 32> Digest() {
        // Saved first, because the padding goes through Add and would raise m_nBits beyond the
        // message's own length.
        const uint64_t bits = m_nBits;
        const unsigned char pad = 0x80, zero = 0;
        Add(&pad, 1);
        while (m_nFill != 56) Add(&zero, 1);
        unsigned char length[8];
        // The length goes in most significant byte first, as SHA-256 requires.
        for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        Add(length, 8);
        std::array<unsigned char, 32> out{};
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<unsigned char>(m_H[i] >> (24 - 8 * b));
        return out;
    }

private:
    // `n` must lie between 1 and 31, since a shift by 32 is undefined for this type.
    static uint32_t Rot(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    // Mixes the full block into m_H and empties it; the sums rely on unsigned 32-bit wraparound.
    void Compress() {
        static const uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be,
            0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa,
            0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85,
            0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3,
            0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f,
            0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(m_Block[4 * i]) << 24) | (uint32_t(m_Block[4 * i + 1]) << 16) | (uint32_t(m_Block[4 * i + 2]) << 8) | m_Block[4 * i + 3];
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = Rot(w[i - 15], 7) ^ Rot(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rot(w[i - 2], 17) ^ Rot(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = m_H[0], b = m_H[1], c = m_H[2], d = m_H[3], e = m_H[4], f = m_H[5], g = m_H[6], h = m_H[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = h + (Rot(e, 6) ^ Rot(e, 11) ^ Rot(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            uint32_t t2 = (Rot(a, 2) ^ Rot(a, 13) ^ Rot(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        m_H[0] += a, m_H[1] += b, m_H[2] += c, m_H[3] += d, m_H[4] += e, m_H[5] += f, m_H[6] += g, m_H[7] += h;
        m_nFill = 0;
    }
    uint32_t m_H[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char m_Block[64] = {};
    size_t m_nFill = 0;
    uint64_t m_nBits = 0;
};
}  // namespace

std::string StandInSigner::Sign(const std::string& key, const std::string& text) {
    // HMAC-SHA256 (RFC 2104), as the game server checks it.
    std::string k = key;
    // A longer key is replaced by its 32-byte digest; one of exactly 64 bytes is used as it is.
    if (k.size() > 64) {
        Sha256 h;
        h.Add(k);
        auto d = h.Digest();
        k.assign(d.begin(), d.end());
    }
    // Shorter keys are filled with zero bytes, so the loop below can read all 64 positions.
    k.resize(64, '\0');
    std::string inner(64, '\0'), outer(64, '\0');
    for (size_t i = 0; i < 64; ++i) {
        inner[i] = static_cast<char>(k[i] ^ 0x36);
        outer[i] = static_cast<char>(k[i] ^ 0x5c);
    }
    Sha256 in;
    in.Add(inner);
    in.Add(text);
    auto innerDigest = in.Digest();
    Sha256 out;
    out.Add(outer);
    out.Add(innerDigest.data(), innerDigest.size());
    auto mac = out.Digest();
    return Hex(mac.data(), mac.size());
}

std::string StandInSigner::NewTransactionHex() {
    auto bytes = Random::Bytes(16);
    return Hex(bytes.data(), bytes.size());
}
