#pragma once
#include <string>
#include <vector>

namespace pack {

// One problem found in a content tree: the file (relative to the tree), the line (0 when the
// whole file is meant) and what is wrong.
struct Problem {
    std::string file;
    int line = 0;
    std::string message;
    int column = 0;        // in characters, 0 when not known
    bool warning = false;  // shown, but the content still passes
};

// Collects the problems of one check run in the order they were found.
class Diagnostics {
public:
    void Error(const std::string& file, int line, const std::string& message);
    void Error(const std::string& file, int line, int column, const std::string& message);
    void Warning(const std::string& file, int line, int column, const std::string& message);
    void Add(const Problem& problem) { m_Problems.push_back(problem); }
    const std::vector<Problem>& Problems() const { return m_Problems; }
    bool Empty() const { return m_Problems.empty(); }
    // No problem other than warnings.
    bool Passes() const;
    size_t ErrorCount() const;
    // "FILE:LINE:COLUMN: message", one per line; the file prefixed with root.
    std::string Format(const std::string& root) const;

private:
    std::vector<Problem> m_Problems;
};

}  // namespace pack
