// The story tables through nightmark-pack check: the sample content with one of its files
// replaced. The first input byte picks the file (in path order), the rest is its new content.
// Whatever a writer saves, the check reports problems; it never stops or hangs.
#include "ContentChecker.h"
#include "FuzzDeviceFiles.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Tree {
    std::string root;
    std::vector<std::string> files;  // relative, sorted
    std::vector<std::string> original;
    std::vector<int> codes;
};

const Tree& SampleTree() {
    static const Tree tree = [] {
        Log::SetSink([](Log::Level, const std::string&) {});
        Tree t;
        std::string dir = FuzzScratchFolder("nm_fuzz_pack_");
        t.root = dir;
        fs::copy(NM_GAMEDATA_DIR, t.root, fs::copy_options::recursive);
        for (const auto& e : fs::recursive_directory_iterator(t.root))
            if (e.is_regular_file()) t.files.push_back(fs::relative(e.path(), t.root).string());
        std::sort(t.files.begin(), t.files.end());
        for (const auto& f : t.files) t.original.push_back(*FileUtil::ReadText(FileUtil::Join(t.root, f)));
        std::string error;
        auto codes = pack::ReadCodeList(NM_CLIENT_TEXT_CODES, error);
        if (!codes) std::abort();
        t.codes = *codes;
        return t;
    }();
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Tree& t = SampleTree();
    if (size == 0 || t.files.empty()) return 0;
    size_t which = data[0] % t.files.size();
    std::string path = FileUtil::Join(t.root, t.files[which]);
    if (!FileUtil::WriteAtomic(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1))) std::abort();
    pack::Diagnostics diag = pack::ContentChecker::Check(t.root, t.codes);
    (void)diag.Format(t.root);
    if (!FileUtil::WriteAtomic(path, t.original[which])) std::abort();
    return 0;
}
