#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Incremental MD5 (a package's 128-bit content hash), as 32 lower-case hexadecimal digits.
class Md5 {
public:
    Md5();
    ~Md5();
    void Update(const void* data, size_t size);
    std::string HexDigest();  // ends the digest
    static std::string Of(std::string_view bytes);
    // The MD5 of a whole file; empty when it cannot be read.
    static std::string OfFile(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> m_State;
};
