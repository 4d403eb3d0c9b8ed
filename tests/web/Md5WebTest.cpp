// The web build's own MD5 (no libcrypto there), checked on the desktop against the RFC 1321
// vectors and split feeds, since package hashes must match what the packer wrote.
#include "engine/Md5.h"

#include <gtest/gtest.h>

#include <string>

TEST(Md5Web, KnownDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(Md5::Of(text), digest) << text.size() << " bytes";
}

TEST(Md5Web, SplitFeedsGiveTheSameDigest) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7 + 3);
    // Lengths around the 56- and 64-byte block edges, fed in uneven pieces.
    for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
        for (size_t piece : {1u, 7u, 64u, 100u}) {
            Md5 m;
            for (size_t at = 0; at < len; at += piece) m.Update(text.data() + at, std::min(piece, len - at));
            EXPECT_EQ(m.HexDigest(), Md5::Of(text.substr(0, len))) << len << "/" << piece;
        }
    }
}
