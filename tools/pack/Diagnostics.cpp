/*
 * Collects problems in the order they are reported and prints them one after another; errors and
 * warnings share one list, and only errors make Passes fail.
 */
#include "Diagnostics.h"

namespace pack {

void Diagnostics::Error(const std::string& file, int line, const std::string& message) {
    m_Problems.push_back({file, line, message});
}

void Diagnostics::Error(const std::string& file, int line, int column, const std::string& message) {
    m_Problems.push_back({file, line, message, column});
}

void Diagnostics::Warning(const std::string& file, int line, int column, const std::string& message) {
    m_Problems.push_back({file, line, message, column, true});
}

bool Diagnostics::Passes() const { return ErrorCount() == 0; }

size_t Diagnostics::ErrorCount() const {
    size_t n = 0;
    for (const auto& p : m_Problems) n += p.warning ? 0 : 1;
    return n;
}

std::string Diagnostics::Format(const std::string& root) const {
    std::string out;
    for (const auto& p : m_Problems) {
        std::string path = root.empty() ? p.file : p.file.empty() ? root : root + "/" + p.file;
        out += path;
        if (p.line > 0) out += ":" + std::to_string(p.line);
        if (p.line > 0 && p.column > 0) out += ":" + std::to_string(p.column);
        out += p.warning ? ": warning: " : ": ";
        out += p.message + "\n";
    }
    return out;
}

}  // namespace pack
