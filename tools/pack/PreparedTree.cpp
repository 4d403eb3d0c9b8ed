/*
 * Compiles a tree of scripts into a new temporary folder and passes a tree of tables through
 * untouched. m_Temp is non-empty just while the object owns such a folder; Compiled and the
 * destructor both go by that.
 */
#include "PreparedTree.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace pack {

std::optional<PreparedTree> PreparedTree::Prepare(const std::string& source, Diagnostics& diag) {
    PreparedTree tree;
    if (!ScriptCompiler::IsScriptTree(source)) {
        tree.m_Root = source;
        return tree;
    }
    std::string pattern = (fs::temp_directory_path() / "nightmark-pack-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        diag.Error("", 0, "cannot make a temporary folder for the compiled scripts in " + fs::temp_directory_path().string());
        return std::nullopt;
    }
    // Set before compiling, so that the destructor removes the folder when Compile fails too.
    tree.m_Temp = pattern;
    tree.m_Root = pattern;
    if (!ScriptCompiler::Compile(source, tree.m_Root, diag, &tree.m_Map, &tree.m_Scripts)) return std::nullopt;
    return tree;
}

PreparedTree::PreparedTree(PreparedTree&& o) noexcept
    : m_Root(std::move(o.m_Root)), m_Temp(std::move(o.m_Temp)), m_Map(std::move(o.m_Map)), m_Scripts(std::move(o.m_Scripts)) {
    // A moved-from string may keep its text; the old object would then delete the folder the new
    // one uses.
    o.m_Temp.clear();
}

PreparedTree::~PreparedTree() {
    if (m_Temp.empty()) return;
    std::error_code ec;
    fs::remove_all(m_Temp, ec);
}

}  // namespace pack
