#include "Diagnostics.h"

namespace pack {

void Diagnostics::Error(const std::string& file, int line, const std::string& message) {
    m_Problems.push_back({file, line, message});
}

std::string Diagnostics::Format(const std::string& root) const {
    std::string out;
    for (const auto& p : m_Problems) {
        std::string path = root.empty() ? p.file : root + "/" + p.file;
        out += path;
        if (p.line > 0) out += ":" + std::to_string(p.line);
        out += ": " + p.message + "\n";
    }
    return out;
}

}  // namespace pack
