/*
 * Checks that signed tokens verify only while unexpired and unaltered, and that the secret file is
 * created once, reused and kept private to its owner. Times are passed in as plain numbers, so
 * expiry is tested without waiting.
 */
#include "TestServer.h"
#include "TokenSigner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace {
const std::string kSECRET(40, 's');
}

TEST(TokenSigner, VerifiesItsOwnTokensUntilTheyExpire) {
    TokenSigner signer(kSECRET);
    std::string token = signer.Sign("abc", 1000, 3600);
    EXPECT_EQ(signer.Verify(token, 1000), "abc");
    EXPECT_EQ(signer.Verify(token, 4599), "abc");
    // Expiry is exclusive: 1000 + 3600 = 4600, so 4599 is the last second at which the token
    // verifies.
    EXPECT_EQ(signer.Verify(token, 4600), std::nullopt);
}

TEST(TokenSigner, RefusesForgedAndMalformedTokens) {
    TokenSigner signer(kSECRET);
    std::string token = signer.Sign("abc", 1000, 3600);
    // A token is header.payload.signature, so the first and last dots mark off the three parts
    // that the cases below recombine.
    size_t a = token.find('.'), b = token.rfind('.');
    std::string header = token.substr(0, a), signature = token.substr(b + 1);
    std::string otherPayload = TokenSigner::Base64Url(R"({"sub":"victim","iat":1000,"exp":99999999999})");
    std::string noneHeader = TokenSigner::Base64Url(R"({"alg":"none","typ":"JWT"})");
    const std::string cases[] = {
        header + "." + otherPayload + "." + signature,              // payload swapped, signature kept
        TokenSigner(std::string(40, 'x')).Sign("abc", 1000, 3600),  // signed with another secret
        noneHeader + "." + token.substr(a + 1, b - a - 1) + ".",     // unsigned
        token.substr(0, b) + "." + signature.substr(1),             // signature cut
        token + ".x",
        "",
        "...",
        "Bearer " + token,
    };
    // Time 1000 is the moment of signing, so expiry cannot be what refuses the cases built from
    // the good token.
    for (const auto& forged : cases) EXPECT_EQ(signer.Verify(forged, 1000), std::nullopt) << forged;
}

TEST(TokenSigner, SecretFileIsMadeOnceWithOwnerOnlyAccess) {
    TempDir dir;
    std::string path = (dir.Path() / "auth-secret").string();
    std::string error;
    auto first = TokenSigner::FromSecretFile(path, error);
    ASSERT_TRUE(first) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto second = TokenSigner::FromSecretFile(path, error);
    ASSERT_TRUE(second);
    // A token signed by the first signer verifies with the second only if both hold the same
    // secret.
    EXPECT_EQ(second->Verify(first->Sign("u", 10, 100), 10), "u");  // same secret after a restart

    // Loading an existing file with wider access must succeed and also narrow its mode back to
    // 0600.
    chmod(path.c_str(), 0644);
    ASSERT_TRUE(TokenSigner::FromSecretFile(path, error));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::ofstream(dir.Path() / "short") << "abc";
    // A secret of three characters is refused, not replaced with a new one.
    EXPECT_FALSE(TokenSigner::FromSecretFile((dir.Path() / "short").string(), error));
}
