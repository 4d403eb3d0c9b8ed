#pragma once
#include <filesystem>
#include <optional>
#include <string>

// Maps content addresses "AOS/{v}/{path}" onto files under the content root. Only plain
// relative paths inside the root are served: no "..", no empty or hidden segments, no
// symbolic link leading out of the root.
class ContentFiles {
public:
    explicit ContentFiles(std::filesystem::path root);
    bool Enabled() const { return !m_Root.empty(); }
    // The file for version `version` and relative `path`, when it is a regular file inside the root.
    std::optional<std::filesystem::path> Resolve(const std::string& version, const std::string& path) const;
    static std::string ContentType(const std::filesystem::path& file);

private:
    std::filesystem::path m_Root;  // canonical; empty when no content is served
};
