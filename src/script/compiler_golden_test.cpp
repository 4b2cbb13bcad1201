// Golden disassemblies: every testdata/compile/<group>/<name>.nut compiles to exactly the text of
// <name>.expected beside it. Z64_UPDATE_GOLDEN=1 rewrites the expected files (read each one
// before keeping it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler_test_support.h"
#include "vm.h"

namespace {

namespace golden_fs = std::filesystem;

std::string goldenRead(const golden_fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool goldenUpdating() {
    const char* v = std::getenv("Z64_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

TEST(ScriptCompilerGoldenTest, EveryScriptCompilesToItsExpectedDisassembly) {
    const golden_fs::path root = golden_fs::path(Z64_SCRIPT_TESTDATA) / "compile";
    std::vector<golden_fs::path> scripts;
    for (const auto& entry : golden_fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".nut")
            scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    ASSERT_GE(scripts.size(), 20u);
    for (const golden_fs::path& script : scripts) {
        // Each script in a VM of its own: constants of one do not leak into another.
        sq::VM* vm = sq::VM::create(nullptr, 16);
        ASSERT_NE(vm, nullptr);
        const std::string actual = sq_test::compileToText(*vm, goldenRead(script));
        vm->release();
        golden_fs::path expected = script;
        expected.replace_extension(".expected");
        if (goldenUpdating()) {
            std::ofstream(expected, std::ios::binary) << actual;
            continue;
        }
        EXPECT_EQ(goldenRead(expected), actual) << script;
    }
}

}  // namespace
