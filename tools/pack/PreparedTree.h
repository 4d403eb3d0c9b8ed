#pragma once
// A source tree ready for the tools that read tables: a tree of story scripts is compiled into
// a temporary folder first (removed with the object); a tree of tables is used as it is.
#include "Diagnostics.h"
#include "ScriptCompiler.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pack {

class PreparedTree {
public:
    // nullopt, with the script problems in `diag`, when the scripts do not compile.
    static std::optional<PreparedTree> Prepare(const std::string& source, Diagnostics& diag);

    PreparedTree(PreparedTree&&) noexcept;
    PreparedTree& operator=(PreparedTree&&) = delete;
    ~PreparedTree();

    const std::string& Root() const { return m_Root; }
    bool Compiled() const { return !m_Temp.empty(); }
    const std::vector<ScriptFile>& Scripts() const { return m_Scripts; }
    // Problems found in the compiled tables, told at the scripts' lines.
    Diagnostics Remap(const Diagnostics& diag) const { return m_Map.Remap(diag); }
    const ScriptPos* Find(const std::string& table, int tableLine) const { return m_Map.Find(table, tableLine); }

private:
    PreparedTree() = default;
    std::string m_Root;
    std::string m_Temp;
    SourceMap m_Map;
    std::vector<ScriptFile> m_Scripts;
};

}  // namespace pack
